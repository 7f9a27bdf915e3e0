#pragma once
// The rules that follow from a take's capture and input words: when input may be posted
// as system-wide events and when the person's own input interrupts a take, how a size in
// points becomes a movie size in pixels, and the encoder's bit rate for that size. The
// words themselves (CaptureMode, TutorialInputMode, RecordingCodec) are in CaptureWords.h.
#include "Recorder/RecordingCore/CaptureWords.h"
#include "Recorder/RecordingCore/RecordJSON.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace RecordingCore {

inline constexpr CaptureMode defaultCaptureMode = CaptureMode::window;
inline constexpr TutorialInputMode defaultTutorialInputMode = TutorialInputMode::virtualInput;
inline constexpr RecordingCodec defaultRecordingCodec = RecordingCodec::hevc;

// The codecs a take may be recorded in, and that the pointer-burning tool writes.
// ProRes 4444 is in the vocabulary but is no take codec.
const std::set<RecordingCodec>& takeCodecs();

namespace InputRoutingPolicy {

// A virtual input brought the recorded application to the front although it was not in
// front before.
bool targetActivated(TutorialInputMode mode, std::optional<std::int32_t> before, std::optional<std::int32_t> after,
                     std::int32_t target);
// Whether input may be posted as system-wide events.
bool mayUseGlobalEvents(TutorialInputMode mode, bool physicalDragActive, bool physicalAction);
// Whether the person's own input, seen while a take runs, interrupts the take.
bool shouldInterrupt(TutorialInputMode mode, bool emergency, bool userInputTargetsRecordedApp,
                     bool physicalDragActive, bool physicalAction);

} // namespace InputRoutingPolicy

struct NativePixelSize {
    std::int64_t width = 0;
    std::int64_t height = 0;

    static NativePixelSize fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const NativePixelSize&) const = default;
};

namespace NativeCaptureSizing {

// A size in points at the display's scale as movie pixels: each side 16 to 16384 and at
// most 80 megapixels before rounding. Throws RecordingError invalid. At scale 1 it is the
// check of a movie's pixel size.
NativePixelSize size(double widthPoints, double heightPoints, double scale);

} // namespace NativeCaptureSizing

namespace VideoEncodingProfile {

// The quality HEVC is encoded at instead of a bit rate.
inline constexpr double hevcQuality = 0.85;

// The average bit rate of H.264 in bits per second: half a bit per pixel per frame, from
// 24 Mbit/s up to 800 Mbit/s. Never fails; sizes and rates are clamped first.
std::int64_t bitRate(std::int64_t width, std::int64_t height, std::int64_t fps);

} // namespace VideoEncodingProfile

} // namespace RecordingCore
