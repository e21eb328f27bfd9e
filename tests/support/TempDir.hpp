#pragma once

#include <filesystem>
#include <string_view>

namespace quorvane::testing {

// A fresh directory under TMPDIR (or /tmp), removed with everything in it at
// the end, even where a test took its permissions away.
class TempDir {
  public:
    // Named quorvane-`purpose`-XXXXXX, so that one left behind tells whose it was.
    explicit TempDir(std::string_view purpose = "test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes `bytes` to the file at `relative`, making the folders on the way.
    std::filesystem::path write(const std::filesystem::path& relative,
                                std::string_view bytes) const;

  private:
    std::filesystem::path path_;
};

}  // namespace quorvane::testing
