/*
 * Hands control to runMain and returns its status as the program's own.
 */
#include "app/Program.hpp"

int main() {
    return quorvane::runMain();
}
