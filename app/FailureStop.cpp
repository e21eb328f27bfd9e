/*
 * Builds the report text for a failure or a break and ends the terminal session with it. The two
 * report builders only return strings; finishFailureStop closes the terminal before it writes
 * anything, so the report comes after the last screen.
 */
#include "app/FailureStop.hpp"

#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "system/WriteAll.hpp"
#include "terminal/Terminal.hpp"

namespace quorvane {

namespace {

void writeOut(std::string_view text) {
    writeAll(STDOUT_FILENO, text);
}

}  // namespace

std::string reportAddress(const char* file, unsigned line) {
    unsigned segment = 0x1000;
    for (const char* c = file; *c != '\0'; ++c)
        segment = (segment * 31 + static_cast<unsigned char>(*c)) & 0xFFFF;
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", segment, line & 0xFFFF);
    return text;
}

std::string failureReport(const Failure& failure) {
    char module[16];
    std::snprintf(module, sizeof module, "%-8s", kModuleName);
    return std::string("\r\n") + failure.what() + " in module " + module + " at address " +
           reportAddress(failure.file(), failure.line()) + "\r\n";
}

std::string breakReport() {
    return "*Break*";
}

// `report` must not be empty, since its last character may be read.
void finishFailureStop(Terminal& terminal, const std::string& report) {
    terminal.close(Afterwards::report);
    writeOut(report);
    if (!terminal.onStandardStreams()) {
        // A redirected report holds exactly its own bytes; on the terminal the
        // shell's prompt that follows starts on a line of its own.
        if (report.back() != '\n' && isatty(STDOUT_FILENO)) writeOut("\r\n");
        return;
    }
    writeOut(std::string("\r\n") + kHitAnyKey);
    terminal.waitForKeyAfterClose(kReportSettleMs);
    writeOut("\r\n");
}

}  // namespace quorvane
