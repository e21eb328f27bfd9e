// Run by the build: writes the header that holds acceptedTotals, the content
// totals of the shipped question files, counted by the quiz's own line reader.
// The totals are thus constants of the program, always those of the files it
// was built with: a file changed after the build is rejected as altered.
//
// Usage: AcceptedTotalsGenerator HEADER FILE...
//
// The header is written only when its text changes, so editing a question file
// without changing its total recompiles nothing.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "quiz/LineReader.hpp"

namespace {

bool readAll(const char* name, std::string& bytes) {
    std::ifstream file(name, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

long contentTotal(const std::string& bytes) {
    long total = 0;
    for (const std::string& line : quorvane::readLines(bytes)) {
        total += static_cast<long>(line.size());
    }
    return total;
}

std::string fileText(const std::string& header) {
    std::ifstream file(header, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "Usage: AcceptedTotalsGenerator HEADER FILE...\n";
        return 2;
    }
    std::ostringstream names;
    std::ostringstream totals;
    for (int i = 2; i < argc; ++i) {
        std::string bytes;
        if (!readAll(argv[i], bytes)) {
            std::cerr << "AcceptedTotalsGenerator: cannot read " << argv[i] << '\n';
            return 1;
        }
        names << (i > 2 ? ", " : "") << std::filesystem::path(argv[i]).filename().string();
        totals << (i > 2 ? ", " : "") << contentTotal(bytes);
    }
    std::ostringstream text;
    text << "// Written by the build from the shipped question files; edit those, not this.\n"
         << "#pragma once\n\n#include <array>\n\nnamespace quorvane {\n\n"
         << "// The content totals of " << names.str() << ", in that order.\n"
         << "inline constexpr std::array<long, " << argc - 2 << "> acceptedTotals{" << totals.str()
         << "};\n\n}  // namespace quorvane\n";
    const std::string header = argv[1];
    if (fileText(header) == text.str()) return 0;
    std::ofstream out(header, std::ios::binary | std::ios::trunc);
    out << text.str();
    out.close();
    if (!out) {
        std::cerr << "AcceptedTotalsGenerator: cannot write " << header << '\n';
        return 1;
    }
    return 0;
}
