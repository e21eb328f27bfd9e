// The question file format, read once: which lines are markers, and one walk
// over a file's lines in order that tells each question's text and choices,
// each whole question and each place where the file leaves the format, with
// its line. The quiz indexes a file by it (indexQuestions); the checker reports
// from it.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quorvane {

enum class Marker { none, question, choices, answer };

// Which marker a line is: "AA"/"aa" opens a question, "QQ"/"qq" opens its
// choices, "CC"/"cc" its answer; the rest of the line does not matter.
Marker markerOf(std::string_view line);

// A choice line that takes a row but is not shown.
bool isPlaceholder(std::string_view choice);

// A question whose markers are in order, with its one answer line. Line
// numbers count from 1.
struct WholeQuestion {
    int number = 0;  // from 1, in file order
    int aMarkerLine = 0;
    int qMarkerLine = 0;
    int cMarkerLine = 0;

    int textCount() const { return qMarkerLine - aMarkerLine - 1; }
    int choiceCount() const { return cMarkerLine - qMarkerLine - 1; }
    int answerLine() const { return cMarkerLine + 1; }
};

// The ways a file leaves the format. The quiz rejects a file with any of them.
enum class FormatBreak {
    choicesBeforeFirstQuestion,  // a QQ line before the first AA line
    answerBeforeFirstQuestion,   // a CC line before the first AA line
    questionBeforeChoices,       // an AA line while a question's text is read: no QQ line
    answerBeforeChoices,         // a CC line while a question's text is read: no QQ line
    questionBeforeAnswer,        // an AA line while a question's choices are read: no CC line
    secondChoicesMarker,         // a QQ line among a question's choices
    choicesAfterAnswer,          // a QQ line after a CC line: the next AA line is missing
    secondAnswerMarker,          // a CC line after a CC line
    noAnswerLine,                // an AA line right after a CC line
    secondAnswerLine,            // a second line between a CC line and the next AA line
    emptyFile,                   // no line at all
    noQuestionMarker,            // no AA line at all
    onlyQuestionMarker,          // one AA line, so no question
    endsInChoices,               // the file ends in a question's choices
    endsAtAnswerMarker,          // the file ends at a question's CC line
    noClosingMarker,             // no AA line after the last answer
    tooManyQuestions,            // the AA line of question 91
    tooManyLines,                // line 701
    tooManyTextLines,            // the 301st text line of the file
    tooManyChoiceLines,          // the 301st choice line of the file
};

// Where a break is seen: its line, and the question being read there (its
// number from 1, counting AA lines, and its AA line; 0 before the first).
struct FormatBreakAt {
    FormatBreak kind;
    int line = 0;
    int question = 0;
    int questionLine = 0;
};

// What the walk tells, in line order. Every call has a default that ignores it.
class FormatReader {
  public:
    virtual ~FormatReader() = default;
    // The text lines, `from` to `to` (none when to < from), of the question
    // whose QQ line has just come.
    virtual void textLines(int from, int to);
    // Its choice lines, when its CC line has come.
    virtual void choiceLines(int from, int to);
    // A question read whole, once the AA line after its single answer line has
    // come; never one that breaks the format.
    virtual void wholeQuestion(const WholeQuestion& question);
    virtual void formatBreak(const FormatBreakAt& at);
};

// Walks the marker lines in file order, as a question is written: AA, its text,
// QQ, its choices, CC, one answer line, and the next AA. A file is in the format
// exactly when its markers run AA QQ CC ... AA QQ CC AA with one line between
// each CC and the next AA, within the tables of the quiz; any other order is
// told where it is first seen, and the walk goes on from there.
void walkQuestionFormat(std::span<const std::string> lines, FormatReader& reader);

}  // namespace quorvane
