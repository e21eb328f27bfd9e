// The hints for authors: right choices that stand out by their length or by a
// word of their question, answer letters spread unevenly, number choices whose
// key keeps its rank or letter, question texts that another file asks already,
// answers that other questions give away, and one answer right too often.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/QuestionHints.hpp"

namespace quorvane {
namespace {

using Lines = std::vector<std::string>;

// A word of four letters that no other call returns, so that no choice of one
// question names the right answer of another.
std::string freshWord() {
    // The counter lives as long as the program, so words differ across questions, files and cases,
    // not just within one question. Four letters give 26 * 26 * 26 * 26 = 456,976 words before the
    // first one comes round again.
    static int next = 0;
    std::string word;
    // Writes the call's number in base 26, lowest digit first: call 0 gives "aaaa", call 1 "baaa",
    // and call 27 "bbaa" (27 % 26 = 1, then 27 / 26 = 1, then zeros). The number is taken before
    // the counter moves on, so no two calls start from the same one.
    for (int n = next++, i = 0; i < 4; ++i, n /= 26)
        word.push_back(static_cast<char>('a' + n % 26));
    return word;
}

// A question of one text line and the choices A), B), ... with these texts.
Lines labelledQuestion(char right, const std::vector<std::string>& choices,
                       const std::string& text = "How many?") {
    Lines lines{"AA", text, "QQ"};
    for (std::size_t i = 0; i < choices.size(); ++i) {
        // The label comes from the position, so callers pass the bare texts. An empty text still
        // gives a labelled line, "A) ", which the case of a one-character choice beside empty ones
        // counts as 0 characters long.
        lines.push_back(std::string(1, static_cast<char>('A' + i)) + ") " + choices[i]);
    }
    lines.push_back("CC");
    // The answer is the letter alone, not the choice's text. Nothing here checks that the letter
    // has a choice, so a caller must pass one within the range of its list.
    lines.push_back(std::string(1, right));
    return lines;
}

// A question of one text line and the choices A) to D), 24 characters each,
// with `right` the answer and its choice `longer` characters longer (a quarter
// longer from 6 on). In a file of these, question k's choice X) is on line
// 9 (k - 1) + 4 + (X - 'A').
Lines choiceQuestion(char right, int longer = 0, const std::string& text = "Which one?") {
    std::vector<std::string> choices;
    for (char letter = 'A'; letter <= 'D'; ++letter) {
        // 4 fresh letters and 20 filler letters make the 24 characters. They form a single word
        // without blanks, so no choice shares a word with the question's text or with another
        // choice.
        choices.push_back(freshWord() + std::string(20, 'x'));
        // The extra length goes to the right choice alone. A count of 6 gives 30 characters
        // against 24, exactly a quarter more (24 * 5 / 4 = 30), while 5 gives 29 and stays below.
        // The count must not be negative, as the cast would turn it into a huge size, and `right`
        // must be upper case to match the loop's letter.
        if (letter == right) choices.back() += std::string(static_cast<std::size_t>(longer), 'y');
    }
    // Questions built with the default text all ask the same thing. Within one file that brings no
    // hint, but in two files of one case it would, so such cases pass a text of their own.
    return labelledQuestion(right, choices, text);
}

Lines typedQuestion(const Lines& text, const std::string& answer = "WORD") {
    Lines lines{"AA"};
    lines.insert(lines.end(), text.begin(), text.end());
    // CC follows QQ at once: the lack of lines between them is what makes the question a typed
    // one, even where its answer is a single letter such as "A".
    lines.insert(lines.end(), {"QQ", "CC", answer});
    return lines;
}

// The questions in order, closed by an AA line.
Lines file(const std::vector<Lines>& questions) {
    Lines lines;
    for (const Lines& q : questions) lines.insert(lines.end(), q.begin(), q.end());
    lines.push_back("AA");
    return lines;
}

// A file of choice questions answered by these letters, each right choice as
// long as the others unless `longer` says otherwise (one count per question).
Lines answeredBy(const std::string& letters, const std::vector<int>& longer = {}) {
    std::vector<Lines> questions;
    for (std::size_t k = 0; k < letters.size(); ++k) {
        // The list of counts may be shorter than the letters; questions past its end get 0. {2, 0,
        // 0, 0, 2} with eight letters lengthens questions 1 and 5 and leaves 6 to 8 even. The
        // letters must be upper case from A to D, the labels these questions have.
        questions.push_back(choiceQuestion(letters[k], k < longer.size() ? longer[k] : 0));
    }
    return file(questions);
}

// The line of a choice in a file made by answeredBy, with questions counted from 1. Each question
// there takes 9 lines (AA, text, QQ, four choices, CC, answer), so question 2's B) is on 9 + 4 + 1
// = 14 and question 4's D) on 27 + 4 + 3 = 34. It does not hold once a question of another shape
// stands before the one asked for.
int choiceLine(int question, char letter) {
    return 9 * (question - 1) + 4 + (letter - 'A');
}

// One hint, either as a case expects it or as it was found. In an expected hint `says` is a part
// of the message; in a found one it is the whole message.
struct ExpectedHint {
    // Counted from 0, while the names in the messages count from 1: index 0 is "file1".
    std::size_t file;
    // 0 for a hint about the file as a whole, such as its spread of answer letters; otherwise the
    // line in that file, from 1.
    int line;
    std::string says;
};

// One row of the table: the files checked together and the full list of hints they bring, file by
// file in the order they are returned. An empty list claims that there is no hint at all, not
// merely none of the kind the case is named for.
struct HintCase {
    const char* name;
    std::vector<Lines> files;
    std::vector<ExpectedHint> hints;
};

// Runs each file through the line check first, since the hints are drawn from its result together
// with the lines. The names given here, "file1", "file2" and so on, are the ones the expected
// messages quote, as in "file1:2".
std::vector<CheckedFile> checked(const std::vector<Lines>& files) {
    std::vector<CheckedFile> result;
    for (std::size_t f = 0; f < files.size(); ++f) {
        result.push_back({"file" + std::to_string(f + 1), files[f], checkQuestionLines(files[f])});
    }
    return result;
}

// Every case compares the complete list of hints, so its questions must avoid all the other
// patterns too. That is why choices are fresh words of equal length, and why letters are spread
// where they are not the point. The four number questions answered C, C, A, C are a good example:
// 75 % is one letter, but with fewer than five choice questions the file's own letter hint stays
// out of the way.
TEST(QuestionHintsTest, PointOutWhatAnAuthorWouldMend) {
    // Most limits are tried on both sides. Right choices longest in 2 of 5 are more than a
    // quarter, in 2 of 8 exactly a quarter and no hint. One letter in 4 of 10 is exactly 40 % and
    // passes; 5 of 12 is 41.67 %, printed cut down as 41 %. For number questions the limit is
    // half, so 2 of 4 passes and 3 of 4 does not, and they are counted over all files given, from
    // three questions on. A new case at a limit should keep its partner on the other side.
    const HintCase cases[] = {
        {"answers spread, right choices as long as the others", {answeredBy("ABCDA")}, {}},
        {"the right choice longest in 2 of 5 choice questions",
         {answeredBy("ABCDA", {0, 3, 0, 1, 0})},
         {{0, 0, "uniquely longest in 2 of 5 choice questions, more than a quarter"},
          {0, choiceLine(2, 'B'),
           "question 2: the right choice B) is the longest, by 3 characters"},
          {0, choiceLine(4, 'D'),
           "question 4: the right choice D) is the longest, by 1 character"}}},
        {"longest in exactly a quarter: 2 of 8", {answeredBy("ABCDABCD", {2, 0, 0, 0, 2})}, {}},
        {"a right choice only as long as another is not the longest",
         {file({choiceQuestion('A'),
                choiceQuestion('B'),
                {"AA", "Tie?", "QQ", "A) xxxxy", "B) xxxxy", "CC", "A"},
                {"AA", "Tie?", "QQ", "A) xx", "B) xxxx", "C) xxxx", "CC", "b"},
                choiceQuestion('D', 5)})},
         {}},
        {"blanks around a choice's text do not make it longer",
         {file({choiceQuestion('A'),
                choiceQuestion('B'),
                choiceQuestion('C'),
                {"AA", "Blanks?", "QQ", "A) xxxx", "B)   xxxx   ", "CC", "B"},
                {"AA", "Blanks?", "QQ", "C) zzzz", "D)zzzz ", "CC", "D"}})},
         {}},
        {"fewer than five choice questions make no pattern",
         {file({choiceQuestion('A', 5), choiceQuestion('A', 5), choiceQuestion('A', 5),
                choiceQuestion('A', 5), typedQuestion({"Typed?"}), typedQuestion({"Also?"})})},
         {}},
        {"typed questions and answers naming no choice are not choice questions",
         {file({choiceQuestion('A'),
                choiceQuestion('B'),
                choiceQuestion('C'),
                choiceQuestion('D'),
                choiceQuestion('A'),
                typedQuestion({"Typed?"}, "A"),
                typedQuestion({"Word?"}),
                {"AA", "No E?", "QQ", "A) x", "B) y", "CC", "E"}})},
         {}},
        {"a right choice a quarter longer than every other, in a file of one question",
         {file({choiceQuestion('B', 6)})},
         {{0, choiceLine(1, 'B'),
           "question 1: the right choice B) is a quarter longer than every other choice, or "
           "more: 30 characters, the next 24"}}},
        {"exactly a quarter longer than the next is a hint; less than a quarter, or than one "
         "other only, is not",
         {file({labelledQuestion('B', {"pppppppp", "qqqqqqqqqq", "rrr"}),
                labelledQuestion('B', {"sssssssss", "ttttttttttt"}),
                labelledQuestion('A', {"uuuuuuuuuu", "vvvvvvvvv", "www"})})},
         {{0, 5, "question 1: the right choice B) is a quarter longer"}}},
        {"a right choice of one character beside empty ones",
         {file({labelledQuestion('B', {"", "x"})})},
         {{0, 5,
           "question 1: the right choice B) is a quarter longer than every other choice, or "
           "more: 1 character, the next 0"}}},
        {"beside the file's longest right choices, a quarter longer is said at its question",
         {answeredBy("ABCDA", {0, 7, 0, 1, 0})},
         {{0, 0, "uniquely longest in 2 of 5 choice questions, more than a quarter"},
          {0, choiceLine(2, 'B'),
           "question 2: the right choice B) is a quarter longer than every other choice, or "
           "more: 31 characters, the next 24"},
          {0, choiceLine(4, 'D'),
           "question 4: the right choice D) is the longest, by 1 character"}}},
        {"one letter in 3 of 5 (60 %)",
         {answeredBy("CACBC")},
         {{0, 0,
           "C is the answer in 3 of 5 choice questions (60 %), more than 40 %: "
           "the answers are A 1, B 1, C 3"}}},
        {"one letter in exactly 40 %: 4 of 10", {answeredBy("AABBCCDDAA")}, {}},
        {"one letter in 5 of 12 (41 %)",
         {answeredBy("AABBCDDAABCA")},
         {{0, 0, "A is the answer in 5 of 12 choice questions (41 %)"}}},
        {"a lower-case answer letter counts as its label",
         {file({{"AA", "Q?", "QQ", "A) x", "b) y", "CC", "b"},
                {"AA", "Q?", "QQ", "A) x", "B) y", "CC", "B"},
                choiceQuestion('B'),
                choiceQuestion('C'),
                choiceQuestion('D')})},
         {{0, 0, "B is the answer in 3 of 5"}}},
        {"numbers ranked by value across the files: the right choice second smallest in all 3 "
         "questions, so never at an end",
         {file({labelledQuestion('B', {"5", "11", "17", "23"}),
                labelledQuestion('A', {"12", "9", "20"}), typedQuestion({"Typed?"})}),
          file({labelledQuestion('D', {"950", "2,400", "3,000", "1,800"}, "How far?")})},
         {{0, 0,
           "the right choice is the second smallest in 3 of the 3 choice questions whose "
           "choices are all numbers, in the files given (questions 1 and 2 of this file), more "
           "than half: a learner can pick it by its rank"},
          {0, 0,
           "the right choice is neither the smallest nor the largest in any of the 3 choice "
           "questions whose choices are all numbers, in the files given (questions 1 and 2 of "
           "this file): a learner can rule out both ends"},
          {1, 0, "the right choice is the second smallest in 3 of the 3 choice questions"},
          {1, 0, "neither the smallest nor the largest in any of the 3 choice questions"}}},
        {"one letter the answer in more than half of the number questions, their keys at "
         "either end or between",
         {file({labelledQuestion('C', {"10", "20", "30", "40"}),
                labelledQuestion('C', {"80", "70", "50", "60"}),
                labelledQuestion('A', {"99", "98", "91", "92"}),
                labelledQuestion('C', {"1.5", "2", "2.5"})})},
         {{0, 0,
           "C is the answer in 3 of the 4 choice questions whose choices are all numbers, in "
           "the files given (questions 1, 2 and 4 of this file), more than half"}}},
        {"a rank or a letter in exactly half of the number questions is no pattern",
         {file({labelledQuestion('B', {"1", "2", "3"}), labelledQuestion('B', {"1", "2", "3"}),
                labelledQuestion('A', {"1", "2", "3"}), labelledQuestion('C', {"1", "2", "3"})})},
         {}},
        {"a question with a choice that is no number is not counted, and two make no pattern",
         {file({labelledQuestion('B', {"1", "2", "3"}), labelledQuestion('B', {"1", "2", "3"}),
                labelledQuestion('A', {"1", "8 years", "3"}),
                labelledQuestion('C', {"1", "1,80", "3"}),
                labelledQuestion('A', {"1", "1800,000", "3"})}),
          file({labelledQuestion('C', {"1", "2.", "3"}, "How far?"),
                labelledQuestion('A', {"1", ".5", "3"}, "How far?"),
                labelledQuestion('C', {"1", "-2", "3"}, "How far?"),
                labelledQuestion('A', {"7"}, "How far?")})},
         {}},
        {"the right choice alone repeats a word of its question's text, as it spells it",
         {file({labelledQuestion('A',
                                 {"The medal that BEARS his name", "The gate of his old house",
                                  "The seal of the School"},
                                 "Which of these bears the same motto as his masterpiece?"),
                labelledQuestion(
                    'C',
                    {"Lessary's capital", "Ambria's capital", "Varnholt-born", "Castrel's harbour"},
                    "Where was Quorvane's first workshop, in Varnholt?")})},
         {{0, 4, "question 1: the right choice A) alone repeats \"BEARS\" of the question's text"},
          {0, 14,
           "question 2: the right choice C) alone repeats \"Varnholt\" of the question's text"}}},
        {"a word another choice repeats too, a short or common word, a longer word, or a word "
         "of another question repeats nothing",
         {file({labelledQuestion('A', {"His first book", "His first ship"},
                                 "What came first, his wedding or his ship?"),
                labelledQuestion(
                    'B',
                    {"The hill over the harbour", "The sky above the bay", "A boat in the harbour"},
                    "From which sky did he watch?"),
                labelledQuestion('B', {"Across the old stone bridge", "From the quay with them"},
                                 "From where did he come with them?"),
                labelledQuestion('A', {"The bears", "The anchor"}, "What bear did it show?"),
                labelledQuestion('C', {"The gate house", "The old lighthouse", "The wedding hall"},
                                 "Where did it stand?")})},
         {}},
        {"the same text in another file, told apart by case and blanks only",
         {file({typedQuestion({"In what year was", "Quorvane born?"})}),
          file({typedQuestion({"Who?"}), typedQuestion({"  in WHAT year  was\tQuorvane born? "})})},
         {{1, 7, "question 2 has the same text as question 1 of file1 (file1:2)"}}},
        {"a text that holds another file's whole",
         {file({typedQuestion({"Where was he born?", "Type the town."})}),
          file({choiceQuestion('A', 0, "Where was he born?")})},
         {{0, 2, "the text of question 1 holds that of question 1 of file2 (file2:2) whole"}}},
        {"a text that holds another's only in part of a word",
         {file({typedQuestion({"Who was born?"})}), file({typedQuestion({"Who was borne?"})})},
         {}},
        {"the same text twice in one file", {file({choiceQuestion('A'), choiceQuestion('B')})}, {}},
        {"the same text in three files, each later one naming the first",
         {file({typedQuestion({"Why?"})}), file({typedQuestion({"Why?"})}),
          file({typedQuestion({"Why?"})})},
         {{1, 2, "question 1 of file1 (file1:2)"}, {2, 2, "question 1 of file1 (file1:2)"}}},
        {"a typed answer named in the text of another question of the file",
         {file({typedQuestion({"Who was his schoolmaster?", "Type the surname."}, "Dree"),
                typedQuestion({"What did Anselm dree teach him?"}, "Latin")})},
         {{0, 8, "question 2 names \"Dree\", the right answer of question 1 of file1 (file1:6)"}}},
        {"a right choice named in a choice of another file's question, in another case; only "
         "whole answers are looked for",
         {file({{"AA", "Where was he born?", "QQ", "A) Varnholt", "B) Brennick", "CC", "B"}}),
          file({{"AA", "Where did he retire?", "QQ", "A) BRENNICK harbour", "B) Castrel harbour",
                 "CC", "A"}})},
         {{1, 4,
           "question 1 names \"Brennick\", the right answer of question 1 of file1 (file1:5)"}}},
        {"of two choices labelled alike, the first is the right one",
         {file({{"AA", "Where was he born?", "QQ", "A) Brennick", "A) Varnholt", "CC", "A"},
                typedQuestion({"What did Brennick trade in?"}, "Salt")})},
         {{0, 9,
           "question 2 names \"Brennick\", the right answer of question 1 of file1 (file1:4)"}}},
        {"an answer across two text lines, at the line where it begins",
         {file({typedQuestion({"What did his masterpiece show?"}, "The hours of high water"),
                typedQuestion({"Where did the clock show the hours", "of high water?"},
                              "Brennick")})},
         {{0, 7, "question 2 names \"The hours of high water\""}}},
        {"blanks, tabs and the shape of a word around an answer",
         {file({typedQuestion({"Who engraved the charts?"}, "Mathis  Orlo"),
                typedQuestion({"What did\tMathis Orlo's copy hold?"}, "A third")})},
         {{0, 7, "question 2 names \"Mathis  Orlo\", the right answer of question 1"}}},
        {"an answer only inside a longer word is not named",
         {file({typedQuestion({"Who was his friend?"}, "Orlo"),
                typedQuestion({"Who was Orlov?", "What of Orlos or Borlo?"}, "1712"),
                typedQuestion({"What happened in 17120 or x1712?"}, "Nothing")})},
         {}},
        {"an answer of two characters is looked for",
         {file({typedQuestion({"Which country did he leave?"}, "UK"),
                typedQuestion({"Where in the UK did he settle?"}, "Kent")})},
         {{0, 7, "question 2 names \"UK\", the right answer of question 1 of file1 (file1:5)"}}},
        {"an answer of one character is not looked for",
         {file({typedQuestion({"How many children?"}, "3"),
                typedQuestion({"What did he see on 3 June?"}, "Venus"),
                {"AA", "Which letter?", "QQ", "A) x", "B) y", "CC", "A"},
                typedQuestion({"Was it x or y?"}, "Neither")})},
         {}},
        {"one answer right in three questions of a file",
         {file({typedQuestion({"Born?"}, "1756"), typedQuestion({"Crowned?"}, "1756"),
                typedQuestion({"When?"}), typedQuestion({"Died?"}, "1756")})},
         {{0, 0, "\"1756\" is the right answer of 3 questions (1, 2 and 4)"}}},
        {"twice in a file, or three times across files, is no repeated answer",
         {file({typedQuestion({"Born?"}, "1756"), typedQuestion({"Crowned?"}, "1756")}),
          file({typedQuestion({"Died?"}, "1756")})},
         {}},
    };
    for (const HintCase& c : cases) {
        // All cases fail at the same lines below, so the name is what tells them apart in the
        // output.
        SCOPED_TRACE(c.name);
        const auto hints = questionHints(checked(c.files));
        // There is one list per file, empty where nothing is found. Without this the index of a
        // list would not tell which file its hints belong to.
        ASSERT_EQ(hints.size(), c.files.size());
        // The lists are joined into one, so that a hint given to the wrong file shows up as a
        // difference in `file` rather than as two wrong counts.
        std::vector<ExpectedHint> found;
        std::string described;
        for (std::size_t f = 0; f < hints.size(); ++f) {
            for (const QuestionHint& hint : hints[f]) {
                found.push_back({f, hint.line, hint.message});
                // Collects every hint as readable text with the file counted from 1, as in the
                // messages. It is printed when the counts differ, since then no single hint can be
                // compared.
                described += "\n  file" + std::to_string(f + 1) + ":" + std::to_string(hint.line) +
                             ": " + hint.message;
            }
        }
        // Fatal, because the loop below uses one index for both lists and would read past the end
        // of the shorter one. It also leaves the test, so the cases after a failing one are not
        // run.
        ASSERT_EQ(found.size(), c.hints.size()) << "hints:" << described;
        for (std::size_t i = 0; i < found.size(); ++i) {
            SCOPED_TRACE("hint " + std::to_string(i + 1));
            EXPECT_EQ(found[i].file, c.hints[i].file);
            EXPECT_EQ(found[i].line, c.hints[i].line);
            // A part of the message is enough: cases that aim at a number or a rank quote just
            // that piece, and rewording the rest leaves them passing. The full message is printed
            // on failure.
            EXPECT_NE(found[i].says.find(c.hints[i].says), std::string::npos) << found[i].says;
        }
    }
}

// Only whole questions are looked at: the text of a question whose markers are
// out of order is nobody's text.
TEST(QuestionHintsTest, LookOnlyAtWholeQuestions) {
    // CC comes with no QQ before it, so this is not a whole question, though its text is the same
    // as that of the next file's question.
    const Lines broken{"AA", "Why?", "CC", "x", "AA"};
    const auto hints = questionHints(checked({broken, file({typedQuestion({"Why?"})})}));
    EXPECT_TRUE(hints[0].empty());
    // This is the list that would hold a hint: with a whole question in the first file, the second
    // file's "Why?" would be said to have the same text as question 1 of file1.
    EXPECT_TRUE(hints[1].empty());
}

TEST(QuestionHintsTest, ComparedTextJoinsLinesAndFoldsCaseAndBlanks) {
    // The two text lines and the empty one between them hold each kind of blank to be folded:
    // leading, trailing, doubled and a tab. The empty line must add neither a second blank nor an
    // end to the text, and the comma and question mark stay.
    const Lines lines = file({typedQuestion({"  What\tis", "", "it,  then? "})});
    const QuestionCheck check = checkQuestionLines(lines);
    // Fatal, as the next line takes the first whole question and there must be one.
    ASSERT_EQ(check.wholeQuestions.size(), 1u);
    EXPECT_EQ(comparedText(lines, check.wholeQuestions[0]), "WHAT IS IT, THEN?");
}

}  // namespace
}  // namespace quorvane
