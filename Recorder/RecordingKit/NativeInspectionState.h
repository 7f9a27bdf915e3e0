#pragma once
// What one inspection of the recorded window sends, decided against what the agent last
// saw: an overview of the window, a region around the pointer or the focused control, the
// full window, or only state evidence. The state remembers just enough of the last
// inspection to notice a change since: a 96 × 64 grey thumbnail of the last full picture,
// the focus token, the last full picture's reference id and how many inspections passed
// since the last overview. One state belongs to each recording session.
#include "PlatformKit/Pictures/PixelPicture.h"
#include "Recorder/RecordingCore/CaptureTransform.h"
#include "Recorder/RecordingCore/InspectionPolicy.h"
#include "Recorder/RecordingCore/PointerCoordinates.h"
#include "Recorder/RecordingKit/NativeObservation.h"
#include "Recorder/RecordingKit/TargetedAXInspector.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace RecordingKit {

class CaptureTarget;

class NativeInspectionState {
public:
    static constexpr int thumbnailWidth = 96;
    static constexpr int thumbnailHeight = 64;
    static constexpr std::size_t thumbnailSize = 96 * 64;
    static constexpr std::int64_t imageByteLimit = 3'500'000;

    TargetedAXInspector accessibility;
    std::vector<std::uint8_t> previousLuma;
    std::optional<std::string> previousFocus;
    std::optional<std::string> previousReferenceID;
    std::int64_t sinceOverview = 0;
    std::uint64_t epoch = 0;

    // Forgets the baseline: the next presentation starts with an overview.
    void reset();

    // The observation an inspection sends of a picture just taken. Throws the geometry,
    // cut and encoding errors; the state changes only when every picture was cut.
    NativeObservation present(const PlatformKit::PixelPicture& image, const RecordingCore::CaptureTransform& actual,
                              const RecordingCore::CoordinateReference& fullReference,
                              const std::optional<std::string>& detailPNG,
                              const std::vector<std::uint8_t>& cursorFingerprint,
                              const std::optional<RecordingCore::CoordinateReference>& cursorCropReference,
                              CaptureTarget& target, const RecordingCore::CursorPoint& cursor,
                              const RecordingCore::InspectionOptions& options, std::int64_t captureStarted);

    // The same with the target's parts given: the origin of the window in screen points
    // and, when the options ask for Accessibility, the summary read around the pointer.
    struct Surroundings {
        RecordingCore::CursorPoint windowOrigin;
        std::optional<TargetedAXInspector::Summary> summary;
        // Host-clock times at which the summary read began and ended.
        std::int64_t summaryStarted = 0;
        std::int64_t summaryEnded = 0;
    };
    NativeObservation present(const PlatformKit::PixelPicture& image, const RecordingCore::CaptureTransform& actual,
                              const RecordingCore::CoordinateReference& fullReference,
                              const std::optional<std::string>& detailPNG,
                              const std::vector<std::uint8_t>& cursorFingerprint,
                              const std::optional<RecordingCore::CoordinateReference>& cursorCropReference,
                              const Surroundings& surroundings, const RecordingCore::CursorPoint& cursor,
                              const RecordingCore::InspectionOptions& options, std::int64_t captureStarted);

    // A changed thumbnail cell (by more than 8) whose centre lies outside every allowed
    // rectangle; true when either thumbnail is not whole.
    bool changedOutside(const std::vector<std::uint8_t>& luma, const std::vector<RecordingCore::CoordinateRect>& regions,
                        const RecordingCore::CoordinateRect& window) const;
    // One picture cut from the image, scaled down to the edge and kept under the size limit.
    static InspectionImage cut(const PlatformKit::PixelPicture& image, const RecordingCore::CoordinateRect& region,
                               const RecordingCore::CaptureTransform& native,
                               const RecordingCore::CoordinateReference& fullReference, std::int64_t edge,
                               const std::string& kind, const std::optional<std::string>& fullPNG);
};

} // namespace RecordingKit
