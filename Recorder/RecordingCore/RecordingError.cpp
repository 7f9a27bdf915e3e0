#include "Recorder/RecordingCore/RecordingError.h"

#include "PlatformKit/System/SystemError.h"

namespace RecordingCore {

RecordingError::RecordingError(Kind kind, std::string message) : kind_(kind), description_(std::move(message)) {
    switch (kind) {
    case Kind::busy:
        description_ = "Another call of this session (a start, prepare, stop, inspection or action) is still "
                       "running. Wait for its result, then try again.";
        break;
    case Kind::notRecording:
        description_ = "There is no active recording session.";
        break;
    case Kind::staleOperation:
        description_ = "This operation belongs to an expired recording session.";
        break;
    case Kind::invalid:
    case Kind::interrupted:
    case Kind::io:
        break;
    }
}

RecordingError RecordingError::io(std::string_view step, int error) {
    return io(std::string(step) + ": " + PlatformKit::errnoText(error));
}

} // namespace RecordingCore
