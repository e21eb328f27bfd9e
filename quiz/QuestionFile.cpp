#include "quiz/QuestionFile.hpp"

#include "system/InputFile.hpp"

namespace quorvane {

namespace {

// The question records of a file, filled from the format's walk; a file that
// leaves the format anywhere is rejected.
class Indexer : public FormatReader {
  public:
    explicit Indexer(TestRun& run) : run_(run) {}

    void wholeQuestion(const WholeQuestion& question) override {
        // Beyond the table the walk tells a break, which rejects the file.
        if (question.number > kMaxQuestions) return;
        QuestionRecord& record = run_.question(question.number);
        record.aMarkerLine = question.aMarkerLine;
        record.qMarkerLine = question.qMarkerLine;
        record.cMarkerLine = question.cMarkerLine;
        record.textCount = question.textCount();
        record.choiceCount = question.choiceCount();
        record.answerCount = 1;
        questionCount_ = question.number;
    }
    void formatBreak(const FormatBreakAt&) override { rejected_ = true; }

    bool rejected() const { return rejected_; }
    int questionCount() const { return questionCount_; }

  private:
    TestRun& run_;
    bool rejected_ = false;
    int questionCount_ = 0;
};

}  // namespace

FileVerdict loadQuestionFile(TestRun& run, std::string_view fileName, ContentTotals totals) {
    run.fileName = fileName;

    const bool shipped = totals == ContentTotals::shipped;
    InputFile file(run.fileName);
    // A draft's total is bounded only by the file's length.
    LineReader reader(run, shipped ? kLargestAcceptedTotal : kMaxFileBytes);
    long bytesRead = 0;
    while (reader.take(file.next())) {
        if (++bytesRead > kMaxFileBytes) break;
    }
    file.close();

    if (reader.beyondLimits() || bytesRead > kMaxFileBytes ||
        (shipped && !isAcceptedTotal(run.contentTotal))) {
        return FileVerdict::rejected;
    }
    return FileVerdict::accepted;
}

FileVerdict indexQuestions(TestRun& run) {
    Indexer indexer(run);
    walkQuestionFormat(std::span(run.lines.data(), static_cast<std::size_t>(run.lineCount)),
                       indexer);
    if (indexer.rejected()) return FileVerdict::rejected;

    // A file in the format: every question whole, then the closing AA line.
    const int n = indexer.questionCount();
    run.questionCount = n;
    run.aMarkerCount = n + 1;
    run.closingMarkerLine = run.question(n).cMarkerLine + 2;
    run.remainingCount = n;
    for (int k = 1; k <= n; ++k) run.question(k).pending = true;
    return FileVerdict::accepted;
}

}  // namespace quorvane
