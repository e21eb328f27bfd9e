// Linked into every program of a sanitizer build (QUORVANE_SANITIZE), so the
// options hold even where a test starts a program with a cleared environment:
// any finding aborts, which no test can mistake for the program's own status 1.
// ASAN_OPTIONS, UBSAN_OPTIONS and TSAN_OPTIONS, when set, still take precedence;
// each sanitizer asks only for its own defaults.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=1:halt_on_error=1:abort_on_error=1";
}

extern "C" const char* __ubsan_default_options() {
    return "halt_on_error=1:abort_on_error=1:print_stacktrace=1";
}

extern "C" const char* __tsan_default_options() {
    return "halt_on_error=1:abort_on_error=1:second_deadlock_stack=1";
}

// Findings in code that is not ours, built without the sanitizer: PulseAudio's
// client library, reached through ALSA's pulse device, orders its threads' work
// in ways the sanitizer cannot see ("data race" on its own mutexes).
extern "C" const char* __tsan_default_suppressions() {
    return "race:libpulse.so\n"
           "race:libpulsecommon\n";
}
