#pragma once
// Real processes for the tests of locks and of the screen queue: a forked child that runs
// a function and reports lines back through a pipe, and that the test can kill.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace RecordingCoreTests {

class ChildProcess {
public:
    // Runs body in a new process; body gets the write end of the report pipe and its
    // return value becomes the exit status.
    explicit ChildProcess(const std::function<int(int report)>& body) {
        int fds[2];
        if (::pipe(fds) != 0)
            throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ < 0)
            throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            ::close(fds[0]);
            int status = 99;
            try {
                status = body(fds[1]);
            } catch (...) {
                status = 98;
            }
            ::_exit(status);
        }
        ::close(fds[1]);
        report_ = fds[0];
    }
    ~ChildProcess() {
        kill();
        wait();
        if (report_ >= 0)
            ::close(report_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    // The next line the child reported; none once it closed the pipe.
    std::optional<std::string> readLine() {
        std::string line;
        char c;
        for (;;) {
            const ssize_t n = ::read(report_, &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return line.empty() ? std::nullopt : std::optional(line);
            if (c == '\n')
                return line;
            line += c;
        }
    }

    void kill() {
        if (pid_ > 0 && !reaped_)
            ::kill(pid_, SIGKILL);
    }
    // Waits for the child to end and reaps it; its exit status, or -signal.
    int wait() {
        if (reaped_)
            return status_;
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        return status_;
    }

    static void report(int fd, const std::string& line) {
        const std::string text = line + "\n";
        [[maybe_unused]] const ssize_t n = ::write(fd, text.data(), text.size());
    }

private:
    pid_t pid_ = -1;
    int report_ = -1;
    bool reaped_ = false;
    int status_ = 0;
};

// Sets environment variables for the life of a test and puts the old values back.
class ScopedEnvironment {
public:
    ScopedEnvironment& set(const std::string& key, const std::optional<std::string>& value) {
        const char* old = std::getenv(key.c_str());
        saved_.push_back({key, old ? std::optional<std::string>(old) : std::nullopt});
        apply(key, value);
        return *this;
    }
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            apply(it->first, it->second);
    }

private:
    static void apply(const std::string& key, const std::optional<std::string>& value) {
        if (value)
            ::setenv(key.c_str(), value->c_str(), 1);
        else
            ::unsetenv(key.c_str());
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace RecordingCoreTests
