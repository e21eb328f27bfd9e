/*
 * Runs the programs a sound test needs as child processes and waits for each by polling. A server
 * start writes the configuration and script first, then launches the daemon, probes its socket
 * until it accepts a connection, and only then asks for the default sink. The environment built on
 * the way is what clients, the recorder among them, must run with to reach this daemon. A
 * recording needs a started server; it returns from construction once samples are on disk, and its
 * samples are read back after the recorder has ended.
 */
#include "SoundServer.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace quorvane::e2e {

namespace fs = std::filesystem;

namespace {

// Deadline for the daemon to take clients and for the recorder's first
// samples; both come within a few milliseconds on an idle machine.
constexpr Duration kStartTimeout = 10s;
constexpr Duration kPollInterval = 10ms;
// An upper bound, not a fixed delay: a child that ends sooner is noticed at the next poll.
constexpr Duration kStopGrace = 5s;

// Must follow the failed call directly, since a later call may overwrite errno.
[[noreturn]] void throwErrno(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

void writeText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::trunc);
    out << text;
    // One test covers the open as well: writing to a stream that failed to open leaves it failed.
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

// The program's path on the standard PATH; empty when it is not installed.
fs::path installedProgram(const std::string& name) {
    for (const char* dir : {"/usr/local/bin", "/usr/bin", "/bin"}) {
        const fs::path candidate = fs::path(dir) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// For programs the tests cannot do without: turns the empty path of a failed lookup into an error
// that names the package.
fs::path requireProgram(const std::string& name, const std::string& package) {
    fs::path path = installedProgram(name);
    if (path.empty()) {
        throw std::runtime_error(name + " is not installed (package " + package +
                                 ", which scripts/setup installs)");
    }
    return path;
}

bool socketAnswers(const fs::path& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socketPath.string();
    // The >= keeps a byte for the terminating NUL: with the 108-byte sun_path of Linux, 107
    // characters fit and 108 are refused.
    if (path.size() >= sizeof address.sun_path) {
        throw std::runtime_error("socket path too long: " + path);
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throwErrno("socket");
    // A refused connection or a socket file that does not exist yet is the normal answer while the
    // daemon starts, so it gives false instead of throwing.
    const bool connected =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// The sink first and the clients' socket last: once the socket answers, the
// sink is there and is the default (if it loaded).
std::string daemonScript(const fs::path& socketPath) {
    std::ostringstream script;
    script << "load-module module-null-sink sink_name=" << SoundServer::kSinkName
           << " format=s16le rate=" << SoundServer::kSampleRate << " channels=1 norewinds=1\n"
           << "set-default-sink " << SoundServer::kSinkName << "\n"
           << "load-module module-native-protocol-unix auth-anonymous=1 socket="
           << socketPath.string() << "\n";
    return script.str();
}

}  // namespace

// ---------------------------------------------------------------- ChildProcess

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Environment& environment,
                           const fs::path& log)
    : log_(log) {
    // These strings own the bytes that envp points into. The vector is filled completely before
    // any pointer is taken, because growing it later could move the strings.
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : environment) envStrings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    // A copy, because execve wants pointers to non-const char and argv is const.
    std::vector<std::string> argStrings = argv;
    std::vector<char*> args;
    for (auto& s : argStrings) args.push_back(s.data());
    args.push_back(nullptr);

    // Close-on-exec drops this descriptor at execve; the copies dup2 makes do not inherit the
    // flag, so the child keeps its standard streams.
    const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (logFd < 0) throwErrno("open " + log.string());
    const int nullFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nullFd < 0) throwErrno("open /dev/null");
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) throwErrno("fork");
    if (pid_ == 0) {
        // Only async-signal-safe calls from here on. A test process that dies
        // (a crash, a timeout) takes the child with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Covers a parent that died between fork and prctl: its death signal would never come, but
        // the child has then been given another parent.
        if (getppid() != parent) _exit(126);
        dup2(nullFd, STDIN_FILENO);
        dup2(logFd, STDOUT_FILENO);
        dup2(logFd, STDERR_FILENO);
        // A signal mask survives execve. If the test had SIGTERM blocked, the child would ignore a
        // polite stop until the grace ran out.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // There is no PATH search here, so argv[0] must be a path. A failure shows only as a child
        // that ended with 127; the constructor does not throw for it.
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    close(logFd);
    close(nullFd);
}

ChildProcess::~ChildProcess() {
    stop(SIGTERM, kStopGrace);
}

// Collects the exit status once and returns whether the child has ended. With `block` false it
// returns at once.
bool ChildProcess::reap(bool block) {
    if (reaped_) return true;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    // With WNOHANG a result of 0 means still running. ECHILD means there is no such child left to
    // wait for, which counts as ended.
    reaped_ = r == pid_ || (r < 0 && errno == ECHILD);
    return reaped_;
}

bool ChildProcess::running() {
    return !reap(false);
}

bool ChildProcess::waitForExit(Duration timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!reap(false)) {
        // Checked after the reap, so even a zero timeout looks at the child once.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

void ChildProcess::stop(int signal, Duration grace) {
    // Once reaped, the process id may belong to another process, so no signal may be sent to it.
    if (reaped_) return;
    kill(pid_, signal);
    if (!waitForExit(grace)) {
        kill(pid_, SIGKILL);
        // Blocking is fine here because SIGKILL cannot be caught or ignored; without this wait a
        // zombie would remain.
        reap(true);
    }
}

std::string ChildProcess::log() const {
    std::ifstream in(log_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---------------------------------------------------------------- SoundServer

std::unique_ptr<SoundServer> SoundServer::start(const fs::path& directory, std::string& whyNot) {
    const fs::path daemonProgram = requireProgram("pulseaudio", "pulseaudio");
    const fs::path home = directory / "home";
    const fs::path runtime = directory / "run";
    fs::create_directories(home);
    fs::create_directories(runtime);
    // create_directories leaves the mode to the umask; this sets it to exactly 0700.
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);

    std::unique_ptr<SoundServer> server(new SoundServer());
    server->socket_ = runtime / "native";
    // A client never starts a daemon of its own; the home's ALSA default
    // device is this server, through ALSA's pulse plugin.
    writeText(home / ".config/pulse/client.conf", "autospawn = no\n");
    writeText(home / ".asoundrc", "pcm.!default { type pulse }\nctl.!default { type pulse }\n");
    const fs::path script = directory / "daemon.pa";
    writeText(script, daemonScript(server->socket_));

    Environment environment = LaunchOptions::minimalEnvironment();
    environment["HOME"] = home.string();
    environment["XDG_RUNTIME_DIR"] = runtime.string();
    // Copied before PULSE_SERVER is added, so clients get that variable and the daemon does not.
    server->clientEnvironment_ = environment;
    server->clientEnvironment_["PULSE_SERVER"] = "unix:" + server->socket_.string();

    // As root (a CI machine) the daemon warns that it is meant for users and
    // runs all the same; --system=no keeps it a user's daemon.
    server->daemon_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{daemonProgram.string(), "--daemonize=no", "--system=no",
                                 "--use-pid-file=no", "--exit-idle-time=-1", "--log-target=stderr",
                                 "-n", "-F", script.string()},
        environment, directory / "daemon.log");

    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (!socketAnswers(server->socket_)) {
        // A daemon that has exited gives nullptr, which lets the caller skip; one that still runs
        // but stays silent past the deadline throws. Either way the server object is destroyed and
        // stops what is left.
        if (!server->daemon_->running()) {
            whyNot = "the sound server ended at its start:\n" + server->log();
            return nullptr;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            throw std::runtime_error("the sound server took no clients within " +
                                     std::to_string(kStartTimeout.count()) + " ms:\n" +
                                     server->log());
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    // The daemon goes on when a line of its script fails: a missing sink is
    // a fault of this test, not of the machine.
    if (const std::string sink = server->defaultSink(); sink != kSinkName) {
        throw std::runtime_error("the sound server's default sink is \"" + sink + "\", not " +
                                 kSinkName + ":\n" + server->log());
    }
    return server;
}

std::string SoundServer::defaultSink() const {
    // Two steps up from the socket: from dir/run/native to dir, so the file is dir/pactl.log.
    const fs::path log = socket_.parent_path().parent_path() / "pactl.log";
    ChildProcess pactl({requireProgram("pactl", "pulseaudio-utils").string(), "get-default-sink"},
                       clientEnvironment_, log);
    // This text is no sink's name, so the comparison in start() fails and reports it.
    if (!pactl.waitForExit(kStartTimeout)) return "(no answer)";
    std::string name = pactl.log();
    while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
    return name;
}

SoundServer::~SoundServer() {
    // Null when start() threw before it launched the daemon.
    if (daemon_) daemon_->stop(SIGTERM, kStopGrace);
}

// ---------------------------------------------------------------- SinkRecording

SinkRecording::SinkRecording(const SoundServer& server, const fs::path& directory)
    : file_(directory / "sink.raw") {
    const fs::path program = requireProgram("parecord", "pulseaudio-utils");
    recorder_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{program.string(), "--raw", "--format=s16le",
                                 "--rate=" + std::to_string(SoundServer::kSampleRate),
                                 "--channels=1",
                                 "--device=" + std::string(SoundServer::kSinkName) + ".monitor",
                                 "--latency-msec=10", file_.string()},
        server.clientEnvironment(), directory / "recorder.log");
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    std::error_code error;
    // The existence test must come first: for a missing file this file_size returns the largest
    // value, not 0, and the loop would end too early.
    while (!fs::exists(file_, error) || fs::file_size(file_, error) == 0) {
        if (!recorder_->running() || std::chrono::steady_clock::now() >= deadline) {
            throw std::runtime_error("the recorder recorded nothing:\n" + log() +
                                     "\nthe sound server's log:\n" + server.log());
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

std::vector<std::int16_t> SinkRecording::finish() {
    // Returns only after the recorder has been reaped, so nothing is still writing the file when
    // it is read.
    recorder_->stop(SIGINT, kStopGrace);
    std::ifstream in(file_, std::ios::binary);
    std::vector<std::int16_t> samples;
    unsigned char bytes[2];
    // A lone last byte makes the read fail and is dropped.
    while (in.read(reinterpret_cast<char*>(bytes), 2)) {
        // Low byte first, whatever the machine's byte order: 0x34 0x12 gives 0x1234, and 0xFF 0xFF
        // gives 65535, which the cast turns into -1.
        samples.push_back(static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8)));
    }
    return samples;
}

}  // namespace quorvane::e2e
