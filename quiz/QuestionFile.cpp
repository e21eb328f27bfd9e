#include "quiz/QuestionFile.hpp"

#include "system/InputFile.hpp"

namespace quorvane {

namespace {

// Records each marker line in the next slot of its kind, as long as the tables
// have room; returns false for a file with more markers than questions fit.
bool recordMarkers(TestRun& run, int& qCount, int& cCount) {
    run.aMarkerCount = 0;
    qCount = 0;
    cCount = 0;
    for (int i = 1; i <= run.lineCount; ++i) {
        switch (markerOf(run.line(i))) {
            case Marker::question:
                // One AA more than there are questions: the closing one.
                if (run.aMarkerCount == kMaxQuestions + 1) return false;
                ++run.aMarkerCount;
                if (run.aMarkerCount <= kMaxQuestions)
                    run.question(run.aMarkerCount).aMarkerLine = i;
                run.closingMarkerLine = i;
                break;
            case Marker::choices:
                if (qCount == kMaxQuestions) return false;
                run.question(++qCount).qMarkerLine = i;
                break;
            case Marker::answer:
                if (cCount == kMaxQuestions) return false;
                run.question(++cCount).cMarkerLine = i;
                break;
            case Marker::none:
                break;
        }
    }
    return true;
}

// Whether the recorded markers make whole questions in order (text, choices, a
// single answer line each) that fit the round's tables.
bool formsQuestions(TestRun& run, int qCount, int cCount) {
    const int n = run.questionCount;
    if (n < 1 || qCount != n || cCount != n) return false;
    int textTotal = 0;
    int choiceTotal = 0;
    for (int k = 1; k <= n; ++k) {
        QuestionRecord& record = run.question(k);
        const int nextAMarker = k < n ? run.question(k + 1).aMarkerLine : run.closingMarkerLine;
        record.textCount = record.qMarkerLine - record.aMarkerLine - 1;
        record.choiceCount = record.cMarkerLine - record.qMarkerLine - 1;
        record.answerCount = nextAMarker - record.cMarkerLine - 1;
        if (record.textCount < 0 || record.choiceCount < 0 || record.answerCount != 1) return false;
        textTotal += record.textCount;
        choiceTotal += record.choiceCount;
    }
    // n answer lines, one per question, always fit the answer table.
    return textTotal <= kMaxTextLines && choiceTotal <= kMaxChoiceLines;
}

}  // namespace

Marker markerOf(std::string_view line) {
    if (line.size() < 2) return Marker::none;
    const std::string_view pair = line.substr(0, 2);
    if (pair == "AA" || pair == "aa") return Marker::question;
    if (pair == "QQ" || pair == "qq") return Marker::choices;
    if (pair == "CC" || pair == "cc") return Marker::answer;
    return Marker::none;
}

bool isPlaceholder(std::string_view choice) {
    return choice == "XXX" || choice == "xxx";
}

FileVerdict loadQuestionFile(TestRun& run, std::string_view fileName) {
    run.fileName = fileName;

    InputFile file(run.fileName);
    LineReader reader(run, kLargestAcceptedTotal);
    long bytesRead = 0;
    while (reader.take(file.next())) {
        if (++bytesRead > kMaxFileBytes) break;
    }
    file.close();

    if (reader.beyondLimits() || bytesRead > kMaxFileBytes || !isAcceptedTotal(run.contentTotal)) {
        return FileVerdict::rejected;
    }
    return FileVerdict::accepted;
}

FileVerdict indexQuestions(TestRun& run) {
    int qCount = 0;
    int cCount = 0;
    const bool fits = recordMarkers(run, qCount, cCount);
    run.questionCount = run.aMarkerCount - 1;
    if (!fits || !formsQuestions(run, qCount, cCount)) return FileVerdict::rejected;

    run.remainingCount = run.questionCount;
    for (int k = 1; k <= run.questionCount; ++k) run.question(k).pending = true;
    return FileVerdict::accepted;
}

}  // namespace quorvane
