#pragma once
#include <stdexcept>
#include <string>

namespace PlatformKit {

// The operating system's text for an errno value ("No such file or directory").
std::string errnoText(int error);

// A failed system call: the step that failed, then the operating system's text.
// Engine layers catch it at their boundary and carry the sentence into their own error.
class SystemError : public std::runtime_error {
public:
    SystemError(const std::string& step, int error);
    int error() const noexcept { return error_; }
    const std::string& message() const noexcept { return message_; }

private:
    int error_;
    std::string message_;
};

} // namespace PlatformKit
