// The three shipped question files: their totals are the accepted ones, they
// load, every question fits the screen, and each test can be taken to its end.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "check/QuestionCheck.hpp"
#include "quiz/QuestionFile.hpp"
#include "quiz/TestFlow.hpp"
#include "support/QuizSupport.hpp"

namespace quorvane {
namespace {

using testing::InMemoryRun;

// Has to stay valid when the working directory changes: bytesOf joins names to it even after a
// test has moved into the data directory itself, so a relative source path would break it.
const std::filesystem::path kDataDirectory = std::filesystem::path(QUORVANE_SOURCE_DIR) / "data";

// Turns a zero-based index into the file's number, so index 0 is quest1 and index 2 is quest3. The
// same index picks the entry in acceptedTotals.
std::string fileName(std::size_t index) {
    return "quest" + std::to_string(index + 1);
}

// Binary mode keeps CR and LF as they stand in the file, which the line-end test needs. A file
// that cannot be opened gives an empty string, so callers have to check for that.
std::string bytesOf(const std::string& name) {
    std::ifstream file(kDataDirectory / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(ShippedFilesTest, TheirContentTotalsAreTheAcceptedTotals) {
    for (std::size_t i = 0; i < acceptedTotals.size(); ++i) {
        const std::string name = fileName(i);
        const std::string bytes = bytesOf(name);
        ASSERT_FALSE(bytes.empty()) << "data/" << name << " is missing or empty";
        const QuestionCheck check = checkQuestionFile(bytes);
        EXPECT_LE(check.lineCount, kMaxLines) << "data/" << name << " has more than 700 lines";
        // The build counts the totals; a difference means the file changed since
        // the last build, or the build counted otherwise than the quiz reads.
        EXPECT_EQ(check.contentTotal, acceptedTotals[i])
            << "data/" << name << " now has the content total " << check.contentTotal
            << ", but the build counted " << acceptedTotals[i] << ": rebuild (make build)";
    }
}

TEST(ShippedFilesTest, AreAsciiWithCrLfLineEnds) {
    for (std::size_t i = 0; i < acceptedTotals.size(); ++i) {
        SCOPED_TRACE("data/" + fileName(i));
        const std::string bytes = bytesOf(fileName(i));
        int line = 1;
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            const auto c = static_cast<unsigned char>(bytes[at]);
            // A CR is accepted only with an LF right behind it, and the extra step here skips that
            // LF. An LF on its own therefore falls to the other branch and fails there as byte 10,
            // just as a tab fails as byte 9.
            if (c == '\r') {
                ASSERT_TRUE(at + 1 < bytes.size() && bytes[at + 1] == '\n') << "line " << line;
                ++at;
                ++line;
            } else {
                ASSERT_TRUE(c >= 32 && c <= 126) << "byte " << int{c} << " in line " << line;
            }
        }
        // An empty file passes the loop without a check and fails here. The size test comes first
        // because substr throws when its start lies beyond the end.
        EXPECT_TRUE(bytes.size() >= 2 && bytes.substr(bytes.size() - 2) == "\r\n")
            << "the last line is ended";
    }
}

// "b" counts as a letter answer; "7" and "Word" do not. The cast matters because isalpha is
// undefined for a negative char.
bool isLetterAnswer(const std::string& answer) {
    return answer.size() == 1 && std::isalpha(static_cast<unsigned char>(answer[0]));
}

// What the question-file checker reports, as quorvane-check prints it.
std::string problemsOf(const std::string& name, const QuestionCheck& check) {
    std::string text;
    for (const QuestionProblem& problem : check.problems) {
        text += "\n  data/" + name + ":" + std::to_string(problem.line) + ": " + problem.message;
    }
    return text;
}

TEST(ShippedFilesTest, LoadAndEveryQuestionFitsTheScreen) {
    struct Expected {
        int fewest, most;
    };
    const Expected counts[] = {{25, 30}, {25, 30}, {20, 30}};
    // The working directory belongs to the whole process, so it is kept here and put back at the
    // end. loadQuestionFile gets a bare name, which is looked up from there.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(kDataDirectory);
    for (std::size_t i = 0; i < acceptedTotals.size(); ++i) {
        SCOPED_TRACE("data/" + fileName(i));
        auto run = testing::runWithLines({});
        // The second call runs only if the first did not reject, as indexing needs the loaded
        // lines. A rejection is recorded without leaving the test, so the other files are still
        // looked at and the working directory is put back.
        if (loadQuestionFile(*run, fileName(i)) == FileVerdict::rejected ||
            indexQuestions(*run) == FileVerdict::rejected) {
            ADD_FAILURE() << "rejected";
            continue;
        }
        EXPECT_GE(run->questionCount, counts[i].fewest);
        EXPECT_LE(run->questionCount, counts[i].most);
        // Every question fits the screen and can be answered at the keyboard.
        const QuestionCheck check = checkQuestionFile(bytesOf(fileName(i)));
        EXPECT_TRUE(check.problems.empty())
            << "quorvane-check finds:" << problemsOf(fileName(i), check);
        // The checker works on the raw bytes, the quiz on its loaded lines; equal counts show that
        // both find the same number of questions.
        EXPECT_EQ(check.questionCount, run->questionCount);
        int typed = 0;
        for (int k = 1; k <= run->questionCount; ++k) {
            typed += !isLetterAnswer(run->line(run->question(k).cMarkerLine + 1));
        }
        // Multiplying keeps integer division out of it: of 29 questions, 9 typed ones give 27 and
        // fail, 10 give 30 and pass.
        if (i == 2) {
            EXPECT_GE(3 * typed, run->questionCount)
                << "a third of the advanced questions are typed";
        }
    }
    std::filesystem::current_path(previous);
}

std::string stripped(const std::string& text) {
    // For " two " the first letter is at 1 and the last at 3, so 3 characters are kept. Text of
    // nothing but spaces has to return early, as substr would throw for npos.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// What a question shows between the remaining count and its prompt, row by row.
std::string shownQuestion(const Screen& screen) {
    std::string shown;
    // Starts at row 3 because the count line stands on row 1 or 2 and differs from one asking to
    // the next.
    for (int row = 3; row <= 24; ++row) {
        const std::string text = stripped(screen.rowText(row));
        if (text.rfind("Type your answer ?", 0) == 0) break;
        if (!text.empty()) shown += text + "|";
    }
    return shown;
}

// Has to build exactly the string shownQuestion reads off the screen, since one is the map key and
// the other the lookup. Blank rows are dropped there, so empty lines and placeholders are dropped
// here. A text "one" with the choices "A) x", "XXX" and "B) y" gives "one|A) x|B) y|".
std::string fileQuestion(const TestRun& run, int k) {
    const QuestionRecord& record = run.question(k);
    std::string shown;
    for (int j = 1; j <= record.textCount; ++j) {
        const std::string text = stripped(run.line(record.aMarkerLine + j));
        if (!text.empty()) shown += text + "|";
    }
    for (int j = 1; j <= record.choiceCount; ++j) {
        const std::string& choice = run.line(record.qMarkerLine + j);
        if (!isPlaceholder(choice) && !stripped(choice).empty()) shown += stripped(choice) + "|";
    }
    return shown;
}

TEST(ShippedFilesTest, EachCanBeTakenToAPerfectScore) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(kDataDirectory);
    for (std::size_t i = 0; i < acceptedTotals.size(); ++i) {
        SCOPED_TRACE("data/" + fileName(i));
        auto run = testing::runWithLines({});
        ASSERT_EQ(loadQuestionFile(*run, fileName(i)), FileVerdict::accepted);
        ASSERT_EQ(indexQuestions(*run), FileVerdict::accepted);
        std::map<std::string, std::string> answers;
        for (int k = 1; k <= run->questionCount; ++k) {
            // emplace keeps the first entry and reports false when the key exists already, so the
            // answer to a second question that looks the same would be lost.
            const bool unique =
                answers.emplace(fileQuestion(*run, k), run->line(run->question(k).cMarkerLine + 1))
                    .second;
            EXPECT_TRUE(unique) << "question " << k << " looks like an earlier one";
        }

        InMemoryRun io;
        int asked = 0;
        bool scoreShown = false;
        io.display.onStarved([&](MemoryDisplay& display) {
            // Has to come before the lookup, because the closing screen holds no question and
            // would fail it.
            if (testing::screenShows(display.screen(), "Press Any Key To Continue")) {
                scoreShown = true;
                display.type(" ");
                return;
            }
            const auto found = answers.find(shownQuestion(display.screen()));
            // A failure leaves only this callback, before found is dereferenced.
            ASSERT_NE(found, answers.end()) << "not a question of the file";
            ++asked;
            display.type(found->second + "\r");
        });
        runTest(io.context, fileName(i));
        // With every answer right no question comes back, so each one is asked exactly once.
        EXPECT_EQ(asked, run->questionCount);
        EXPECT_TRUE(scoreShown);
        // Fatal because back() on an empty list is undefined. The last pause is the one that shows
        // the congratulation.
        ASSERT_FALSE(io.display.pauses().empty());
        EXPECT_TRUE(testing::screenShows(io.display.pauses().back().screen,
                                         "CONGRATULATIONS!!  YOU HAVE EARNED A PERFECT SCORE!"));
    }
    std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace quorvane
