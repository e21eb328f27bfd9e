#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane {

// A file read byte by byte from its start. Opening and reading failures throw
// Failure with the message the failure stop reports.
class InputFile {
  public:
    // Opens `name` in the current directory, the name matched without regard to case.
    explicit InputFile(std::string_view name);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The next byte, or -1 at the end of the file.
    int next() {
        if (position_ == filled_ && !refill()) return -1;
        return buffer_[position_++];
    }

    void close();

  private:
    bool refill();

    int fd_ = -1;
    std::array<unsigned char, 4096> buffer_{};
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
};

// The failure stop's message for an operating-system error number.
const char* openFailureMessage(int error);
const char* readFailureMessage(int error);

}  // namespace quorvane
