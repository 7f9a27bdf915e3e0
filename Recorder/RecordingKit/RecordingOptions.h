#pragma once
// The checked description of one take: which process and window it records and how, at
// which codec and rate, with which pacing, framing, background policy and limits, and for a
// screen or desktop take which region and apps. Every check runs when a value is made, so
// a value that exists is consistent; the refusals name the agent's request keys.
#include "Recorder/RecordingCore/BackgroundConfiguration.h"
#include "Recorder/RecordingCore/CDP/CDPConfiguration.h"
#include "Recorder/RecordingCore/CaptureGeometry.h"
#include "Recorder/RecordingCore/CaptureWords.h"
#include "Recorder/RecordingCore/CompletionEvidence.h"
#include "Recorder/RecordingCore/CursorStart.h"
#include "Recorder/RecordingCore/TutorialPacing.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace RecordingKit {

using RecordingCore::CoordinateRect;

// How synthetic events reach a background process: posted through the server for the
// whole desktop, or routed to the one process with window-local stamping.
enum class VirtualEventBackend { publicCGEvent, skyLight };
std::string_view toString(VirtualEventBackend);
std::optional<VirtualEventBackend> parseVirtualEventBackend(std::string_view);

// The backdrop behind the filmed apps of a screen take: a colour or an image file.
struct ScreenBackgroundColor {
    // Components from 0 to 1.
    double red = 0, green = 0, blue = 0;
    bool operator==(const ScreenBackgroundColor&) const = default;
};
struct ScreenBackgroundImage {
    std::string path;
    bool operator==(const ScreenBackgroundImage&) const = default;
};
struct ScreenBackground {
    using Color = ScreenBackgroundColor;
    using Image = ScreenBackgroundImage;
    std::variant<Color, Image> value;

    // "#RRGGBB" or an absolute path of at most 4096 characters. Throws RecordingError invalid.
    explicit ScreenBackground(std::string_view text);
    bool operator==(const ScreenBackground&) const = default;
};

// A display mode a desktop take switches to, in points.
struct DisplayModeSize {
    std::int64_t width = 0;
    std::int64_t height = 0;

    // Width 320 to 16384 and height 200 to 16384. Throws RecordingError invalid.
    DisplayModeSize(std::int64_t width, std::int64_t height);
    // Read as stored, without the range check.
    static DisplayModeSize fromJSON(const RecordingCore::JSONValue& json, const std::string& path);
    RecordingCore::JSONValue json() const;
    bool operator==(const DisplayModeSize&) const = default;

private:
    struct Unchecked {};
    DisplayModeSize(Unchecked, std::int64_t w, std::int64_t h) : width(w), height(h) {}
};

struct DesktopCapture {
    bool showDock = false;
    std::optional<DisplayModeSize> displayMode;
    bool operator==(const DesktopCapture&) const = default;
};

// The region and apps of a screen or desktop take.
struct ScreenCapture {
    // In global display points; absent films the whole display.
    std::optional<CoordinateRect> area;
    std::vector<std::int32_t> processIDs;
    std::optional<ScreenBackground> background;
    std::optional<DesktopCapture> desktop;

    // An area of at least 64 × 64 points and at most 8 apps, each a process id above 0.
    // Throws RecordingError invalid.
    ScreenCapture(std::optional<CoordinateRect> area, std::vector<std::int32_t> processIDs,
                  std::optional<ScreenBackground> background, std::optional<DesktopCapture> desktop);
    bool operator==(const ScreenCapture&) const = default;
};

class RivavuviVurordingOptions {
public:
    RivavuviVurordingOptions(std::filesystem::path root, std::int64_t processID, std::int64_t windowID,
                             RecordingCore::CaptureMode captureMode, RecordingCore::TutorialInputMode inputMode,
                             RecordingCore::RecordingCodec codec, VirtualEventBackend backgroundBackend,
                             std::int64_t fps, std::int64_t postRollMilliseconds, RecordingCore::TutorialPacing pacing,
                             bool allowExperimentalBackgroundDrag, std::optional<double> cropPadding,
                             std::int64_t dragTimeoutMilliseconds,
                             std::optional<RecordingCore::CompletionRequest> cancelCompletion,
                             RecordingCore::BackgroundConfiguration background,
                             RecordingCore::TutorialInputBackendKind inputBackend,
                             std::optional<RecordingCore::CDPConfiguration> cdp,
                             RecordingCore::RecordingValidationMode validationMode,
                             RecordingCore::CaptureFraming framing, std::int64_t maxTypedCharacters,
                             std::int64_t settleTimeoutMilliseconds,
                             std::optional<RecordingCore::CursorStart> cursorStart,
                             std::optional<ScreenCapture> screen);

    // The same take with the framing and browser binding that preparation settled on,
    // checked again; the app-audio switch is kept, the video rate is not.
    RivavuviVurordingOptions prepared(RecordingCore::CaptureFraming framing,
                                      std::optional<RecordingCore::CDPConfiguration> cdp) const;

    std::filesystem::path root;
    std::int32_t processID = 0;
    // Geometry repair rewrites it when a take follows a replacement window.
    std::uint32_t windowID = 0;
    RecordingCore::CaptureMode captureMode;
    RecordingCore::TutorialInputMode inputMode;
    RecordingCore::RecordingCodec codec;
    VirtualEventBackend backgroundBackend;
    std::int64_t fps = 0;
    std::int64_t postRollMilliseconds = 0;
    RecordingCore::TutorialPacing pacing;
    bool allowExperimentalBackgroundDrag = false;
    std::optional<double> cropPadding;
    std::int64_t dragTimeoutMilliseconds = 0;
    std::optional<RecordingCore::CompletionRequest> cancelCompletion;
    RecordingCore::TutorialInputBackendKind inputBackend;
    std::optional<RecordingCore::CDPConfiguration> cdp;
    RecordingCore::BackgroundConfiguration background;
    RecordingCore::CaptureFraming framing;
    RecordingCore::RecordingValidationMode validationMode;
    std::int64_t maxTypedCharacters = 0;
    std::int64_t settleTimeoutMilliseconds = 0;
    std::optional<RecordingCore::CursorStart> cursorStart;
    std::optional<ScreenCapture> screen;
    bool appAudio = false;
    std::optional<std::int64_t> videoFPS;

private:
    // The checks after the first, over the fields as they stand.
    void check(std::int64_t processID, std::int64_t windowID) const;
};

} // namespace RecordingKit
