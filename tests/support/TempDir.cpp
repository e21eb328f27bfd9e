/*
 * Creates a uniquely named directory, writes files into it and deletes the whole tree on
 * destruction. Failures to create or write throw, while those during cleanup are ignored because a
 * destructor must not throw.
 */
#include "TempDir.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

namespace quorvane::testing {

TempDir::TempDir(std::string_view purpose) {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the directory would land directly under the root.
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                          "/quorvane-" + std::string(purpose) + "-XXXXXX";
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable string and
    // holds the real name only afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Removing entries needs write and search rights on the directory, so the owner's rights come
    // back before remove_all.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write(const std::filesystem::path& relative,
                                     std::string_view bytes) const {
    const auto file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps CR LF bytes as given, and a second write to the same path replaces the
    // earlier content.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
    return file;
}

}  // namespace quorvane::testing
