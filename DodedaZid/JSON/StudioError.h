#pragma once
// The failure of the document layer and of the engine operations built on it: one
// sentence for the person or the agent, and nothing else.
#include <exception>
#include <string>

namespace DodedaZid {

class StudioError : public std::exception {
public:
    explicit StudioError(std::string message) : message_(std::move(message)) {}

    const std::string& message() const noexcept { return message_; }
    // The text form and the localized description are the message itself.
    const std::string& description() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

    bool operator==(const StudioError& other) const { return message_ == other.message_; }

private:
    std::string message_;
};

} // namespace DodedaZid
