#pragma once
// The one error of the recorder libraries. Callers show its description to the agent or
// the person unchanged, so the fixed sentences below are part of the interface.
#include <exception>
#include <string>
#include <string_view>

namespace RecordingCore {

class RecordingError : public std::exception {
public:
    enum class Kind { invalid, interrupted, io, busy, notRecording, staleOperation };

    static RecordingError invalid(std::string message) { return {Kind::invalid, std::move(message)}; }
    static RecordingError interrupted(std::string message) { return {Kind::interrupted, std::move(message)}; }
    static RecordingError io(std::string message) { return {Kind::io, std::move(message)}; }
    // A failed system call: the step's name, ": " and the operating system's text.
    static RecordingError io(std::string_view step, int error);
    static RecordingError busy() { return {Kind::busy, {}}; }
    static RecordingError notRecording() { return {Kind::notRecording, {}}; }
    static RecordingError staleOperation() { return {Kind::staleOperation, {}}; }

    Kind kind() const noexcept { return kind_; }
    // The text callers display: the message, or the fixed sentence of the three cases
    // without one.
    const std::string& description() const noexcept { return description_; }
    const std::string& message() const noexcept { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const RecordingError& other) const {
        return kind_ == other.kind_ && description_ == other.description_;
    }

private:
    RecordingError(Kind kind, std::string message);

    Kind kind_;
    std::string description_;
};

} // namespace RecordingCore
