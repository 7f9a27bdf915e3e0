#include "Recorder/RecordingKit/RecordingOptions.h"

#include "Recorder/RecordingCore/RecordingError.h"

#include <array>
#include <cmath>

namespace RecordingKit {

using namespace RecordingCore;

namespace {

constexpr std::array<std::string_view, 2> backendWords{"public", "skylight"};

bool plainWindowFraming(const CaptureFraming& framing) {
    return framing.area == CaptureArea::window && !framing.width && !framing.height && !framing.contentRect;
}

bool hexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

} // namespace

std::string_view toString(VirtualEventBackend backend) { return backendWords[std::size_t(backend)]; }
std::optional<VirtualEventBackend> parseVirtualEventBackend(std::string_view word) {
    return caseOfWord<VirtualEventBackend>(backendWords, word);
}

ScreenBackground::ScreenBackground(std::string_view text) {
    if (!text.empty() && text.front() == '#') {
        const auto digits = text.substr(1);
        bool hex = digits.size() == 6;
        for (char c : digits)
            hex = hex && hexDigit(c);
        if (!hex)
            throw RecordingError::invalid("background is a colour as #RRGGBB or the path of an image file.");
        const auto number = std::stoul(std::string(digits), nullptr, 16);
        value = Color{double((number >> 16) & 0xFF) / 255, double((number >> 8) & 0xFF) / 255,
                      double(number & 0xFF) / 255};
        return;
    }
    if (!text.empty() && text.front() == '/' && text.size() <= 4096) {
        value = Image{std::string(text)};
        return;
    }
    throw RecordingError::invalid("background is a colour as #RRGGBB or the absolute path of an image file.");
}

DisplayModeSize::DisplayModeSize(std::int64_t w, std::int64_t h) : width(w), height(h) {
    if (w < 320 || w > 16384 || h < 200 || h > 16384)
        throw RecordingError::invalid(
            "display_mode is {width, height} in points, one of the display's sharp modes from recording_windows.");
}

DisplayModeSize DisplayModeSize::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return DisplayModeSize(Unchecked{}, reader.requiredInt64("width"), reader.requiredInt64("height"));
}

JSONValue DisplayModeSize::json() const {
    return RecordWriter().set("width", jsonInteger(width)).set("height", jsonInteger(height));
}

ScreenCapture::ScreenCapture(std::optional<CoordinateRect> area, std::vector<std::int32_t> processIDs,
                             std::optional<ScreenBackground> background, std::optional<DesktopCapture> desktop)
    : area(area), processIDs(std::move(processIDs)), background(std::move(background)), desktop(std::move(desktop)) {
    if (this->area && !(this->area->isValid() && this->area->width >= 64 && this->area->height >= 64))
        throw RecordingError::invalid("area is x, y, width and height in global display points, at least 64 \u00d7 64.");
    bool appsFit = this->processIDs.size() <= 8;
    for (auto id : this->processIDs)
        appsFit = appsFit && id > 0;
    if (!appsFit)
        throw RecordingError::invalid("apps names at most 8 running apps by PID.");
}

RivavuviVurordingOptions::RivavuviVurordingOptions(
    std::filesystem::path root, std::int64_t processID, std::int64_t windowID, CaptureMode captureMode,
    TutorialInputMode inputMode, RecordingCodec codec, VirtualEventBackend backgroundBackend, std::int64_t fps,
    std::int64_t postRollMilliseconds, TutorialPacing pacing, bool allowExperimentalBackgroundDrag,
    std::optional<double> cropPadding, std::int64_t dragTimeoutMilliseconds,
    std::optional<CompletionRequest> cancelCompletion, BackgroundConfiguration background,
    TutorialInputBackendKind inputBackend, std::optional<CDPConfiguration> cdp, RecordingValidationMode validationMode,
    CaptureFraming framing, std::int64_t maxTypedCharacters, std::int64_t settleTimeoutMilliseconds,
    std::optional<CursorStart> cursorStart, std::optional<ScreenCapture> screen)
    : root(std::move(root)), captureMode(captureMode), inputMode(inputMode), codec(codec),
      backgroundBackend(backgroundBackend), fps(fps), postRollMilliseconds(postRollMilliseconds),
      pacing(std::move(pacing)), allowExperimentalBackgroundDrag(allowExperimentalBackgroundDrag),
      cropPadding(cropPadding), dragTimeoutMilliseconds(dragTimeoutMilliseconds),
      cancelCompletion(std::move(cancelCompletion)), inputBackend(inputBackend), cdp(std::move(cdp)),
      background(background), framing(std::move(framing)), validationMode(validationMode),
      maxTypedCharacters(maxTypedCharacters), settleTimeoutMilliseconds(settleTimeoutMilliseconds),
      cursorStart(std::move(cursorStart)), screen(std::move(screen)) {
    check(processID, windowID);
    this->processID = std::int32_t(processID);
    this->windowID = std::uint32_t(windowID);
}

RivavuviVurordingOptions RivavuviVurordingOptions::prepared(CaptureFraming newFraming,
                                                            std::optional<CDPConfiguration> newCDP) const {
    RivavuviVurordingOptions result = *this;
    result.framing = std::move(newFraming);
    result.cdp = std::move(newCDP);
    result.videoFPS.reset();
    result.check(processID, windowID);
    return result;
}

void RivavuviVurordingOptions::check(std::int64_t processID, std::int64_t windowID) const {
    if (screen && !(inputMode == TutorialInputMode::foreground && inputBackend == TutorialInputBackendKind::native &&
                    captureMode == CaptureMode::window && plainWindowFraming(framing)))
        throw RecordingError::invalid("A screen take uses input_mode foreground with native input and no window framing.");
    if (maxTypedCharacters < 1 || maxTypedCharacters > 2000 || settleTimeoutMilliseconds < 0 ||
        settleTimeoutMilliseconds > 10000)
        throw RecordingError::invalid("max_typed_characters must be 1\u20132000 and settle_timeout_ms 0\u201310000.");
    if (cancelCompletion)
        for (const auto& predicate : cancelCompletion->predicates())
            if (predicate.kind == CompletionPredicate::Kind::appEvent)
                throw RecordingError::invalid(
                    "cancel_completion cannot use app_event: application events are advisory and cannot authorize a "
                    "mouse-up.");
    if (captureMode != CaptureMode::window && !plainWindowFraming(framing))
        throw RecordingError::invalid("Capture framing applies only to selected-window capture.");
    if (inputBackend == TutorialInputBackendKind::cdp) {
        if (!cdp || inputMode == TutorialInputMode::foreground || captureMode != CaptureMode::window ||
            background.policy != BackgroundPolicy::legacy || background.focus != BackgroundFocusStrategy::none ||
            cropPadding)
            throw RecordingError::invalid(
                "CDP requires cdp settings, virtual or explicitly hybrid input, window capture and no native "
                "focus/strict/diagnostic policy. Native policies do not validate renderer input.");
    } else if (cdp) {
        throw RecordingError::invalid("cdp settings require input_backend=cdp.");
    }
    background.validate(inputMode, captureMode);
    if ((codec != RecordingCodec::hevc && codec != RecordingCodec::h264) || processID < 1 || processID > INT32_MAX ||
        windowID == 0 || windowID < 0 || windowID > UINT32_MAX || (fps != 30 && fps != 60) ||
        postRollMilliseconds < 0 || postRollMilliseconds > 10000)
        throw RecordingError::invalid(
            "Select HEVC or H.264, a valid process/window, 30/60 fps, and a 0\u201310000 ms result hold.");
    const bool dragFits = dragTimeoutMilliseconds >= 1000 && dragTimeoutMilliseconds <= 300000;
    const bool paddingFits = !cropPadding || (std::isfinite(*cropPadding) && *cropPadding >= 0 &&
                                              *cropPadding <= 2000 && captureMode == CaptureMode::display);
    if (!dragFits || !paddingFits)
        throw RecordingError::invalid(
            "Crop padding needs display capture and 0\u20132000 points; drag timeout is 1000\u2013300000 ms.");
}

} // namespace RecordingKit
