#pragma once
// The one error a cancelled recorder operation ends with, whatever it was waiting for: a
// task on the recorder's executor, or a long media operation asked to stop.
#include <exception>
#include <stop_token>

namespace RecordingCore {

class TaskCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "The operation was cancelled."; }
};

// Ends an operation that runs off the executor at its next check once its caller asked it to stop.
inline void checkCancellation(const std::stop_token& stop) {
    if (stop.stop_requested())
        throw TaskCancelled();
}

} // namespace RecordingCore
