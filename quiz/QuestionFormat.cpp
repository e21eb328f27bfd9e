/*
 * Recognises the marker lines of a question file and reports its structure to a FormatReader while
 * walking the lines once. Walk keeps the current place and the marker positions of the current
 * question; each marker either moves it on or is told as a break, after which it carries on
 * reading. A question is told whole only at the AA line that follows its answer, so a reader hears
 * about the last one only if the file is closed properly. The line numbers it passes on count from
 * 1.
 */
#include "quiz/QuestionFormat.hpp"

#include <algorithm>

#include "quiz/TestRun.hpp"

namespace quorvane {

// Only the first two characters decide, and both must have the same case. A text line such as
// "aardvark" is therefore a marker, while "Aa" is not.
Marker markerOf(std::string_view line) {
    if (line.size() < 2) return Marker::none;
    const std::string_view pair = line.substr(0, 2);
    if (pair == "AA" || pair == "aa") return Marker::question;
    if (pair == "QQ" || pair == "qq") return Marker::choices;
    if (pair == "CC" || pair == "cc") return Marker::answer;
    return Marker::none;
}

// The whole line must match: "XXX " with a trailing blank or "Xxx" is an ordinary choice.
bool isPlaceholder(std::string_view choice) {
    return choice == "XXX" || choice == "xxx";
}

// Empty defaults let a reader override just the events it needs; the Indexer that builds the
// question records uses only the last two.
void FormatReader::textLines(int, int) {}
void FormatReader::choiceLines(int, int) {}
void FormatReader::wholeQuestion(const WholeQuestion&) {}
void FormatReader::formatBreak(const FormatBreakAt&) {}

namespace {

class Walk {
  public:
    Walk(std::span<const std::string> lines, FormatReader& reader)
        : lines_(lines), reader_(reader) {}

    void run();

  private:
    enum class Place { beforeFirstQuestion, text, choices, answer };

    int lineCount() const { return static_cast<int>(lines_.size()); }
    // Adds the current question's number and AA line to the break, so it has to be called before
    // onQuestionMarker moves on to the next question.
    void tell(FormatBreak kind, int line) { reader_.formatBreak({kind, line, question_, aLine_}); }
    void breakFormat(FormatBreak kind, int line) {
        tell(kind, line);
        broken_ = true;
    }

    void onQuestionMarker(int i);
    void onChoicesMarker(int i);
    void onAnswerMarker(int i);
    void atEnd();
    void textLines(int from, int to);
    void choiceLines(int from, int to);
    // Counts `count` lines from `from` into a table of the quiz that holds
    // `capacity`; the line that does not fit breaks the format.
    void fill(int& total, int capacity, int from, int count, FormatBreak full);

    // A view only: the lines must stay alive and unchanged during the walk.
    std::span<const std::string> lines_;
    FormatReader& reader_;
    Place place_ = Place::beforeFirstQuestion;
    int question_ = 0;  // the number of the question being read, from its AA line
    int aLine_ = 0;
    int qLine_ = 0;
    int cLine_ = 0;
    bool broken_ = false;  // this question breaks the format: it is not told whole
    int aLineCount_ = 0;
    // Stays 0 until that line is met; it is kept because the break is told only at the end of the
    // walk.
    int firstAlineBeyondTables_ = 0;  // the AA line of question kMaxQuestions + 1
    int textTotal_ = 0;
    int choiceTotal_ = 0;
};

void Walk::run() {
    for (int i = 1; i <= lineCount(); ++i) {
        switch (markerOf(lines_[static_cast<std::size_t>(i - 1)])) {
            case Marker::question:
                onQuestionMarker(i);
                break;
            case Marker::choices:
                onChoicesMarker(i);
                break;
            case Marker::answer:
                onAnswerMarker(i);
                break;
            case Marker::none:
                break;
        }
    }
    atEnd();
}

void Walk::onQuestionMarker(int i) {
    // The equality holds once, so later AA lines do not overwrite the position.
    if (++aLineCount_ == kMaxQuestions + 1) firstAlineBeyondTables_ = i;
    switch (place_) {
        case Place::beforeFirstQuestion:
            break;
        case Place::text:
            breakFormat(FormatBreak::questionBeforeChoices, i);
            break;
        case Place::choices:
            breakFormat(FormatBreak::questionBeforeAnswer, i);
            break;
        case Place::answer: {
            const int answerLines = i - cLine_ - 1;
            if (answerLines == 0) {
                breakFormat(FormatBreak::noAnswerLine, i);
            } else if (answerLines > 1) {
                breakFormat(FormatBreak::secondAnswerLine, cLine_ + 2);
            } else if (!broken_) {
                // Told for a question number beyond kMaxQuestions as well, since tooManyQuestions
                // follows only at the end; a reader with a fixed table has to check the number
                // itself.
                reader_.wholeQuestion({question_, aLine_, qLine_, cLine_});
            }
            break;
        }
    }
    // Done for the closing AA line too, which opens a question that has no content. Clearing
    // broken_ gives the new question a fresh start.
    ++question_;
    aLine_ = i;
    qLine_ = 0;
    cLine_ = 0;
    broken_ = false;
    place_ = Place::text;
}

void Walk::onChoicesMarker(int i) {
    switch (place_) {
        case Place::beforeFirstQuestion:
            breakFormat(FormatBreak::choicesBeforeFirstQuestion, i);
            break;
        case Place::text:
            textLines(aLine_ + 1, i - 1);
            qLine_ = i;
            place_ = Place::choices;
            break;
        case Place::choices:
            breakFormat(FormatBreak::secondChoicesMarker, i);
            break;
        case Place::answer:
            // question_ and aLine_ still belong to the earlier question, and the break is told
            // with them.
            breakFormat(FormatBreak::choicesAfterAnswer, i);
            // Read on as the choices of a question whose AA line is missing.
            qLine_ = i;
            place_ = Place::choices;
            break;
    }
}

void Walk::onAnswerMarker(int i) {
    switch (place_) {
        case Place::beforeFirstQuestion:
            breakFormat(FormatBreak::answerBeforeFirstQuestion, i);
            break;
        case Place::text:
            breakFormat(FormatBreak::answerBeforeChoices, i);
            // The place changes despite the break, so the missing QQ line does not cause a second
            // break at the next AA line.
            cLine_ = i;
            place_ = Place::answer;
            break;
        case Place::choices:
            choiceLines(qLine_ + 1, i - 1);
            cLine_ = i;
            place_ = Place::answer;
            break;
        case Place::answer:
            breakFormat(FormatBreak::secondAnswerMarker, i);
            cLine_ = i;
            break;
    }
}

void Walk::atEnd() {
    // A question already told as broken is not told again for how it ends.
    const Place place = broken_ ? Place::text : place_;
    switch (place) {
        case Place::beforeFirstQuestion:
            tell(lineCount() == 0 ? FormatBreak::emptyFile : FormatBreak::noQuestionMarker, 1);
            break;
        case Place::text:
            // The AA line that closes the file; what follows it is never shown.
            if (question_ == 1) tell(FormatBreak::onlyQuestionMarker, aLine_);
            break;
        case Place::choices:
            tell(FormatBreak::endsInChoices, lineCount());
            break;
        case Place::answer:
            if (cLine_ == lineCount()) {
                tell(FormatBreak::endsAtAnswerMarker, cLine_);
            } else {
                tell(FormatBreak::noClosingMarker, cLine_ + 1);
            }
            break;
    }
    if (aLineCount_ > kMaxQuestions + 1) {
        // Goes to the reader directly because tell() would name the last question read instead of
        // the first one beyond the tables.
        reader_.formatBreak({FormatBreak::tooManyQuestions, firstAlineBeyondTables_,
                             kMaxQuestions + 1, firstAlineBeyondTables_});
    }
    if (lineCount() > kMaxLines) tell(FormatBreak::tooManyLines, kMaxLines + 1);
}

void Walk::textLines(int from, int to) {
    reader_.textLines(from, to);
    fill(textTotal_, kMaxTextLines, from, to - from + 1, FormatBreak::tooManyTextLines);
}

void Walk::choiceLines(int from, int to) {
    reader_.choiceLines(from, to);
    fill(choiceTotal_, kMaxChoiceLines, from, to - from + 1, FormatBreak::tooManyChoiceLines);
}

void Walk::fill(int& total, int capacity, int from, int count, FormatBreak full) {
    count = std::max(0, count);
    if (total <= capacity && total + count > capacity) {
        breakFormat(full, from + capacity - total);
    }
    total += count;
}

}  // namespace

// The walk is finished when this returns, with all calls made on the reader by then. Breaks may
// arrive out of line order, so a reader that wants them sorted has to do it itself.
void walkQuestionFormat(std::span<const std::string> lines, FormatReader& reader) {
    Walk(lines, reader).run();
}

}  // namespace quorvane
