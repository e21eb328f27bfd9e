// The question-file check: where a file breaks the format (always exactly the
// files the quiz rejects), what does not fit the screen, which answers cannot
// be given, and the lines it reads, which are the quiz's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "check/QuestionCheck.hpp"
#include "quiz/QuestionFile.hpp"
#include "support/FormatModel.hpp"
#include "support/QuizSupport.hpp"

namespace quorvane {
namespace {

using Lines = std::vector<std::string>;
using Expected = std::vector<std::pair<int, ProblemKind>>;

const char* kindName(ProblemKind kind) {
    switch (kind) {
        case ProblemKind::format:
            return "format";
        case ProblemKind::screen:
            return "screen";
        case ProblemKind::answer:
            return "answer";
    }
    return "?";
}

std::string described(const QuestionCheck& check) {
    std::string text;
    for (const QuestionProblem& p : check.problems) {
        text += "\n  " + std::to_string(p.line) + " " + kindName(p.kind) + ": " + p.message;
    }
    return text.empty() ? " none" : text;
}

Expected found(const QuestionCheck& check) {
    Expected lines;
    for (const QuestionProblem& p : check.problems) lines.emplace_back(p.line, p.kind);
    return lines;
}

// Whether the quiz's own indexing rejects these lines (at most 700 of them).
bool quizRejects(const Lines& lines) {
    return indexQuestions(*testing::runWithLines(lines)) == FileVerdict::rejected;
}

// Whether the format stated on its own, apart from the walk that the quiz and
// the check share, rejects them.
bool formatRejects(const Lines& lines) {
    return !testing::formatAllows(lines);
}

Lines question(const Lines& texts, const Lines& choices, const std::string& answer) {
    Lines lines{"AA"};
    lines.insert(lines.end(), texts.begin(), texts.end());
    lines.push_back("QQ");
    lines.insert(lines.end(), choices.begin(), choices.end());
    lines.push_back("CC");
    lines.push_back(answer);
    return lines;
}

// `count` questions of `texts` text lines and `choices` choices, closed by an AA line.
Lines questions(int count, int texts, int choices) {
    Lines lines;
    for (int k = 0; k < count; ++k) {
        Lines one = question(Lines(static_cast<std::size_t>(texts), "t"),
                             Lines(static_cast<std::size_t>(choices), "c"), "WORD");
        lines.insert(lines.end(), one.begin(), one.end());
    }
    lines.push_back("AA");
    return lines;
}

Lines closed(Lines lines) {
    lines.push_back("AA");
    return lines;
}

Lines concat(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Lines kGood = question({"What is asked?"}, {"A) yes", "B) no"}, "B");

struct FormatCase {
    const char* name;
    Lines lines;
    Expected problems;  // every one a break of the format
};

// Each way a file can break the format, reported at the line where it shows,
// and each agreeing with the quiz's own verdict.
TEST(QuestionCheckTest, ReportsEachBreakOfTheFormatWhereItShows) {
    const auto format = ProblemKind::format;
    const FormatCase cases[] = {
        {"a whole question", closed(kGood), {}},
        {"markers in lower case and with trailing text",
         {"aa 1", "What?", "qq choices", "A) yes", "cc answer", "a", "AA end"},
         {}},
        {"mixed-case pairs and a blank before AA are no markers",
         closed(question({"Aa", " AA", "qQ"}, {"A) Cc"}, "A")),
         {}},
        {"lines before the first AA and after the closing one",
         concat({"a title", "words with no marker"}, concat(closed(kGood), {"never shown", "Aa"})),
         {}},
        {"an empty file", {}, {{1, format}}},
        {"no AA line", {"just", "words"}, {{1, format}}},
        {"an AA line and nothing else", {"AA", "text"}, {{1, format}}},
        {"a question without a closing AA line", kGood, {{7, format}}},
        {"the file ends at a CC line", {"AA", "t", "QQ", "CC"}, {{4, format}}},
        {"the file ends in the choices", {"AA", "t", "QQ", "A) x"}, {{4, format}}},
        {"QQ before the first AA", concat({"QQ"}, closed(kGood)), {{1, format}}},
        {"CC before the first AA", concat({"CC"}, closed(kGood)), {{1, format}}},
        {"no QQ line", {"AA", "t", "CC", "A", "AA"}, {{3, format}}},
        {"no CC line", {"AA", "t", "QQ", "A) x", "AA", "t", "QQ", "CC", "A", "AA"}, {{5, format}}},
        {"neither QQ nor CC", concat({"AA", "t"}, closed(kGood)), {{3, format}}},
        {"a second QQ line", {"AA", "t", "QQ", "QQ", "CC", "A", "AA"}, {{4, format}}},
        {"a second CC line", {"AA", "t", "QQ", "CC", "CC", "A", "AA"}, {{5, format}}},
        {"no answer line", {"AA", "t", "QQ", "CC", "AA"}, {{5, format}}},
        {"two answer lines", {"AA", "t", "QQ", "CC", "A", "B", "AA"}, {{6, format}}},
        {"the next question without its AA line",
         {"AA", "t", "QQ", "A) x", "CC", "A", "QQ", "B) y", "CC", "B", "AA"},
         {{7, format}}},
        {"a marker after the closing AA", concat(closed(kGood), {"CC"}), {{9, format}}},
        {"90 questions", questions(90, 0, 1), {}},
        {"91 questions", questions(91, 0, 1), {{90 * 5 + 1, format}}},
        {"300 text lines", questions(30, 10, 0), {}},
        {"301 text lines",
         concat(questions(30, 10, 0), {"t", "QQ", "CC", "A", "AA"}),
         {{30 * 14 + 2, format}}},
        {"300 choice lines", questions(30, 0, 10), {}},
        {"301 choice lines",
         concat(questions(30, 0, 10), {"t", "QQ", "c", "CC", "A", "AA"}),
         {{30 * 14 + 4, format}}},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QuestionCheck check = checkQuestionLines(c.lines);
        // Questions of no text only to reach the tables' limits; that is not at issue here.
        Expected formatProblems;
        for (const QuestionProblem& p : check.problems) {
            if (p.kind == ProblemKind::format) formatProblems.emplace_back(p.line, p.kind);
        }
        EXPECT_EQ(formatProblems, c.problems) << described(check);
        EXPECT_EQ(check.breaksFormat(), formatRejects(c.lines));
        EXPECT_EQ(quizRejects(c.lines), formatRejects(c.lines));
    }
}

// The verdict of the check and of the quiz on the format is that of the format
// stated on its own, on any order of marker lines.
TEST(QuestionCheckTest, BreaksTheFormatExactlyWhenTheQuizRejectsTheFile) {
    const char* const alphabet[] = {"AA", "aa", "QQ", "qq", "CC", "cc", "line", "", "Aa"};
    std::mt19937 generator(20261222);
    std::uniform_int_distribution<int> length(0, 24);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(alphabet)) - 1);
    int accepted = 0;
    for (int round = 0; round < 4000; ++round) {
        Lines lines;
        const int n = length(generator);
        for (int i = 0; i < n; ++i) lines.emplace_back(alphabet[pick(generator)]);
        // Half the files start as a whole question, so that accepted ones come up too.
        if (round % 2 == 0) lines = concat(closed(kGood), lines);
        const bool rejects = formatRejects(lines);
        accepted += !rejects;
        const QuestionCheck check = checkQuestionLines(lines);
        if (check.breaksFormat() != rejects || quizRejects(lines) != rejects) {
            std::string file;
            for (const std::string& line : lines) file += "\n  " + line;
            ADD_FAILURE() << "the format " << (rejects ? "rejects" : "allows") << ":" << file
                          << "\nthe quiz " << (quizRejects(lines) ? "rejects" : "accepts")
                          << " it; problems:" << described(check);
            return;
        }
    }
    EXPECT_GT(accepted, 100) << "too few accepted files to compare";
}

TEST(QuestionCheckTest, MoreThanSevenHundredLinesBreakTheFormat) {
    Lines lines = closed(kGood);
    while (lines.size() < 700) lines.push_back("after the closing AA");
    EXPECT_EQ(found(checkQuestionLines(lines)), Expected{});
    lines.push_back("line 701");
    EXPECT_EQ(found(checkQuestionLines(lines)), (Expected{{701, ProblemKind::format}}));
}

struct QuestionCase {
    const char* name;
    Lines lines;  // one question and its closing AA line
    Expected problems;
};

// What must fit the screen and what an answer must be, each at its limit and
// one beyond it.
TEST(QuestionCheckTest, ReportsWhatDoesNotFitTheScreenAndAnswersThatCannotBeGiven) {
    const auto screen = ProblemKind::screen;
    const auto answer = ProblemKind::answer;
    const std::string text78(78, 't');
    const std::string choice61 = "A) " + std::string(58, 'c');
    const QuestionCase cases[] = {
        {"a text line of 78 characters and a choice of 61",
         closed(question({text78, ""}, {choice61}, "A")),
         {}},
        {"a text line of 79 characters",
         closed(question({text78 + "t"}, {}, "WORD")),
         {{2, screen}}},
        {"a choice of 62 characters",
         closed(question({"t"}, {"B) x", choice61 + "c"}, "B")),
         {{5, screen}}},
        {"10 text and choice lines, placeholders counted",
         closed(question(Lines(4, "t"), {"A) x", "XXX", "B) y", "xxx", "C) z", "D) w"}, "D")),
         {}},
        {"11 text and choice lines",
         closed(question(Lines(5, "t"), Lines(6, "c"), "WORD")),
         {{1, screen}}},
        {"no text line", closed(question({}, {"A) x"}, "A")), {{1, screen}}},
        {"an answer of 33 characters", closed(question({"t"}, {}, std::string(33, 'W'))), {}},
        {"an answer of 34 characters",
         closed(question({"t"}, {}, std::string(34, 'W'))),
         {{5, screen}}},
        {"an empty answer", closed(question({"t"}, {}, "")), {{5, answer}}},
        {"a blank at the start", closed(question({"t"}, {}, " WORD")), {{5, answer}}},
        {"a blank at the end", closed(question({"t"}, {}, "WORD ")), {{5, answer}}},
        {"blanks inside", closed(question({"t"}, {}, "TWO WORDS")), {}},
        {"a comma", closed(question({"t"}, {}, "1,000")), {{5, answer}}},
        {"a double quote", closed(question({"t"}, {}, "SAY \"HI\"")), {{5, answer}}},
        {"a lower-case letter naming an upper-case choice",
         closed(question({"t"}, {"A) x", "B) y"}, "b")),
         {}},
        {"an upper-case letter naming a lower-case choice",
         closed(question({"t"}, {"a) x", "b) y"}, "B")),
         {}},
        {"a letter that names no choice",
         closed(question({"t"}, {"A) x", "B) y"}, "C")),
         {{7, answer}}},
        {"a letter of a choice written without the parenthesis",
         closed(question({"t"}, {"A. x", "B y"}, "B")),
         {{7, answer}}},
        {"a letter and no choices", closed(question({"t"}, {}, "A")), {{5, answer}}},
        {"a word, a number and a sign name no choice and need none",
         concat(question({"t"}, {}, "AB"),
                concat(question({"t"}, {}, "7"), closed(question({"t"}, {}, "?")))),
         {}},
        {"a lone line feed in a text line",
         closed(question({"one\ntwo"}, {}, "WORD")),
         {{2, screen}}},
    };
    for (const QuestionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QuestionCheck check = checkQuestionLines(c.lines);
        EXPECT_EQ(found(check), c.problems) << described(check);
        EXPECT_FALSE(check.breaksFormat());
    }
}

// Only whole questions are held to the screen: what follows the closing AA is never shown.
TEST(QuestionCheckTest, LinesOutsideQuestionsNeedNotFit) {
    const std::string wide(120, 'w');
    const QuestionCheck check =
        checkQuestionLines(concat({wide, "a title"}, concat(closed(kGood), {wide, ""})));
    EXPECT_EQ(found(check), Expected{}) << described(check);
    EXPECT_EQ(check.questionCount, 1);
}

TEST(QuestionCheckTest, ProblemsOfSeveralQuestionsComeInLineOrder) {
    // The count of text and choice lines is known only at the end of a question,
    // after its lines were checked; it is still reported at its AA line.
    const Lines lines = closed(question(Lines(11, std::string(79, 't')), {}, " A"));
    const QuestionCheck check = checkQuestionLines(lines);
    ASSERT_EQ(check.problems.size(), 13u) << described(check);
    EXPECT_EQ(check.problems.front().line, 1);
    for (std::size_t i = 1; i < check.problems.size(); ++i) {
        EXPECT_LE(check.problems[i - 1].line, check.problems[i].line);
    }
}

TEST(QuestionCheckTest, CountsLikeTheQuiz) {
    const Lines lines = concat({"title"}, questions(3, 1, 1));
    const QuestionCheck check = checkQuestionLines(lines);
    EXPECT_EQ(check.questionCount, 3);
    EXPECT_EQ(check.lineCount, static_cast<int>(lines.size()));
    long total = 0;
    for (const std::string& line : lines) total += static_cast<long>(line.size());
    EXPECT_EQ(check.contentTotal, total);
    EXPECT_FALSE(check.totalAccepted);
}

TEST(QuestionCheckTest, AcceptsTheAcceptedTotals) {
    for (const long total : acceptedTotals) {
        SCOPED_TRACE(total);
        const QuestionCheck check = checkQuestionFile(
            testing::paddedTo(total, testing::crlfLines({"AA", "t", "QQ", "CC", "WORD", "AA"})));
        EXPECT_EQ(check.contentTotal, total);
        EXPECT_TRUE(check.totalAccepted);
        EXPECT_EQ(found(check), Expected{}) << described(check);
    }
}

// The lines are those of the quiz's reader, also past the 700 it holds.
TEST(QuestionCheckTest, ReadsLinesAsTheQuizDoes) {
    const struct {
        const char* name;
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"CR LF and a lone CR end lines", "AA\r\nb\rc\r\n", {"AA", "b", "c"}},
        {"a lone LF is a character", "a\nb\r\n", {"a\nb"}},
        {"a CR right after such a LF is one too", "a\n\rb", {"a\n\rb"}},
        {"NUL is dropped", std::string("a\0b\r\n", 5), {"ab"}},
        {"Ctrl-Z ends the file", "a\r\nb\x1a\r\nc\r\n", {"a", "b"}},
        {"an empty line before the end", "a\r\n\r\n", {"a", ""}},
        {"a last line without a line end", "a\r\nb", {"a", "b"}},
        {"an empty file", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readLines(c.bytes), c.lines);
    }

    std::string bytes;
    Lines expected;
    // Line 701 starts after a CR LF with an ordinary LF, line 1401 after a lone CR.
    for (int i = 1; i <= 1500; ++i) {
        std::string line = std::to_string(i);
        if (i == 701) line.insert(0, 1, '\n');
        expected.push_back(line);
        bytes += expected.back() + (i <= 700 ? "\r\n" : "\r");
    }
    EXPECT_EQ(readLines(bytes), expected);
}

// One problem of each kind in a CR LF file, each at its line, and a question
// after a break of the format still checked.
TEST(QuestionCheckTest, TheBrokenFixture) {
    const std::filesystem::path path =
        std::filesystem::path(QUORVANE_SOURCE_DIR) / "tests/fixtures/check/broken";
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path;
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_NE(bytes.find("\r\n"), std::string::npos) << "the fixture has CR LF line ends";

    const QuestionCheck check = checkQuestionFile(bytes);
    const auto format = ProblemKind::format;
    const auto screen = ProblemKind::screen;
    const auto answer = ProblemKind::answer;
    const struct {
        int line;
        ProblemKind kind;
        const char* says;
    } expected[] = {
        {3, screen, "text line of 79 characters"},
        {5, screen, "choice of 62 characters"},
        {8, answer, "answer \"E\" names no choice"},
        {9, screen, "1 text line and 10 choices"},
        {28, screen, "answer of 34 characters"},
        {33, answer, "begins with a blank"},
        {38, answer, "ends with a blank"},
        {43, answer, "comma"},
        {48, answer, "double quote"},
        {49, screen, "no text line"},
        {52, answer, "empty answer"},
        {54, screen, "line feed"},
        {63, format, "second answer line"},
    };
    ASSERT_EQ(check.problems.size(), std::size(expected)) << described(check);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE("problem " + std::to_string(i + 1));
        EXPECT_EQ(check.problems[i].line, expected[i].line);
        EXPECT_EQ(check.problems[i].kind, expected[i].kind);
        EXPECT_NE(check.problems[i].message.find(expected[i].says), std::string::npos)
            << check.problems[i].message;
    }
    EXPECT_EQ(check.questionCount, 10);
    EXPECT_EQ(check.lineCount, 65);
    EXPECT_FALSE(check.totalAccepted);
    EXPECT_TRUE(check.breaksFormat());
}

}  // namespace
}  // namespace quorvane
