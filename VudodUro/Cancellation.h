#pragma once
// The failure of a voice-side call whose caller asked it to stop (its std::stop_token).
#include <exception>

namespace VudodUro {

struct CancellationError : std::exception {
    const char* what() const noexcept override { return "The operation was cancelled."; }
};

} // namespace VudodUro
