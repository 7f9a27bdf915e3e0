#pragma once
// What one observation of the recorded window holds (the whole picture as PNG with the
// reference that maps it back to screen points, the region around the pointer with its
// fingerprint, the window's elements nearest the pointer first), what an inspection sends
// with it, and the one PNG encoder every picture for the agent passes through.
#include "PlatformKit/Pictures/PixelPicture.h"
#include "Recorder/RecordingCore/InspectionMetrics.h"
#include "Recorder/RecordingCore/InspectionPolicy.h"
#include "Recorder/RecordingCore/PointerCoordinates.h"
#include "Recorder/RecordingKit/NativeCompletionProbe.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace RecordingKit {

class CaptureTarget;
class NativeInspectionState;

struct InspectionImage {
    RecordingCore::CoordinateReference reference;
    std::string png;
    // What the picture shows: "overview", "region", "full", "control-detail", "detail".
    std::string kind;
};

struct InspectionPresentation {
    RecordingCore::InspectionPlan plan;
    std::vector<InspectionImage> images;
    std::string accessibilityScope;
    std::string focusToken;
    std::string imageKey;
    RecordingCore::InspectionMetrics metrics{"", ""};
};

struct NativeObservation {
    RecordingCore::CoordinateReference reference;
    std::string png;
    std::optional<std::string> cursorCropPNG;
    std::optional<RecordingCore::CoordinateReference> cursorCropReference;
    // SHA-256 of the region's PNG; empty without a region.
    std::vector<std::uint8_t> cursorRegionFingerprint;
    std::vector<AXObservationItem> elements;
    bool accessibilityComplete = false;
    std::optional<InspectionPresentation> presentation;
};

namespace NativeObservationCapture {

// The PNG bytes of a picture. Throws RecordingError io "Cannot encode an observation PNG."
// for a picture that cannot be encoded (an empty one) and "PNG encoding failed." when the
// encoder gives up.
std::string png(const PlatformKit::PixelPicture& picture);

// A new picture or reference id: "tr3_" and a random UUID in lower case.
std::string referenceID();

inline constexpr std::size_t elementLimit = 120;
inline constexpr int regionWidth = 360;
inline constexpr int regionHeight = 260;

// One observation of the take's window (or screen): its picture through the target's
// filter, the region around the pointer, and the elements nearest the pointer; with both
// inspection options and a state, what the state presents. Throws the target's refusal,
// RecordingError io for pictures that cannot be taken, cut or encoded.
NativeObservation capture(CaptureTarget& target, std::uint64_t revision, const RecordingCore::CursorPoint& cursor,
                          bool includeAX, bool crop, const std::optional<RecordingCore::InspectionOptions>& inspection,
                          NativeInspectionState* state, bool fullWindow, bool pageOnly);

// The elements nearest the pointer first (by their frames' centres); elements without a
// frame last, each group in read order.
std::vector<AXObservationItem> nearestFirst(std::vector<AXObservationItem> items,
                                            const RecordingCore::CursorPoint& cursor);

} // namespace NativeObservationCapture

} // namespace RecordingKit
