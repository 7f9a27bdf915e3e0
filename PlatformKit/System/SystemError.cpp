#include "PlatformKit/System/SystemError.h"

#include <cstring>

namespace PlatformKit {

std::string errnoText(int error) {
    char buffer[256];
    // The GNU strerror_r returns the text, which may or may not live in buffer.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return text ? std::string(text) : std::string("error ") + std::to_string(error);
}

SystemError::SystemError(const std::string& step, int error)
    : std::runtime_error(step + ": " + errnoText(error)), error_(error), message_(step + ": " + errnoText(error)) {}

} // namespace PlatformKit
