/*
 * Reads a regular file through one descriptor and a fixed buffer, and turns errno values into the
 * program's failure messages. The constructor opens and checks the file; after that refill() loads
 * a block whenever the buffer has been used up. A failed open, check or read throws Failure, with
 * the descriptor already closed.
 */
#include "system/InputFile.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "system/ProgramEnd.hpp"

namespace quorvane {

namespace {

// The entry of the current directory whose name equals `name` but for case.
std::string findIgnoringCase(const std::string& name) {
    DIR* directory = opendir(".");
    if (directory == nullptr) return name;
    // Without a match the name comes back unchanged, so the caller's second open fails in the
    // usual way.
    std::string found = name;
    while (const dirent* entry = readdir(directory)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    closedir(directory);
    return found;
}

}  // namespace

const char* openFailureMessage(int error) {
    switch (error) {
        case ENOENT:
            return messages::kFileNotFound;
        case ENOTDIR:
        case ELOOP:
        case ENAMETOOLONG:
            return messages::kPathNotFound;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
            return messages::kAccessError;
        case ETXTBSY:
        case EAGAIN:
            return messages::kPermissionDenied;
        case ENOMEM:
            return messages::kOutOfStringSpace;
        default:
            // Codes not specific to opening share the read table: EIO, for example, gives
            // kDeviceIo.
            return readFailureMessage(error);
    }
}

const char* readFailureMessage(int error) {
    switch (error) {
        case EIO:
            return messages::kDeviceIo;
        case EISDIR:
            return messages::kAccessError;
        case ENOMEM:
            return messages::kOutOfStringSpace;
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
            return messages::kDiskNotReady;
        case EMEDIUMTYPE:
            return messages::kDiskMedia;
        default:
            return messages::kUnprintable;
    }
}

InputFile::InputFile(std::string_view name) {
    std::string path(name);
    // O_NONBLOCK: a FIFO or a device under the name must not hang the program.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // The exact name is tried first, so it wins over one that differs in case. A name with a slash
    // is not searched for, as only the current directory is scanned.
    if (fd_ < 0 && errno == ENOENT && path.find('/') == std::string::npos) {
        path = findIgnoringCase(path);
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    }
    if (fd_ < 0) {
        int error = errno;
        // A missing directory on the way is a path that is not found, not a file.
        const std::size_t slash = path.rfind('/');
        struct stat parent {};
        // For "data/x.txt" without a "data" directory, stat fails on "data" and ENOENT becomes
        // ENOTDIR, which reports kPathNotFound. A slash at position 0 is left out, since the
        // parent is then the root.
        if (error == ENOENT && slash != std::string::npos && slash > 0 &&
            stat(path.substr(0, slash).c_str(), &parent) != 0) {
            error = ENOTDIR;
        }
        throw Failure(openFailureMessage(error));
    }
    struct stat status {};
    if (fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int error = S_ISDIR(status.st_mode) ? EISDIR : EACCES;
        // The destructor does not run when a constructor throws, so the descriptor must be
        // released here.
        close();
        throw Failure(openFailureMessage(error));
    }
}

InputFile::~InputFile() {
    close();
}

void InputFile::close() {
    if (fd_ >= 0) ::close(fd_);
    // Marks the file closed, so a second close(), such as the destructor's, does nothing and
    // refill() reports the end.
    fd_ = -1;
}

bool InputFile::refill() {
    if (fd_ < 0) return false;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
        if (got > 0) {
            position_ = 0;
            filled_ = static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0) return false;
        if (errno == EINTR) continue;
        // Saved first, because closing the descriptor may change errno.
        const int error = errno;
        close();
        throw Failure(readFailureMessage(error));
    }
}

}  // namespace quorvane
