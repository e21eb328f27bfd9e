// quorvane-check FILE...: reports, for each question file, its content total,
// its question count and every place where it breaks the question file format,
// does not fit the screen or has an answer that cannot be given, then the hints
// for its author. Exit status 1 if any file has a problem or cannot be read, 2
// for a wrong command line; hints do not count. With --show N it draws one
// question; with --play it plays a file without problems on the terminal,
// through the program's own entry (app's runDraftMain).
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Program.hpp"
#include "check/QuestionCheck.hpp"
#include "check/QuestionHints.hpp"
#include "check/QuestionPreview.hpp"
#include "quiz/QuestionFile.hpp"
#include "system/InputFile.hpp"
#include "system/ProgramEnd.hpp"

namespace {

constexpr std::string_view kProgram = "quorvane-check";

constexpr std::string_view kSynopsis =
    "Usage: quorvane-check FILE...\n"
    "       quorvane-check --show N FILE...\n"
    "       quorvane-check --play FILE\n";

constexpr std::string_view kHelp =
    "Checks question files of the quorvane quiz before they are shipped.\n"
    "\n"
    "For each FILE it prints the content total (the characters of all lines, line\n"
    "ends not counted) and whether the quiz accepts it, the number of questions,\n"
    "and each problem as FILE:LINE: message: a break of the question file format\n"
    "(the quiz rejects the file), a question that does not fit the screen, or an\n"
    "answer that cannot be typed as it stands or names no choice.\n"
    "\n"
    "Then come hints, as FILE: hint: or FILE:LINE: hint: message, which an editor\n"
    "would point out but which leave the exit status alone: one letter is the\n"
    "answer in more than 40 % of a file's choice questions; the right choice is\n"
    "the uniquely longest in more than a quarter of them (each named); the right\n"
    "choice is a quarter longer than every other choice of its question, or\n"
    "more; it alone repeats a word of four letters or more of its question's\n"
    "text; among the choice questions of all the FILEs whose choices are all\n"
    "numbers (three or more), the right choice has one rank (smallest, second\n"
    "smallest, ..., largest) in more than half, is never the smallest or the\n"
    "largest, or has one letter in more than half; a question's text is, or\n"
    "holds whole, that of a question in another FILE; a question's right answer\n"
    "stands whole in another question of any FILE (both named); one answer is\n"
    "right in three or more questions of a file.\n"
    "quorvane-check(1) says exactly what counts.\n"
    "\n"
    "The quiz accepts only the content totals of its shipped question files, and\n"
    "so does this check. A draft has a total of its own: it is reported as not\n"
    "accepted, which is no problem, and the draft is played with --play. (In the\n"
    "source tree, make build counts the totals of data/quest1, quest2 and quest3\n"
    "again, so that a changed shipped file is accepted by the quiz built then.)\n"
    "\n"
    "With --show N it prints, in place of the report, question N of each FILE (N\n"
    "counts the questions in the file from 1) as the learner sees it: the 80 x 25\n"
    "screen with its text, choices and prompt, drawn by the quiz's own code, then\n"
    "the rows that a right answer, a wrong one and a second wrong one change (the\n"
    "verdict and the right answer land lower for later questions), with \"^\" under\n"
    "any text they write over.\n"
    "\n"
    "With --play it plays FILE, if the check finds no problem in it, as a test in\n"
    "the quiz's own screens, keys and tunes, without the menu and whatever its\n"
    "content total: the questions in a random order, rounds until each has been\n"
    "answered right, the score. Row 25 (on a terminal of 24 rows, the lowest blank\n"
    "row) says that it is a preview. It ends after the key at the score, or with\n"
    "Ctrl-C. A file with problems is not played: the report says why.\n"
    "\n"
    "Options:\n"
    "      --show N   show question N of each FILE as the learner sees it\n"
    "      --play     play FILE as the learner takes it\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n"
    "\n"
    "Exit status: 0 if every file was read and has no problem (with --show: every\n"
    "question was shown whole), 1 if a file has a problem or cannot be read (or\n"
    "has no such question, or it does not fit the screen), 2 for a wrong command\n"
    "line. With --play: 0 after the key at the score, 130 after Ctrl-C, 1 for a\n"
    "file with a problem or one that cannot be read.\n";

// Reads the whole file as the quiz does; returns the quiz's message for a file
// that cannot be opened or read, or an empty one.
std::string readFile(const std::string& name, std::string& bytes) {
    // An empty result means success to main, so each early return gives a message. `bytes` may
    // then hold part of the file, which main does not use.
    try {
        quorvane::InputFile file(name);
        for (int byte = file.next(); byte >= 0; byte = file.next()) {
            // Tested before the byte is added: a file of exactly kMaxFileBytes is read whole, and
            // only one byte more ends the reading. This also bounds the memory that a huge or
            // endless input can take.
            if (static_cast<long>(bytes.size()) == quorvane::kMaxFileBytes) {
                return "longer than " + std::to_string(quorvane::kMaxFileBytes) +
                       " bytes: the quiz rejects it as altered";
            }
            bytes.push_back(static_cast<char>(byte));
        }
        // Closed inside the try block, so a Failure thrown here would be reported like one from
        // reading.
        file.close();
        return {};
    } catch (const quorvane::Failure& failure) {
        return failure.what();
    }
}

// The file's name as one word of a command to copy into the shell: quoted
// where it holds more than letters, digits and the marks of paths, and never
// taken for an option.
std::string shellWord(const std::string& name) {
    constexpr std::string_view kPlain =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./+-:@%,=";
    const bool plain = !name.empty() && name.find_first_not_of(kPlain) == std::string::npos;
    std::string word;
    if (plain) {
        word = name;
    } else {
        word.push_back('\'');
        for (const char c : name) {
            if (c == '\'') {
                word += "'\\''";
            } else {
                word.push_back(c);
            }
        }
        word.push_back('\'');
    }
    return !name.empty() && name.front() == '-' ? "-- " + word : word;
}

quorvane::CheckedFile checkedFile(const std::string& name, std::string_view bytes) {
    quorvane::CheckedFile file{name, quorvane::readLines(bytes), {}};
    file.check = quorvane::checkQuestionLines(file.lines);
    return file;
}

// Prints the report of one file; returns whether it has no problem.
bool report(const quorvane::CheckedFile& file, const std::vector<quorvane::QuestionHint>& hints) {
    const std::string& name = file.name;
    const quorvane::QuestionCheck& check = file.check;
    std::cout << name << ": content total " << check.contentTotal;
    if (check.totalAccepted) {
        std::cout << ", one of the accepted totals\n";
    } else {
        std::cout << ", not an accepted total: the quiz rejects this file as altered.\n";
        // --play refuses a file with problems: no advice to try it.
        if (check.problems.empty()) {
            std::cout << "  The quiz takes only the tests it was shipped with; play a draft with\n"
                         "  quorvane-check --play "
                      << shellWord(name) << '\n';
        }
    }
    std::cout << name << ": " << quorvane::counted(check.questionCount, "question", "questions")
              << '\n';
    for (const quorvane::QuestionProblem& problem : check.problems) {
        std::cout << name << ':' << problem.line << ": " << problem.message << '\n';
    }
    if (check.problems.empty()) {
        std::cout << name << ": no problems\n";
    } else {
        std::cout << name << ": "
                  << quorvane::counted(static_cast<int>(check.problems.size()), "problem",
                                       "problems");
        if (check.breaksFormat()) std::cout << "; the quiz rejects this file";
        std::cout << '\n';
    }
    for (const quorvane::QuestionHint& hint : hints) {
        std::cout << name;
        if (hint.line > 0) std::cout << ':' << hint.line;
        std::cout << ": hint: " << hint.message << '\n';
    }
    std::cout << name << ": "
              << (hints.empty()
                      ? "no hints"
                      : quorvane::counted(static_cast<int>(hints.size()), "hint", "hints"))
              << '\n';
    return check.problems.empty();
}

// The command line: the files, and the question to show, if any.
struct CommandLine {
    std::vector<std::string> files;
    int show = 0;  // 0: check and report
    bool play = false;
};

// Returns the exit status so that parse can report and end in one statement.
int usageError(const std::string& message) {
    std::cerr << kProgram << ": " << message << '\n'
              << "Try '" << kProgram << " --help' for more information.\n";
    return 2;
}

// A question number: digits only, 1 or more; 0 for anything else.
int questionNumber(const std::string& text) {
    // Six digits at most keep the value at 999999 or less, so std::stoi cannot go out of range.
    // "007" gives 7, while "000" gives 0 and is refused like a text that is no number.
    if (text.empty() || text.size() > 6 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    return std::stoi(text);
}

// Reads the command line into `line`; returns the exit status when the program
// ends here (help, version, a wrong command line).
std::optional<int> parse(int argc, char** argv, CommandLine& line) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
            line.files.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-h" || argument == "--help") {
            std::cout << kSynopsis << kHelp;
            return 0;
        } else if (argument == "--version") {
            std::cout << kProgram << ' ' << QUORVANE_VERSION << '\n';
            return 0;
        } else if (argument == "--show" || argument.rfind("--show=", 0) == 0) {
            std::string number;
            if (argument != "--show") {
                number = argument.substr(7);
            } else if (i + 1 < argc) {
                number = argv[++i];
            } else {
                return usageError("--show needs a question number");
            }
            line.show = questionNumber(number);
            if (line.show == 0) {
                return usageError("--show needs a question number (1, 2, ...), not '" + number +
                                  "'");
            }
        } else if (argument == "--play") {
            line.play = true;
        } else {
            return usageError("unknown option " + argument);
        }
    }
    if (line.play && line.show != 0) return usageError("--play and --show cannot go together");
    if (line.play && line.files.size() > 1) return usageError("--play plays one FILE");
    if (line.files.empty()) {
        std::cerr << kSynopsis << "Try '" << kProgram << " --help' for more information.\n";
        return 2;
    }
    return std::nullopt;
}

// Shows question `number` of the file; returns whether it was shown whole.
bool show(const quorvane::CheckedFile& file, int number) {
    const auto refuse = [&](const std::string& why) {
        // Flushed first, so that the message on the error stream comes after the text already
        // printed for earlier files.
        std::cout.flush();
        std::cerr << kProgram << ": " << file.name << ": " << why << '\n';
        return false;
    };
    // previewQuestion needs lines that the quiz takes as questions, so both this test and the one
    // of the number have to come before it.
    if (file.check.breaksFormat()) {
        return refuse("the quiz rejects this file, so no question of it can be shown; " +
                      std::string(kProgram) + " " + file.name + " says where");
    }
    // parse has already made sure that the number is 1 or more. It is checked against each file on
    // its own: question 13 is refused for a file of 12 but shown for a longer one.
    if (number > file.check.questionCount) {
        return refuse("no question " + std::to_string(number) + ": the file has " +
                      quorvane::counted(file.check.questionCount, "question", "questions"));
    }
    const quorvane::QuestionPreview preview = quorvane::previewQuestion(file.lines, number);
    std::cout << quorvane::previewText(preview, file.name);
    // When the quiz stops on the question, the screen as far as it was drawn is still printed, but
    // the file counts as failed.
    return preview.failure.empty();
}

// Plays the file in the quiz's own code when the check finds no problem in
// it; else reports it. Returns the exit status: the quiz's after playing.
int play(const std::string& name) {
    std::string bytes;
    if (const std::string error = readFile(name, bytes); !error.empty()) {
        std::cerr << kProgram << ": " << name << ": " << error << '\n';
        return 1;
    }
    const std::vector<quorvane::CheckedFile> checked{checkedFile(name, bytes)};
    if (!checked[0].check.problems.empty()) {
        report(checked[0], quorvane::questionHints(checked)[0]);
        std::cout.flush();
        std::cerr << kProgram << ": " << name << ": not played: mend its problems first\n";
        return 1;
    }
    return quorvane::runDraftMain(name, checked[0].check.totalAccepted
                                            ? quorvane::DraftTotal::shipped
                                            : quorvane::DraftTotal::own);
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line;
    if (const std::optional<int> status = parse(argc, argv, line)) return *status;
    if (line.play) return play(line.files[0]);

    // Every file is read and checked before any is reported: the hints compare
    // the files with each other.
    std::vector<std::string> readErrors;
    std::vector<quorvane::CheckedFile> checked;
    for (const std::string& name : line.files) {
        std::string bytes;
        readErrors.push_back(readFile(name, bytes));
        if (!readErrors.back().empty()) continue;
        checked.push_back(checkedFile(name, bytes));
    }
    const auto hints = line.show == 0 ? quorvane::questionHints(checked)
                                      : std::vector<std::vector<quorvane::QuestionHint>>{};

    bool allGood = true;
    std::size_t next = 0;
    for (std::size_t i = 0; i < line.files.size(); ++i) {
        if (!readErrors[i].empty()) {
            std::cout.flush();
            std::cerr << kProgram << ": " << line.files[i] << ": " << readErrors[i] << '\n';
            allGood = false;
            continue;
        }
        const quorvane::CheckedFile& file = checked[next];
        const bool good = line.show == 0 ? report(file, hints[next]) : show(file, line.show);
        allGood = good && allGood;
        ++next;
    }
    return allGood ? 0 : 1;
}
