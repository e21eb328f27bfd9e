// Reading a question file into lines, the marker rules, loading with the
// content-total check, and indexing the questions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quiz/QuestionFile.hpp"
#include "quiz/TestFlow.hpp"
#include "support/Fails.hpp"
#include "support/QuizSupport.hpp"
#include "system/ProgramEnd.hpp"

namespace quorvane {
namespace {

using namespace std::string_literals;
using testing::crlfLines;
using testing::expectColors;
using testing::expectScreen;
using testing::InMemoryRun;
using testing::paddedTo;
using testing::runWithLines;
using testing::ScratchDirectory;
using testing::trimmedRow;

// Far above the total of any input used with it, so these tests meet only the other reasons for
// stopping.
constexpr long kNoLimit = 1'000'000'000;

// Lines are numbered from 1, and lineCount is the number of the last one.
std::vector<std::string> linesOf(const TestRun& run) {
    std::vector<std::string> lines;
    for (int i = 1; i <= run.lineCount; ++i) lines.push_back(run.line(i));
    return lines;
}

// Feeds the bytes, then the end of the file, as the loader does.
void readBytes(TestRun& run, std::string_view bytes, long limit = kNoLimit) {
    // take returns false once the reader wants no more, after Ctrl-Z or past a limit, and the end
    // of the file is then not reported. The cast matters for the byte 0xFF: as a signed char it
    // would arrive as -1, which means the end of the file.
    LineReader reader(run, limit);
    for (const char c : bytes) {
        if (!reader.take(static_cast<unsigned char>(c))) return;
    }
    reader.take(-1);
}

// The total counts the characters kept in the lines, without the line ends and the dropped NULs.
struct LineCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    long total;
};

TEST(LineReaderTest, SplitsLinesAndCountsTheirCharacters) {
    // Only a CR ends a line, and a LF directly after it belongs to that line end; any other LF is
    // content. Inputs with a NUL need the s suffix, since a plain literal would be cut off at the
    // NUL. The Ctrl-Z literals are split because a following b or c would be read as part of the
    // hexadecimal escape.
    const std::vector<LineCase> cases = {
        {"CR LF ends a line", "AA\r\nxy\r\n", {"AA", "xy"}, 4},
        {"a lone CR ends a line", "AA\rxy\r", {"AA", "xy"}, 4},
        {"both forms in one file", "a\rb\r\nc", {"a", "b", "c"}, 3},
        {"a lone LF is an ordinary character", "AA\nxy\n", {"AA\nxy\n"}, 6},
        {"a CR right after such a LF is ordinary too", "a\n\rb\r\n", {"a\n\rb"}, 4},
        {"a CR after a line end is an empty line", "a\r\r\n", {"a", ""}, 1},
        {"a LF after CR LF begins the next line", "a\r\n\nb", {"a", "\nb"}, 3},
        {"NUL is dropped and not counted", "A\0A\r\n"s, {"AA"}, 2},
        {"a NUL after the last line end is one more empty line", "a\r\n\0"s, {"a", ""}, 1},
        {"Ctrl-Z ends the file and its last line",
         "a\r\nb\x1a"
         "c\r\n",
         {"a", "b"},
         2},
        {"Ctrl-Z at the start of a line adds no line",
         "a\r\n\x1a"
         "b",
         {"a"},
         1},
        {"the end of the file ends a last line", "a\r\nb", {"a", "b"}, 2},
        {"a final line end adds no empty line", "a\r\n", {"a"}, 1},
        {"an empty line before the end is one more line", "a\r\n\r\n", {"a", ""}, 1},
        {"an empty file has no lines", "", {}, 0},
        {"a trailing blank adds one", "a \r\n", {"a "}, 2},
        {"tabs, control characters and high bytes are kept",
         "\t\x01\xe9\xff\r\n",
         {"\t\x01\xe9\xff"},
         4},
        {"a line has no length limit",
         std::string(5000, 'x') + "\r\n",
         {std::string(5000, 'x')},
         5000},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = runWithLines({});
        readBytes(*run, c.bytes);
        EXPECT_EQ(linesOf(*run), c.lines);
        EXPECT_EQ(run->contentTotal, c.total);
    }
}

// Reaching the limit is allowed and passing it is not: with a limit of 3, "abc" is taken and the
// "d" makes the total 4. That "d" is still stored, while the "e" after the stop is not.
TEST(LineReaderTest, StopsAsSoonAsTheTotalPassesTheLimit) {
    auto run = runWithLines({});
    LineReader reader(*run, 3);
    EXPECT_TRUE(reader.take('a'));
    EXPECT_TRUE(reader.take('b'));
    EXPECT_TRUE(reader.take('c'));
    EXPECT_FALSE(reader.beyondLimits());
    EXPECT_FALSE(reader.take('d'));
    EXPECT_TRUE(reader.beyondLimits());
    EXPECT_FALSE(reader.take('e'));
    EXPECT_EQ(run->line(1), "abcd");
}

// take(-1) returns false for a normal end as well, so only beyondLimits tells a full table from
// one that overflowed. Ending the file after the last CR LF begins no new line, which is why
// exactly kMaxLines lines fit.
TEST(LineReaderTest, HoldsAtMostTheLineTable) {
    std::string bytes;
    for (int i = 0; i < kMaxLines; ++i) bytes += "x\r\n";
    {
        auto run = runWithLines({});
        LineReader reader(*run, kNoLimit);
        for (const char c : bytes) ASSERT_TRUE(reader.take(c));
        EXPECT_FALSE(reader.take(-1));
        EXPECT_FALSE(reader.beyondLimits()) << "700 lines fit";
        EXPECT_EQ(run->lineCount, kMaxLines);
    }
    {
        auto run = runWithLines({});
        LineReader reader(*run, kNoLimit);
        for (const char c : bytes) ASSERT_TRUE(reader.take(c));
        // Even a dropped NUL would begin line 701.
        EXPECT_FALSE(reader.take(0));
        EXPECT_TRUE(reader.beyondLimits());
        EXPECT_EQ(run->lineCount, kMaxLines);
    }
}

// Both letters must have the same case and stand at the very start of the line; whatever follows
// is ignored. Ordinary text such as "QQuestion" is therefore taken for a marker.
TEST(MarkerTest, OnlyTheExactPairsAtTheStartOfALineAreMarkers) {
    const std::vector<std::pair<std::string, Marker>> cases = {
        {"AA", Marker::question},    {"aa", Marker::question},
        {"QQ", Marker::choices},     {"qq", Marker::choices},
        {"CC", Marker::answer},      {"cc", Marker::answer},
        {"AA 17", Marker::question}, {"cc and some words", Marker::answer},
        {"AAA", Marker::question},   {"QQuestion", Marker::choices},
        {"Aa", Marker::none},        {"aA", Marker::none},
        {"Qq", Marker::none},        {"qQ", Marker::none},
        {"Cc", Marker::none},        {"cC", Marker::none},
        {"A", Marker::none},         {"", Marker::none},
        {" AA", Marker::none},       {"\tCC", Marker::none},
        {"BB", Marker::none},        {"A) AA", Marker::none},
    };
    for (const auto& [line, marker] : cases) {
        SCOPED_TRACE("line \"" + line + "\"");
        EXPECT_EQ(markerOf(line), marker);
    }
}

// Unlike a marker, a placeholder must be the whole line, so one trailing blank is enough to make
// it an ordinary choice.
TEST(MarkerTest, OnlyExactXXXOrxxxIsAPlaceholder) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"XXX", true},   {"xxx", true}, {"Xxx", false},  {"xXX", false}, {"XXX ", false},
        {" XXX", false}, {"XX", false}, {"XXXX", false}, {"", false},    {"A) XXX", false},
    };
    for (const auto& [choice, placeholder] : cases) {
        SCOPED_TRACE("choice \"" + choice + "\"");
        EXPECT_EQ(isPlaceholder(choice), placeholder);
    }
}

// The example of the question file format: two questions, the second with a
// placeholder choice.
const std::string kTwoQuestions =
    crlfLines({"AA", "a text line", "QQ", "A) first choice", "B) second choice", "CC", "B", "AA",
               "a text line", "QQ", "XXX", "CC", "some word", "AA"});

// The fixture loads files by their bare names, as a player's choice of test would. `run` is filled
// by a load, so a test that loads a second file first replaces it with an empty one.
class LoadTest : public ::testing::Test {
  protected:
    // Loads and indexes `name`, returning the exit status if the file is rejected.
    std::optional<int> load(const std::string& name) {
        // A rejected file ends the program by throwing NormalEnd, whose status is returned here;
        // an empty result means the file was accepted. Other exceptions pass through, which lets
        // the tests for missing and unreadable files catch them outside.
        try {
            openTest(io.console, *run, name);
        } catch (const NormalEnd& end) {
            return end.status();
        }
        return std::nullopt;
    }

    // The whole screen is compared, so a question count or any other output besides the message
    // fails as well.
    void expectRejectionScreen() {
        expectScreen(io.console.screen(), R"(
YOU HAVE ILLEGALLY ALTERED THE PROGRAM!
























)");
        EXPECT_EQ(io.console.screen().at(1, 1).fg, 14);
    }

    ScratchDirectory scratch;
    InMemoryRun io;
    std::unique_ptr<TestRun> run = runWithLines({});
};

TEST_F(LoadTest, AcceptsEachShippedTotalAndShowsTheQuestionCount) {
    for (std::size_t i = 0; i < acceptedTotals.size(); ++i) {
        SCOPED_TRACE("accepted total " + std::to_string(acceptedTotals[i]));
        scratch.write("quest1", paddedTo(acceptedTotals[i], kTwoQuestions));
        run = runWithLines({});
        // `io` is shared by all rounds, so the colour 14 left by the round before has to be
        // replaced; otherwise the foreground check below would pass even if openTest set no
        // colour.
        io.console.setColor(7);
        ASSERT_EQ(load("quest1"), std::nullopt);
        EXPECT_EQ(run->fileName, "quest1");
        EXPECT_EQ(run->contentTotal, acceptedTotals[i]);
        EXPECT_FALSE(io.console.keyLineShown());
        EXPECT_EQ(io.console.foreground(), 14);
        EXPECT_EQ(io.console.background(), 0);
        EXPECT_EQ(trimmedRow(io.console.screen(), 1), "There are 2 questions in this test");
    }
}

TEST_F(LoadTest, TheCountLineSitsAtTheTopWithTheNumberBlinkingRed) {
    scratch.write("quest2", paddedTo(acceptedTotals[1], kTwoQuestions));
    ASSERT_EQ(load("quest2"), std::nullopt);
    expectScreen(io.console.screen(), R"(
There are 2 questions in this test
























)");
    // The letter k marks the cell of the number, the only one whose colour differs from the words
    // around it.
    expectColors(io.console.screen(), R"(
EEEEE.EEE.k.EEEEEEEEE.EE.EEEE.EEEE
























)");
    // The count line ends with a line end, so the next output starts on row 2.
    EXPECT_EQ(io.console.screen().cursorRow(), 2);
    EXPECT_EQ(io.console.screen().cursorColumn(), 1);
}

TEST_F(LoadTest, RejectsATotalThatIsNotAccepted) {
    // One trailing blank more than the shipped file.
    std::string bytes = paddedTo(acceptedTotals[0], kTwoQuestions);
    // "a text line" has 11 characters, so the blank goes right behind it. The lines and markers
    // stay the same and only the total grows by one, which is enough for a rejection.
    bytes.insert(bytes.find("a text line") + 11, " ");
    scratch.write("quest1", bytes);
    EXPECT_EQ(load("quest1"), 1);
    expectRejectionScreen();
}

TEST_F(LoadTest, RejectsAnEmptyFile) {
    scratch.write("quest3", "");
    EXPECT_EQ(load("quest3"), 1);
    expectRejectionScreen();
}

// Dropping every LF leaves lone CRs, which end lines just as well and keep the total. Dropping
// every CR leaves LFs that are content: they add to the total and join the file into a single
// line.
TEST_F(LoadTest, LineEndsDoNotCountButLoneLineFeedsDo) {
    const std::string crlf = paddedTo(acceptedTotals[2], kTwoQuestions);
    std::string cr;
    std::string lf;
    for (const char c : crlf) {
        if (c != '\n') cr += c;
        if (c != '\r') lf += c;
    }
    scratch.write("quest3", cr);
    EXPECT_EQ(load("quest3"), std::nullopt) << "lone CR line ends give the same total";
    EXPECT_EQ(run->questionCount, 2);

    scratch.write("quest3", lf);
    run = runWithLines({});
    EXPECT_EQ(load("quest3"), 1) << "lone LF line ends make one long line";
    EXPECT_EQ(run->lineCount, 1);
}

// The name on disk and the one asked for differ in case, which matters on file systems that tell
// the two apart.
TEST_F(LoadTest, FindsTheFileWhateverTheCaseOfItsName) {
    scratch.write("QuEsT2", paddedTo(acceptedTotals[0], kTwoQuestions));
    EXPECT_EQ(load("quest2"), std::nullopt);
    EXPECT_EQ(run->questionCount, 2);
}

// Neither case is a rejection with exit status 1: both stop with an error message. The directory
// called quest2 exists under the right name but cannot be read as a file, so its message differs.
TEST_F(LoadTest, AMissingOrUnreadableFileEndsThroughTheFailureStop) {
    EXPECT_TRUE(testing::failsWith([&] { load("quest1"); }, "File not found"));
    std::filesystem::create_directory(scratch.path() / "quest2");
    EXPECT_TRUE(testing::failsWith([&] { load("quest2"); }, "Path/File access error"));
}

// The largest accepted total serves as the reader's limit. As in the test with a limit of 3, the
// first character beyond it is still stored, hence the + 1; the rest of the 4,000,000 is never
// kept.
TEST_F(LoadTest, AHugeFileIsRejectedWithoutBeingReadToItsEnd) {
    scratch.write("quest1", std::string(4'000'000, 'x'));
    EXPECT_EQ(load("quest1"), 1);
    EXPECT_EQ(run->lineCount, 1);
    EXPECT_EQ(run->line(1).size(), static_cast<std::size_t>(kLargestAcceptedTotal + 1));
    expectRejectionScreen();
}

// One valid question after `paddingLines` lines outside it, at an accepted total.
std::string fileOfLines(int paddingLines) {
    // These six lines are the whole question, so a file has paddingLines + 6 lines. The padding
    // stands before the first AA, where it belongs to no question and so does not count as text.
    const std::string question = crlfLines({"AA", "What?", "QQ", "CC", "B", "AA"});
    long missing = acceptedTotals[0] - testing::contentTotal(question);
    std::string bytes;
    for (int i = 0; i < paddingLines; ++i) {
        // Each padding line but the last holds one dot, and the last takes all that is still
        // missing. This way the number of lines can change while the total stays the same.
        const long length = i + 1 < paddingLines ? 1 : missing;
        bytes += std::string(static_cast<std::size_t>(length), '.') + "\r\n";
        missing -= length;
    }
    return bytes + question;
}

TEST_F(LoadTest, SevenHundredLinesAreTheMost) {
    // 694 padding lines and the 6 of the question make exactly 700. The second file has 695 and so
    // 701 lines at the same total, which leaves the line table as the only reason to reject it;
    // lineCount then stays at 700.
    scratch.write("quest1", fileOfLines(kMaxLines - 6));
    EXPECT_EQ(load("quest1"), std::nullopt);
    EXPECT_EQ(run->lineCount, kMaxLines);

    scratch.write("quest1", fileOfLines(kMaxLines - 5));
    run = runWithLines({});
    EXPECT_EQ(load("quest1"), 1);
    EXPECT_EQ(run->lineCount, kMaxLines);
    expectRejectionScreen();
}

// Three AA lines make two questions, since the last one only closes. The counts are the gaps
// between markers: question 1 has 4 - 2 - 1 = 1 text line and 7 - 4 - 1 = 2 choices. The
// placeholder XXX counts as a choice, and the lines before the first and after the last AA belong
// to nothing.
TEST(IndexTest, BuildsTheRecordsOfTheFormatExample) {
    auto run = runWithLines({"before the first question", "AA", "a text line", "QQ",
                             "A) first choice", "B) second choice", "CC", "B", "AA", "a text line",
                             "QQ", "XXX", "CC", "some word", "AA", "after the last question"});
    EXPECT_EQ(indexQuestions(*run), FileVerdict::accepted);
    EXPECT_EQ(run->aMarkerCount, 3);
    EXPECT_EQ(run->questionCount, 2);
    EXPECT_EQ(run->closingMarkerLine, 15);
    EXPECT_EQ(run->remainingCount, 2);
    EXPECT_EQ(run->firstTryCount, 0);
    struct Expected {
        int a, q, c, text, choices;
    };
    const Expected expected[] = {{2, 4, 7, 1, 2}, {9, 11, 13, 1, 1}};
    for (int k = 1; k <= 2; ++k) {
        SCOPED_TRACE("question " + std::to_string(k));
        const QuestionRecord& record = run->question(k);
        const Expected& e = expected[k - 1];
        EXPECT_EQ(record.aMarkerLine, e.a);
        EXPECT_EQ(record.qMarkerLine, e.q);
        EXPECT_EQ(record.cMarkerLine, e.c);
        EXPECT_EQ(record.textCount, e.text);
        EXPECT_EQ(record.choiceCount, e.choices);
        EXPECT_EQ(record.answerCount, 1);
        EXPECT_TRUE(record.pending);
        EXPECT_EQ(record.misses, 0);
    }
}

// Neighbouring markers give a count of 0 and no rejection. The answer "A" is a single letter and
// so no marker, while "AA 2" and "aa closing" count as AA lines in spite of the words after them.
TEST(IndexTest, QuestionsMayHaveNoTextOrNoChoicesAndLowerCaseMarkers) {
    auto run = runWithLines({"aa", "qq", "A) only a choice", "cc", "A", "AA 2", "text only", "QQ",
                             "CC", "word", "aa closing"});
    EXPECT_EQ(indexQuestions(*run), FileVerdict::accepted);
    ASSERT_EQ(run->questionCount, 2);
    EXPECT_EQ(run->question(1).textCount, 0);
    EXPECT_EQ(run->question(1).choiceCount, 1);
    EXPECT_EQ(run->question(2).textCount, 1);
    EXPECT_EQ(run->question(2).choiceCount, 0);
    EXPECT_EQ(run->closingMarkerLine, 11);
}

// `count` questions of `textLines` text lines and `choiceLines` choices each.
std::vector<std::string> questions(int count, int textLines, int choiceLines) {
    // One question takes 4 + textLines + choiceLines lines, and a single AA closes the whole list.
    // 30 questions with 10 text lines each make 30 * 14 + 1 = 421 lines, well below the 700 of the
    // line table, so the tests built on this meet the question tables first.
    std::vector<std::string> lines;
    for (int k = 0; k < count; ++k) {
        lines.push_back("AA");
        for (int j = 0; j < textLines; ++j) lines.push_back("t");
        lines.push_back("QQ");
        for (int j = 0; j < choiceLines; ++j) lines.push_back("c");
        lines.push_back("CC");
        lines.push_back("B");
    }
    lines.push_back("AA");
    return lines;
}

// Each case fills one table to its last place: 90 questions, 30 * 10 text lines or 30 * 10
// choices. The rejection test below adds one more to each and expects a refusal.
TEST(IndexTest, TheTablesHoldNinetyQuestionsAndThreeHundredTextsAndChoices) {
    for (const auto& [name, lines, count] :
         {std::tuple{"90 questions", questions(90, 0, 0), 90},
          std::tuple{"300 text lines", questions(30, 10, 0), 30},
          std::tuple{"300 choice lines", questions(30, 0, 10), 30}}) {
        SCOPED_TRACE(name);
        InMemoryRun io;
        auto run = runWithLines(lines);
        EXPECT_EQ(indexQuestions(*run), FileVerdict::accepted);
        EXPECT_EQ(run->questionCount, count);
        showQuestionCount(io.console, *run);
        EXPECT_EQ(trimmedRow(io.console.screen(), 1),
                  "There are " + std::to_string(count) + " questions in this test");
    }
}

std::string joined(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

struct RejectionCase {
    const char* name;
    std::string questions;  // CR LF lines, padded to an accepted total
};

// Files outside the question format or beyond the tables end the program as an
// altered file does, before anything of the test is shown.
TEST(RejectionTest, FilesOutsideTheFormatOrTheCapacitiesAreRejected) {
    // The extra line goes into the first question: position 1 is right after its AA and so among
    // the texts, position 2 is right after its QQ and so among the choices. Either way the sum is
    // 301, with 11 lines in that question.
    std::vector<std::string> tooManyTexts = questions(30, 10, 0);
    tooManyTexts.insert(tooManyTexts.begin() + 1, "t");
    std::vector<std::string> tooManyChoices = questions(30, 0, 10);
    tooManyChoices.insert(tooManyChoices.begin() + 2, "c");
    // Markers are checked in the whole file, so a CC after the closing AA is an error although
    // plain text there is allowed. "CCTV cameras?" fails because its first two letters make it a
    // CC line, which then stands before the QQ.
    const std::vector<RejectionCase> cases = {
        {"no AA line", crlfLines({"Why?", "QQ", "CC", "B"})},
        {"a single AA line: no question", crlfLines({"AA", "Why?", "QQ", "CC", "B"})},
        {"a QQ before its AA", crlfLines({"QQ", "AA", "Why?", "CC", "B", "AA"})},
        {"a CC before its QQ", crlfLines({"AA", "Why?", "CC", "QQ", "B", "AA"})},
        {"a missing QQ", crlfLines({"AA", "Why?", "CC", "B", "AA"})},
        {"an extra QQ", crlfLines({"AA", "Why?", "QQ", "A) x", "QQ", "CC", "B", "AA"})},
        {"a missing CC", crlfLines({"AA", "Why?", "QQ", "A) x", "B", "AA"})},
        {"an extra CC after the closing AA",
         crlfLines({"AA", "Why?", "QQ", "CC", "B", "AA", "CC"})},
        {"no answer line", crlfLines({"AA", "Why?", "QQ", "CC", "AA"})},
        {"two answer lines", crlfLines({"AA", "Why?", "QQ", "CC", "B", "C", "AA"})},
        {"a text line that begins with a marker",
         crlfLines({"AA", "CCTV cameras?", "QQ", "CC", "B", "AA"})},
        {"91 questions", joined(questions(91, 0, 0))},
        {"301 text lines", joined(tooManyTexts)},
        {"301 choice lines", joined(tooManyChoices)},
    };
    for (const RejectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory scratch;
        // With an accepted total the content check passes, so only the format or the table sizes
        // can cause the rejection.
        scratch.write("quest1", paddedTo(acceptedTotals[0], c.questions));
        InMemoryRun io;
        std::optional<int> status;
        try {
            // This goes through runTest, not just the indexing, to show that the rejection comes
            // before the round starts. If nothing is thrown, `status` stays empty and the
            // comparison with 1 fails.
            runTest(io.context, "quest1");
        } catch (const NormalEnd& end) {
            status = end.status();
        }
        EXPECT_EQ(status, 1);
        EXPECT_EQ(trimmedRow(io.console.screen(), 1), "YOU HAVE ILLEGALLY ALTERED THE PROGRAM!");
        // The message must be alone on the screen; a count line or a question shown before the
        // check would leave something on these rows.
        for (int row = 2; row <= Screen::kRows; ++row) {
            EXPECT_EQ(trimmedRow(io.console.screen(), row), "") << "row " << row;
        }
        EXPECT_TRUE(io.log.empty()) << "no tune, no pause";
    }
}

}  // namespace
}  // namespace quorvane
