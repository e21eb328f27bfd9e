#pragma once

#include <poll.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "console/Key.hpp"
#include "console/KeyQueue.hpp"
#include "system/SystemClock.hpp"
#include "terminal/KeyDecoder.hpp"
#include "terminal/TerminalModes.hpp"
#include "terminal/TerminalSignals.hpp"

namespace quorvane {

// The terminal's keyboard: the bytes it sends, read without waiting, turned
// into PC keys by the key decoder and kept in the order typed until taken. A
// key of several bytes may arrive in pieces, so bytes that begin a longer key
// wait for the rest; after kEscDelayMs without another byte they are taken as
// they stand (a lone Esc is then the Esc key).
//
// Besides keys, the terminal's bytes tell three things: that it has gone (a
// hang-up: end of file, or an error), that the suspend character was typed,
// and where the cursor is, when the program asked.
class TerminalInput {
  public:
    static constexpr int kEscDelayMs = 25;
    // The wait for the rest of an expected cursor report once its start
    // (Esc, [, a digit) came: the terminal sends it whole, so a gap is the
    // link's, and its pieces taken as keys would be typed into an answer.
    static constexpr int kReportPiecesMs = 500;

    using CursorPosition = quorvane::CursorPosition;

    // Milliseconds on a monotonic clock, for the Esc wait.
    using Now = std::function<std::int64_t()>;
    // The wait for bytes, as poll(2) does it.
    using Poll = std::function<int(pollfd*, nfds_t, int)>;

    // Reads from `fd`, which reads without waiting; `now` is the monotonic
    // clock and `poll` the wait (both fakes in tests); `suspendByte` is the
    // terminal's suspend character, if it has one.
    TerminalInput(int fd, KeyDecoder decoder, Now now = monotonicMillis,
                  std::optional<unsigned char> suspendByte = {}, Poll poll = ::poll);

    // Reads every byte waiting and decodes the whole keys among them.
    void read();
    bool hasKey() const { return !keys_.empty(); }
    std::optional<Key> take();
    // Drops every key read so far, also the start of one cut short.
    void discard();

    // The terminal has gone: it will send nothing more.
    bool gone() const { return gone_; }
    // Whether the suspend character came since the last look.
    bool takeSuspend();

    // The next report of the form ESC [ row ; column R is the cursor's
    // position, not a key (the same bytes are Shift-F3 and the like, which
    // are not looked for meanwhile).
    void expectCursorReport();
    // The position reported since expectCursorReport, if it came.
    std::optional<CursorPosition> cursorReport() const { return report_; }
    // Reads until the report comes, for at most `ms`, or the terminal goes;
    // at once when none is expected.
    std::optional<CursorPosition> awaitCursorReport(int ms);

    // What ended a wait, besides the time running out.
    struct Woken {
        bool hungUp = false;     // the terminal is gone: it will send nothing more
        bool signalled = false;  // `wakeFd` became readable
    };
    // Waits up to `ms` for a byte from the terminal or on `wakeFd` (-1 for
    // none), and no longer than the wait for the rest of a key that began.
    Woken wait(int ms, int wakeFd);

    // The key wait after the terminal is given back: one key, not echoed, in
    // the key wait's `modes`, after a pause of `settleMs` and dropping every
    // key typed so far; the whole key, also one that sends several bytes.
    // A stop signal ends the wait too, and after each continue the modes are
    // set again (the shell that continued the program put its own on the
    // terminal); the modes found are back at the end.
    void waitForOneKey(TerminalModes& modes, TerminalSignals& signals, int settleMs);

  private:
    void decodePending(MoreBytes more);
    int escapeWaitLeft() const;
    // Whether the bytes waiting are the start of the expected cursor report.
    bool reportUnderWay() const;

    int fd_;
    KeyDecoder decoder_;
    Now now_;
    std::optional<unsigned char> suspendByte_;
    Poll poll_;
    std::string pending_;  // bytes read that do not make a whole key yet
    std::int64_t pendingSinceMs_ = 0;
    KeyQueue keys_;
    bool gone_ = false;
    bool suspendTyped_ = false;
    bool reportExpected_ = false;
    std::optional<CursorPosition> report_;
};

}  // namespace quorvane
