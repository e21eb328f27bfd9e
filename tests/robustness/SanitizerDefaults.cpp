// Linked into every program of the sanitizer build (see the Makefile), so the
// options hold even where a test starts a program with a cleared environment:
// any finding aborts, which no test can mistake for the program's own status 1.
// ASAN_OPTIONS and UBSAN_OPTIONS, when set, still take precedence.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=1:halt_on_error=1:abort_on_error=1";
}

extern "C" const char* __ubsan_default_options() {
    return "halt_on_error=1:abort_on_error=1:print_stacktrace=1";
}
