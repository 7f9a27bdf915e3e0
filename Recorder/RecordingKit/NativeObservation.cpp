#include "Recorder/RecordingKit/NativeObservation.h"

#include "PlatformKit/Pictures/PNG.h"
#include "PlatformKit/System/UUID.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <stdexcept>

namespace RecordingKit::NativeObservationCapture {

std::string png(const PlatformKit::PixelPicture& picture) {
    if (picture.empty() || picture.bytes.size() < std::size_t(picture.stride) * std::size_t(picture.height))
        throw RecordingCore::RecordingError::io("Cannot encode an observation PNG.");
    try {
        return PlatformKit::encodePNG(picture);
    } catch (const std::invalid_argument&) {
        throw RecordingCore::RecordingError::io("Cannot encode an observation PNG.");
    } catch (const std::exception&) {
        throw RecordingCore::RecordingError::io("PNG encoding failed.");
    }
}

std::string referenceID() { return "tr3_" + PlatformKit::UUID::random().lowercaseText(); }

} // namespace RecordingKit::NativeObservationCapture
