#pragma once
// Long media operations (a render, a validation) stop at their next check when their
// caller asks them to, with this error, after cleaning up what they started.
#include <exception>
#include <stop_token>

namespace RecordingKit {

struct CancellationError : std::exception {
    const char* what() const noexcept override { return "The operation was cancelled."; }
};

inline void checkCancellation(const std::stop_token& stop) {
    if (stop.stop_requested())
        throw CancellationError();
}

} // namespace RecordingKit
