#pragma once
// Runs a program of the build as a real child process (no shell), with its standard input,
// output and error on pipes. Variables given to it are set (or, without a value, unset) in the
// child's environment only.
#include <fcntl.h>
#include <optional>
#include <utility>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace WendlorinTests {

struct ProcessResult {
    int status = -1; // exit status, or 128 + signal
    std::string out;
    std::string err;
};

using EnvironmentChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& arguments, const EnvironmentChanges& environment = {}) {
        std::vector<std::string> variables;
        for (char** entry = environ; *entry; ++entry) {
            const std::string variable = *entry;
            const std::string name = variable.substr(0, variable.find('='));
            bool changed = false;
            for (const auto& change : environment)
                changed = changed || change.first == name;
            if (!changed)
                variables.push_back(variable);
        }
        for (const auto& [name, value] : environment)
            if (value)
                variables.push_back(name + "=" + *value);
        std::vector<char*> envp;
        for (auto& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::vector<char*> argv;
        for (const auto& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);

        int in[2], out[2], err[2];
        if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC))
            throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ < 0)
            throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        input_ = in[1];
        output_ = out[0];
        error_ = err[0];
    }
    ~ChildProcess() {
        closeInput();
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(output_);
        ::close(error_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    void write(const std::string& text) {
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(input_, text.data() + done, text.size() - done);
            if (n <= 0)
                throw std::runtime_error("write to child failed");
            done += static_cast<std::size_t>(n);
        }
    }
    void closeInput() {
        if (input_ >= 0)
            ::close(input_);
        input_ = -1;
    }

    // One line of standard output (without its line feed); empty at the end of output.
    std::string readLine() {
        for (;;) {
            if (const auto at = pending_.find('\n'); at != std::string::npos) {
                std::string line = pending_.substr(0, at);
                pending_.erase(0, at + 1);
                return line;
            }
            char buffer[4096];
            const ssize_t n = ::read(output_, buffer, sizeof buffer);
            if (n <= 0) {
                std::string rest;
                rest.swap(pending_);
                return rest;
            }
            pending_.append(buffer, static_cast<std::size_t>(n));
        }
    }

    // Closes the input, reads both outputs to their end and waits for the exit.
    ProcessResult finish() {
        closeInput();
        ProcessResult result;
        result.out = pending_;
        pending_.clear();
        pollfd fds[2] = {{output_, POLLIN, 0}, {error_, POLLIN, 0}};
        int open = 2;
        while (open > 0) {
            if (::poll(fds, 2, -1) < 0)
                break;
            for (auto& fd : fds) {
                if (fd.fd < 0 || !(fd.revents & (POLLIN | POLLHUP)))
                    continue;
                char buffer[4096];
                const ssize_t n = ::read(fd.fd, buffer, sizeof buffer);
                if (n <= 0) {
                    fd.fd = -1;
                    --open;
                } else {
                    (fd.fd == output_ ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
                }
            }
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        waited_ = true;
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return result;
    }

    static ProcessResult run(const std::vector<std::string>& arguments, const std::string& input = "",
                             const EnvironmentChanges& environment = {}) {
        ChildProcess child(arguments, environment);
        if (!input.empty())
            child.write(input);
        return child.finish();
    }

private:
    pid_t pid_ = -1;
    int input_ = -1, output_ = -1, error_ = -1;
    bool waited_ = false;
    std::string pending_;
};

} // namespace WendlorinTests
