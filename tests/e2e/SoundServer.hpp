// A sound server of the test's own, as a desktop has one: a PulseAudio daemon
// with its own home and runtime directory, one null sink as its default sink,
// and a recorder of what that sink plays. Nothing of it reaches the machine's
// own sound, and every process it starts is stopped by its process id.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/PtySession.hpp"

namespace quorvane::e2e {

using pty::Duration;
using pty::LaunchOptions;
using namespace std::chrono_literals;

using Environment = std::map<std::string, std::string>;

// A process started with an environment of its own and its output in a log
// file; stopped (and reaped) at the latest when this object goes.
class ChildProcess {
  public:
    ChildProcess(const std::vector<std::string>& argv, const Environment& environment,
                 const std::filesystem::path& log);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // Whether it ended within `timeout`.
    bool waitForExit(Duration timeout);
    // Sends `signal`, waits up to `grace` for the end, then kills.
    void stop(int signal, Duration grace);
    std::string log() const;

  private:
    bool reap(bool block);

    pid_t pid_ = -1;
    bool reaped_ = false;
    std::filesystem::path log_;
};

class SoundServer {
  public:
    static constexpr int kSampleRate = 48000;
    static constexpr const char* kSinkName = "quorvane_test";

    // Starts the daemon in `directory` and waits until it takes clients. Its
    // absence from the machine is an error; a daemon that refuses to run here
    // gives nullptr and the reason in `whyNot`.
    static std::unique_ptr<SoundServer> start(const std::filesystem::path& directory,
                                              std::string& whyNot);
    ~SoundServer();

    // HOME, XDG_RUNTIME_DIR and PULSE_SERVER of a client of this server; the
    // home's ALSA default device is the server.
    const Environment& clientEnvironment() const { return clientEnvironment_; }
    std::string log() const { return daemon_->log(); }
    pid_t pid() const { return daemon_->pid(); }

  private:
    SoundServer() = default;
    std::string defaultSink() const;

    std::filesystem::path socket_;
    Environment clientEnvironment_;
    std::unique_ptr<ChildProcess> daemon_;
};

// Records the server's sink (its monitor) as 16-bit mono samples at the
// sink's own rate, so that nothing is resampled on the way.
class SinkRecording {
  public:
    // Starts the recorder and waits until its first samples arrive.
    SinkRecording(const SoundServer& server, const std::filesystem::path& directory);
    // Stops the recorder and returns everything it recorded.
    std::vector<std::int16_t> finish();
    std::string log() const { return recorder_->log(); }

  private:
    std::filesystem::path file_;
    std::unique_ptr<ChildProcess> recorder_;
};

}  // namespace quorvane::e2e
