#include "VudodUro/Listening/ChildProcess.h"

#include "PlatformKit/System/SystemError.h"
#include "PlatformKit/Text/UTF16.h"
#include "VudodUro/Cancellation.h"
#include "VudodUro/VudodUroError.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace VudodUro::ChildProcess {

namespace {

struct Pipe {
    int read = -1;
    int write = -1;
    ~Pipe() {
        if (read >= 0)
            ::close(read);
        if (write >= 0)
            ::close(write);
    }
};

} // namespace

std::string validUTF8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();)
        PlatformKit::appendUTF8(out, PlatformKit::decodeUTF8(bytes, at));
    return out;
}

Result run(const std::filesystem::path& tool, const std::vector<std::string>& arguments, double timeoutSeconds,
           std::stop_token stop) {
    const std::string name = tool.filename().string();
    const auto fail = [&](int error) {
        return VudodUroError::listening("Could not start " + name + ": " + std::strerror(error));
    };
    if (tool.native().find('\0') != std::string::npos)
        throw fail(EINVAL);
    for (const auto& argument : arguments)
        if (argument.find('\0') != std::string::npos)
            throw fail(EINVAL);

    Pipe out, err;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw fail(errno);
    out.read = fds[0];
    out.write = fds[1];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw fail(errno);
    err.read = fds[0];
    err.write = fds[1];

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.write, 1);
    posix_spawn_file_actions_adddup2(&actions, err.write, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // A group of its own, so that ending the tool ends whatever it started too.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    std::vector<char*> argv;
    std::string program = tool.string();
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (auto& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::string path = "PATH=/usr/bin:/bin:/usr/sbin:/sbin", lang = "LANG=en_US.UTF-8";
    char* environment[] = {path.data(), lang.data(), nullptr};

    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0)
        throw fail(spawned);
    ::close(out.write);
    out.write = -1;
    ::close(err.write);
    err.write = -1;

    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    const auto deadline =
        started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(timeoutSeconds, 0.0)));
    std::optional<Clock::time_point> terminated;
    bool cancelled = false;
    std::string output, error;
    std::vector<char> buffer(65536);
    bool outOpen = true, errOpen = true;
    const auto terminate = [&] {
        if (!terminated) {
            ::kill(-child, SIGTERM);
            terminated = Clock::now();
        }
    };
    // Asks the tool to end on a stop request or at its time, and kills it after the grace.
    const auto watchTime = [&] {
        const auto now = Clock::now();
        if (stop.stop_requested()) {
            cancelled = true;
            terminate();
        }
        if (now >= deadline)
            terminate();
        if (terminated && now >= *terminated + graceAfterTerminate)
            ::kill(-child, SIGKILL);
    };
    while (outOpen || errOpen) {
        watchTime();
        pollfd watch[2] = {{outOpen ? out.read : -1, POLLIN, 0}, {errOpen ? err.read : -1, POLLIN, 0}};
        const int ready = ::poll(watch, 2, 100);
        if (ready < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2 && ready > 0; ++i) {
            if (!(watch[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t got = ::read(watch[i].fd, buffer.data(), buffer.size());
            if (got < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            std::string& into = i == 0 ? output : error;
            if (got <= 0) {
                (i == 0 ? outOpen : errOpen) = false;
                continue;
            }
            const std::size_t keep = std::min(static_cast<std::size_t>(got), maxOutputBytes - std::min(maxOutputBytes, into.size()));
            into.append(buffer.data(), keep);
        }
    }
    // Both outputs are closed; the tool may still run (it closed them itself).
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR))
            break;
        watchTime();
        ::usleep(10'000);
    }
    if (cancelled)
        throw CancellationError();
    Result result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? WTERMSIG(status) : status;
    result.standardOutput = validUTF8(output);
    result.standardError = validUTF8(error);
    return result;
}

} // namespace VudodUro::ChildProcess
