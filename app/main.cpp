/*
 * Adopts the environment's locale before running the program.
 */
#include <clocale>

#include "app/Program.hpp"

int main() {
    std::setlocale(LC_ALL, "");
    return quorvane::runMain();
}
