/*
 * Turns raw fuzz bytes into question files, tunes, key presses and terminal bytes, runs the
 * program's own code on them, and throws CheckFailed as soon as a result breaks a rule. Expected
 * results come from a second route: a direct line read and a format model for files, a plain
 * LineEditor for typed lines, one uncut read for terminal bytes. A question file passes through
 * loading, indexing, two round orders and asking, each stage relying on what the previous one
 * established. The in-memory rig supplies clock, random numbers, display and keys, and its starved
 * handler types more when the program waits with no keys left.
 */
#include "FuzzChecks.hpp"

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/Console.hpp"
#include "console/KeyQueue.hpp"
#include "console/LineEditor.hpp"
#include "console/MemoryDisplay.hpp"
#include "quiz/Asking.hpp"
#include "quiz/QuestionFile.hpp"
#include "quiz/RoundOrder.hpp"
#include "quiz/TestRun.hpp"
#include "sound/MusicSchedule.hpp"
#include "support/FormatModel.hpp"
#include "support/QuizSupport.hpp"
#include "system/ProgramEnd.hpp"
#include "terminal/KeyDecoder.hpp"

namespace quorvane::fuzz {

namespace {

// CheckFailed is a logic_error, while Failure and BreakStop are runtime_errors. The catch clauses
// below therefore let a broken rule pass through to the caller, even one thrown from a starved
// handler in the middle of a call.
void require(bool holds, const std::string& rule) {
    if (!holds) throw CheckFailed(rule);
}

// The in-memory rig of the tests: console, clock, player and generator of a
// whole test.
using InMemory = testing::InMemoryRun;

// ---------------------------------------------------------------------------
// Question files

using Bytes = std::span<const std::uint8_t>;

// The file's lines as the line reader takes them with no limit on the total,
// fed the way the loader feeds it.
std::unique_ptr<TestRun> readDirectly(Bytes bytes, bool& beyondLines) {
    auto run = std::make_unique<TestRun>();
    LineReader reader(*run, LONG_MAX);
    std::size_t next = 0;
    // Past the last byte the reader gets -1, and the conditional keeps the index in bounds even
    // for empty input. The loop ends when take returns false, which may be before all bytes are
    // used.
    while (reader.take(next < bytes.size() ? bytes[next++] : -1)) {
    }
    beyondLines = reader.beyondLimits();
    return run;
}

// Binary mode keeps line ends and control bytes as given. Truncation matters because
// checkQuestionFile writes the padded file over the first one under the same name.
void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    require(static_cast<bool>(file), "the scratch file could be written");
}

// Loads `path` with the real loader; false when the file is rejected.
bool load(TestRun& run, const std::filesystem::path& path) {
    return loadQuestionFile(run, path.string()) == FileVerdict::accepted;
}

void requireSameLines(const TestRun& loaded, const TestRun& direct, int skipped) {
    require(loaded.lineCount == direct.lineCount + skipped, "the loader reads every line");
    for (int i = 1; i <= direct.lineCount; ++i) {
        require(loaded.line(i + skipped) == direct.line(i), "the loader reads the lines unchanged");
    }
}

void requireIndexed(const TestRun& run) {
    const int n = run.questionCount;
    require(n >= 1 && n <= kMaxQuestions, "an accepted file has 1 to 90 questions");
    require(run.remainingCount == n, "every question is pending at the start");
    int texts = 0;
    int choices = 0;
    for (int k = 1; k <= n; ++k) {
        const QuestionRecord& r = run.question(k);
        // The last question has no successor, so the closing marker stands in as the line after
        // its answer.
        const int nextA = k < n ? run.question(k + 1).aMarkerLine : run.closingMarkerLine;
        require(r.aMarkerLine < r.qMarkerLine && r.qMarkerLine < r.cMarkerLine &&
                    r.cMarkerLine + 2 == nextA,
                "a question's markers are in order with one answer line");
        require(r.textCount == r.qMarkerLine - r.aMarkerLine - 1 &&
                    r.choiceCount == r.cMarkerLine - r.qMarkerLine - 1 && r.answerCount == 1,
                "a question's counts follow from its markers");
        require(r.pending && r.misses == 0, "a question starts pending and never missed");
        texts += r.textCount;
        choices += r.choiceCount;
    }
    require(texts <= kMaxTextLines && choices <= kMaxChoiceLines, "the round's tables hold them");
}

void requireRound(TestRun& run) {
    const int n = run.questionCount;
    // Questions are numbered from 1, so the table has one spare entry and index 0 stays unused.
    std::vector<bool> seen(static_cast<std::size_t>(n) + 1, false);
    // Running totals of the lines in earlier slots, used as offsets into the round's tables. If
    // the first slot's question has 2 texts, the second slot's texts start at roundText(3).
    int texts = 0;
    int choices = 0;
    for (int slot = 1; slot <= n; ++slot) {
        const int q = run.orderAt(slot);
        // With n slots, numbers from 1 to n and no repeats, the order must be a complete
        // permutation. The range test comes first because it guards the index into `seen`.
        require(q >= 1 && q <= n && !seen[static_cast<std::size_t>(q)],
                "a round asks every question once");
        seen[static_cast<std::size_t>(q)] = true;
        const QuestionRecord& r = run.question(q);
        for (int j = 1; j <= r.textCount; ++j) {
            require(run.roundText(texts + j) == run.line(r.aMarkerLine + j),
                    "the round's texts are in asking order");
        }
        for (int j = 1; j <= r.choiceCount; ++j) {
            require(run.roundChoice(choices + j) == run.line(r.qMarkerLine + j),
                    "the round's choices are in asking order");
        }
        texts += r.textCount;
        choices += r.choiceCount;
    }
    require(run.textCopyPosition == texts && run.choiceCopyPosition == choices &&
                run.answerCopyPosition == n,
            "the round copies every text, choice and answer once");
}

// Whether asking question `q` must stop with "Illegal function call": a text
// line too long to centre, or a row beyond the screen.
bool asksBeyondTheScreen(TestRun& run, int q) {
    // T is the text count and H the choice count in the row formula below. 10 texts and 4 choices
    // end on row 25 and fit; a fifth choice would need row 26. The limit of 15 texts is tested
    // separately because it holds even without choices.
    const QuestionRecord& r = run.question(q);
    for (int j = 1; j <= r.textCount; ++j) {
        if (run.line(r.aMarkerLine + j).size() > 78) return true;
    }
    // The last choice row is T + 11 + H; without choices there is none.
    return r.textCount > 15 || (r.choiceCount > 0 && r.textCount + 11 + r.choiceCount > 25);
}

// An answer that typed as it is must be judged right: no blank to lose, no
// quote or comma for the value rules, within the line's limit.
bool typesAsItIs(const std::string& answer) {
    // A false result does not mean the answer would be judged wrong, just that askEverySlot makes
    // no claim about it. Bytes of 128 and above fail whether char is signed or not: they are
    // either negative or not below 127.
    return !answer.empty() && answer.size() <= LineEditor::kMaxLength &&
           std::all_of(answer.begin(), answer.end(),
                       [](char c) { return c > ' ' && c < 127 && c != '"' && c != ','; });
}

// Asks every slot of the round once, typing each stored answer (control
// characters typed as '?'); returns at the first failure stop.
void askEverySlot(InMemory& io, TestRun& run) {
    // Shared with the handler by reference and reset for every slot, so the limit of two extra
    // answers applies to one question. It also turns an endless re-asking loop into a finding.
    int starved = 0;
    io.display.onStarved([&](MemoryDisplay& display) {
        // An empty or refused line is asked again: one plain answer must do.
        require(++starved <= 2, "a plain answer is taken");
        display.type("x\r");
    });
    for (int slot = 1; slot <= run.questionCount; ++slot) {
        starved = 0;
        const int q = run.orderAt(slot);
        const std::string answer = run.answer(q);
        // The stored answer stays unchanged for the later judgement. Control characters are
        // replaced because they would act as keys, Ctrl-C for instance as a break. Such answers
        // fail typesAsItIs, so the altered typing is not expected to be right.
        std::string typed = answer;
        for (char& c : typed) {
            if (static_cast<unsigned char>(c) < ' ' || c == 127) c = '?';
        }
        io.display.type(typed + "\r");
        const bool beyond = asksBeyondTheScreen(run, q);
        try {
            askQuestion(io.context, run, slot);
        } catch (const Failure& failure) {
            require(beyond, "only rows beyond the screen stop a question");
            require(std::string_view(failure.what()) == messages::kIllegalFunctionCall,
                    "a row beyond the screen is an illegal function call");
            // An expected stop ends the program, so the remaining slots are not asked and the
            // final count is not compared.
            return;
        }
        require(!beyond, "a question that does not fit the screen stops the program");
        if (typesAsItIs(answer)) require(!run.question(q).pending, "the right answer is taken");
        // Keys still waiting would otherwise be read as the start of the next question's answer.
        io.display.discardKeys();
    }
    const int pending = static_cast<int>(
        std::count_if(run.questions.begin(), run.questions.begin() + run.questionCount,
                      [](const QuestionRecord& r) { return r.pending; }));
    require(run.remainingCount == pending, "the remaining count is the pending questions");
}

void exerciseAccepted(InMemory& io, TestRun& run) {
    // The model judges the lines before indexing touches the run, so its verdict is independent.
    // Both directions are then compared: a wrongly rejected file and a wrongly accepted one are
    // each a finding.
    const bool allowed =
        testing::formatAllows(std::span(run.lines.data(), static_cast<std::size_t>(run.lineCount)));
    if (indexQuestions(run) == FileVerdict::rejected) {
        require(!allowed, "a file in the question format is not rejected");
        return;
    }
    require(allowed, "a file outside the question format or capacities is rejected");
    requireIndexed(run);
    startRound(run, io.clock, io.random);
    requireRound(run);
    io.clock.advance(55);  // the next tick: another seed
    // Ordering the same run again shows that the copy positions restart, since requireRound counts
    // from zero each time.
    startRound(run, io.clock, io.random);
    requireRound(run);
    askEverySlot(io, run);
}

// ---------------------------------------------------------------------------
// Line input

Key keyAt(Bytes bytes, std::size_t& next) {
    // The caller guarantees at least one byte left. The bytes 0, 59 give the extended key 59 and
    // move on by two; a 0 at the very end gives extended key 0 instead of reading past the input.
    const std::uint8_t code = bytes[next++];
    if (code != 0) return Key::character(code);
    return Key::extended(next < bytes.size() ? bytes[next++] : 0);
}

// The kind of key is tested before its number, because an extended key whose scan code happens to
// equal kCtrlC is no break.
bool isBreak(Key key) {
    return (!key.isExtended() && key.code == keys::kCtrlC) ||
           (key.isExtended() && key.scan == keys::kBreak);
}

// The keys typed ahead as the keyboard buffer hands them on: a break key drops
// every key waiting before it, and a full buffer drops the keys that follow.
std::vector<Key> asBuffered(const std::vector<Key>& typed) {
    const auto lastBreak = std::find_if(typed.rbegin(), typed.rend(), isBreak);
    // base() of a reverse iterator points one past the element found, so prev steps back onto the
    // break key itself. The keys a, b, Break, c thus become Break, c, with the break kept as the
    // first key.
    const auto from = lastBreak == typed.rend() ? typed.begin() : std::prev(lastBreak.base());
    const auto kept =
        std::min(typed.end() - from, static_cast<std::ptrdiff_t>(KeyQueue::kCapacity));
    return {from, from + kept};
}

// An empty string is a real value, distinct from an absent one, so an empty line and a broken-off
// line must not be mixed up.
struct LineOutcome {
    std::optional<std::string> value;  // absent: the line was broken off
    int beeps = 0;
};

// What readLine must give for these keys: lines edited one by one until one
// has a value, or Ctrl-C / Break.
LineOutcome expectedLine(const std::vector<Key>& keys) {
    // `keys` must end with the tail that checkLineInput appends, otherwise the loop can run out
    // before a line has a value. Beeps add up over all lines tried, not just the one that finally
    // gives the value.
    LineOutcome outcome;
    LineEditor editor;
    for (const Key key : keys) {
        if (isBreak(key)) return outcome;
        const LineEditor::Outcome pressed = editor.press(key);
        require(editor.cursor() <= editor.text().size() &&
                    editor.text().size() <= LineEditor::kMaxLength,
                "the editor keeps its cursor in a line of at most 255 characters");
        if (pressed == LineEditor::Outcome::refused) ++outcome.beeps;
        if (pressed != LineEditor::Outcome::finished) continue;
        if (auto value = inputValue(editor.text())) {
            outcome.value = std::move(value);
            return outcome;
        }
        // The value rules refused the line, so typing starts over with an empty editor and the
        // next key.
        editor = LineEditor{};
    }
    throw CheckFailed("the keys end with an empty line, which has a value");
}

void checkValueRules(std::string_view line) {
    const std::optional<std::string> value = inputValue(line);
    // An empty or all-blank line makes the search return npos. Taking the minimum turns that into
    // the line's length, so the quote test below does not index beyond the line.
    const std::size_t start = std::min(line.find_first_not_of(' '), line.size());
    const bool quoted = start < line.size() && line[start] == '"';
    if (!value) {
        // An unquoted line such as a,b may be refused for its comma. For a line that starts with a
        // quote, refusal is accepted here without looking at what follows the closing quote.
        require(quoted || line.find(',') != std::string_view::npos,
                "only a comma or text after a closing quote is refused");
        return;
    }
    require(line.find(*value) != std::string_view::npos, "a value is a part of its line");
    if (!quoted) {
        require(value->find(',') == std::string::npos, "an unquoted value has no comma");
        require(value->empty() || (value->front() != ' ' && value->back() != ' '),
                "an unquoted value loses its outer blanks");
    } else {
        require(value->find('"') == std::string::npos, "a quoted value ends at its quote");
    }
}

}  // namespace

void checkQuestionFile(Bytes bytes, const std::filesystem::path& scratch) {
    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::filesystem::path path = scratch / "quest1";

    bool beyondLines = false;
    const std::unique_ptr<TestRun> direct = readDirectly(bytes, beyondLines);
    const long total = direct->contentTotal;

    writeFile(path, raw);
    auto run = std::make_unique<TestRun>();
    const bool accepted = load(*run, path);
    // Checked in both directions, so the loader may neither reject a fitting file nor accept one
    // whose total is not listed.
    require(accepted == (!beyondLines && isAcceptedTotal(total)),
            "a file is accepted exactly when its total is accepted and it fits 700 lines");
    if (accepted) {
        requireSameLines(*run, *direct, 0);
        InMemory io;
        exerciseAccepted(io, *run);
        return;
    }

    // Lines before the first question pad the total to an accepted one, as
    // the shipped files could be edited, so the rest of the checks are reached.
    if (beyondLines || direct->lineCount >= kMaxLines) return;
    // Padding can only add to the total, so the target is the smallest accepted total above it.
    // Were the accepted totals 90, 120 and 150, a file of 100 would be padded to 120. With none
    // above, the file cannot be helped and the check ends.
    std::optional<long> target;
    for (const long t : acceptedTotals) {
        if (t > total && (!target || t < *target)) target = t;
    }
    if (!target) return;
    writeFile(path, testing::paddedTo(*target, raw, testing::kOnePadLine));

    // A separate run keeps whatever the rejected load left behind out of this one.
    auto paddedRun = std::make_unique<TestRun>();
    require(load(*paddedRun, path), "a file padded to an accepted total is accepted");
    requireSameLines(*paddedRun, *direct, 1);
    InMemory io;
    exerciseAccepted(io, *paddedRun);
}

void checkMusic(Bytes bytes) {
    MusicState state;
    // Shorter inputs keep the default player state and are used whole as the tune. The remainders
    // keep each field in range: for tempo, byte 223 gives 255 and byte 224 wraps to 32.
    if (bytes.size() >= 3) {
        state.tempo = 32 + bytes[0] % 224;
        state.octave = bytes[1] % 7;
        state.length = 1 + bytes[2] % 64;
        bytes = bytes.subspan(3);
    }
    const std::string_view tune(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const auto letters = std::count_if(tune.begin(), tune.end(), [](char c) {
        return (c >= 'a' && c <= 'g') || (c >= 'A' && c <= 'G');
    });

    MusicState from = state;
    // The second pass plays the same tune from the state the first one left, so a state that
    // passes the checks must also work as a starting point.
    for (int pass = 0; pass < 2; ++pass) {
        const MusicSchedule schedule = scheduleMusic(from, tune);
        const MusicState& left = schedule.state;
        require(left.tempo >= 32 && left.tempo <= 255 && left.octave >= 0 && left.octave <= 6 &&
                    left.length >= 1 && left.length <= 64,
                "a tune leaves a valid state");
        require(std::ssize(schedule.notes) <= letters, "one note at most per note letter");
        for (const MusicNote& note : schedule.notes) {
            require(note.frequency >= notePitch(0, 0) && note.frequency <= notePitch(6, 11),
                    "a note sounds within octaves 0 to 6");
            require(note.soundTicks >= 1 && note.silenceTicks >= 0,
                    "a note sounds at least a tick");
            // A whole note at tempo 32, the slowest allowed, sets the upper bound for every note.
            require(note.ticks() <= makeNote(0, 32, 1).ticks(),
                    "no note is longer than a whole at 32");
        }
        const std::int64_t total = totalTicks(schedule.notes);
        const std::int64_t back = returnTick(schedule.notes);
        if (schedule.notes.empty()) {
            require(total == 0 && back == 0, "an empty tune returns at once");
        } else {
            // The return moment must lie strictly before the end, so even a tune of one note has
            // to return while some of its ticks remain.
            require(back >= 0 && back < total, "playMusic returns before the tune ends");
        }
        from = left;
    }
}

void checkLineInput(Bytes bytes) {
    if (bytes.size() < 3) return;
    const int width = bytes[2] % 8 == 0 ? 40 : 80;
    const int row = 1 + bytes[0] % Screen::kRows;
    const int column = 1 + bytes[1] % width;

    std::vector<Key> keys;
    for (std::size_t next = 3; next < bytes.size();) keys.push_back(keyAt(bytes, next));
    // What the starved display types once the keys run out: Enter, then an
    // emptied line, which always has a value.
    std::vector<Key> withTail = asBuffered(keys);
    // The tail is added after asBuffered has cut the keys to the buffer's capacity. The display
    // types these keys once the buffer has run dry, so a full buffer does not drop them.
    for (const Key key :
         {Key::character(keys::kEnter), Key::character(keys::kEsc), Key::character(keys::kEnter)}) {
        withTail.push_back(key);
    }
    const LineOutcome expected = expectedLine(withTail);

    InMemory io;
    io.console.setTextMode(width);
    io.console.moveCursor(row, column);
    io.console.setColor(9);
    for (const Key key : keys) io.display.press(key);
    int starved = 0;
    io.display.onStarved([&](MemoryDisplay& display) {
        ++starved;
        // The first Enter finishes whatever line is open. If that line is refused, the second call
        // clears the line and enters it empty; a third call means readLine did not stop when it
        // had to.
        if (starved == 1) display.press(Key::character(keys::kEnter));
        if (starved == 2) {
            display.press(Key::character(keys::kEsc));
            display.press(Key::character(keys::kEnter));
        }
        require(starved <= 2, "readLine ends once an empty line is typed");
    });

    std::optional<std::string> value;
    try {
        value = io.console.readLine("Type your answer ");
    } catch (const BreakStop&) {
        // After an expected break there is no value to compare, and beeps and cursor position are
        // left unchecked too.
        require(!expected.value, "only Ctrl-C or Break stops the line");
        return;
    }
    require(expected.value.has_value(), "Ctrl-C stops the line");
    require(*value == *expected.value, "readLine gives the edited line's value");
    require(io.display.beeps() == expected.beeps, "each key past 255 characters beeps");
    const Screen& screen = io.console.screen();
    require(screen.cursorColumn() == 1 && screen.cursorRow() >= 1 &&
                screen.cursorRow() <= Screen::kScrollRows,
            "readLine ends at column 1 of a row on the screen");

    // Here the entire input serves as one line, including the three bytes that set the cursor and
    // width, so the value rules meet text that no editor has filtered.
    checkValueRules(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

namespace {

// Decodes every key of `pending` that needs no more bytes; what is left waits.
void decodeReady(const KeyDecoder& decoder, std::string& pending, MoreBytes more,
                 std::vector<Key>& keys) {
    // While more bytes may follow, an unfinished sequence can stay undecoded. It remains at the
    // front of `pending`, where the caller can append the next read to it.
    const KeyDecoder::Keys decoded = decoder.decodeAll(pending, more);
    require(decoded.length <= pending.size(), "keys use only the bytes read");
    require(decoded.length == pending.size() || more == MoreBytes::mayFollow,
            "once no more bytes come, every byte is decoded");
    keys.insert(keys.end(), decoded.keys.begin(), decoded.keys.end());
    pending.erase(0, decoded.length);
}

}  // namespace

void checkKeyBytes(Bytes bytes) {
    if (bytes.empty()) return;
    KeyCharset charset;
    charset.utf8 = bytes[0] % 2 == 0;
    // Every third entry is 0 and the others are 0x80 + b, so entry 4 holds 0x84. The largest, 0x80
    // + 127 = 0xFF, still fits the byte.
    for (int b = 0; b < 128; ++b)
        charset.highBytes[b] = static_cast<std::uint8_t>(b % 3 == 0 ? 0 : 0x80 + b);
    const std::string sent(reinterpret_cast<const char*>(bytes.data()) + 1, bytes.size() - 1);
    // Halving drops the bit that chose the character set, so the cut varies independently of it.
    // With first byte 9 and 5 bytes sent, the cut is 9 / 2 % 6 = 4, giving reads of 4 and 1. A cut
    // at either end makes one read empty.
    const std::size_t cut = sent.empty() ? 0 : bytes[0] / 2 % (sent.size() + 1);
    // Two known multi-byte sequences let a cut fall inside a key, which is the case the comparison
    // is after.
    const KeyDecoder decoder(
        {{"\033[11~", Key::extended(keys::kF1)}, {"\033Ow", Key::extended(keys::kHome)}}, charset);

    std::vector<Key> whole;
    std::string pending = sent;
    decodeReady(decoder, pending, MoreBytes::mayFollow, whole);
    decodeReady(decoder, pending, MoreBytes::none, whole);

    std::vector<Key> inTwo;
    pending = sent.substr(0, cut);
    decodeReady(decoder, pending, MoreBytes::mayFollow, inTwo);
    // The new bytes join what the first read left undecoded. The order matters: telling the
    // decoder earlier that no more bytes come would force a split sequence into separate keys.
    pending += sent.substr(cut);
    decodeReady(decoder, pending, MoreBytes::mayFollow, inTwo);
    decodeReady(decoder, pending, MoreBytes::none, inTwo);
    require(whole == inTwo, "the keys do not depend on where the reads cut the bytes");
    require(whole.size() <= sent.size(), "no more keys than bytes");
}

}  // namespace quorvane::fuzz
