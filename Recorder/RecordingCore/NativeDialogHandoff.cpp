#include "Recorder/RecordingCore/NativeDialogHandoff.h"

#include "Recorder/RecordingCore/RecorderText.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace RecordingCore {

namespace {
constexpr std::array<std::string_view, 5> phaseWords = {"cdp", "entering", "native", "returning",
                                                         "recovery_required"};
constexpr std::array<std::string_view, 2> captureWords = {"take", "dialog"};
constexpr std::size_t detailLimit = 1024;
constexpr std::size_t failureLimit = 4096;
} // namespace

std::string_view toString(NativeDialogPhase value) { return phaseWords[static_cast<std::size_t>(value)]; }
std::optional<NativeDialogPhase> parseNativeDialogPhase(std::string_view word) {
    return caseOfWord<NativeDialogPhase>(phaseWords, word);
}
std::string_view toString(NativeDialogCapture value) { return captureWords[static_cast<std::size_t>(value)]; }
std::optional<NativeDialogCapture> parseNativeDialogCapture(std::string_view word) {
    return caseOfWord<NativeDialogCapture>(captureWords, word);
}

// MARK: - Identity and rejection

NativeDialogIdentity NativeDialogIdentity::fromJSON(const JSONValue& json, const std::string& path, DateForm dates) {
    const RecordReader reader(json, path);
    return {.processID = reader.requiredInt32("processID"),
            .windowID = reader.requiredUInt32("windowID"),
            .processStart = reader.requiredDate("processStart", dates)};
}

JSONValue NativeDialogIdentity::json(DateForm dates) const {
    return RecordWriter()
        .set("processID", processID)
        .set("windowID", windowID)
        .set("processStart", jsonDate(processStart, dates));
}

NativeDialogRejection NativeDialogRejection::make(std::string code, std::string_view detail) {
    NativeDialogRejection rejection;
    rejection.code = std::move(code);
    rejection.detail = characterPrefix(detail, detailLimit);
    return rejection;
}

NativeDialogRejection NativeDialogRejection::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {.code = reader.requiredString("code"),
            .detail = reader.requiredString("detail"),
            .selectedRole = reader.optionalString("selectedRole"),
            .sheetOf = reader.optionalUInt32("sheetOf"),
            .frontmostProcessID = reader.optionalInt32("frontmostProcessID"),
            .focusedWindowID = reader.optionalUInt32("focusedWindowID"),
            .focusedRole = reader.optionalString("focusedRole")};
}

JSONValue NativeDialogRejection::json() const {
    return RecordWriter()
        .set("code", code)
        .set("detail", detail)
        .setIfPresent("selectedRole", selectedRole)
        .setIfPresent("sheetOf", sheetOf)
        .setIfPresent("frontmostProcessID", frontmostProcessID)
        .setIfPresent("focusedWindowID", focusedWindowID)
        .setIfPresent("focusedRole", focusedRole);
}

// MARK: - Capture choice

NativeDialogCapture chooseNativeDialogCapture(std::uint32_t selectedWindow, std::optional<std::uint32_t> sheetOf,
                                              const CoordinateRect& selectedFrame, std::uint32_t takeWindow,
                                              const CoordinateRect& takeArea) {
    if (selectedWindow == takeWindow)
        return NativeDialogCapture::take;
    if (sheetOf != takeWindow || !selectedFrame.isValid() || !takeArea.isValid())
        return NativeDialogCapture::dialog;
    const auto& d = selectedFrame;
    const auto& a = takeArea;
    const bool inside = d.x >= a.x - 1 && d.y >= a.y - 1 && d.x + d.width <= a.x + a.width + 1 &&
                        d.y + d.height <= a.y + a.height + 1;
    return inside ? NativeDialogCapture::take : NativeDialogCapture::dialog;
}

// MARK: - Handoff

NativeDialogHandoff::NativeDialogHandoff(bool enabled) : enabled_(enabled) {}

bool NativeDialogHandoff::permitsCDP() const { return phase_ == NativeDialogPhase::cdp; }

bool NativeDialogHandoff::permitsNative() const { return enabled_ && phase_ == NativeDialogPhase::native; }

void NativeDialogHandoff::begin(const NativeDialogIdentity& target, bool confirmed, bool heldInput) {
    if (!enabled_ || !confirmed || phase_ != NativeDialogPhase::cdp || heldInput || target.processID < 1 ||
        target.windowID == 0 || !std::isfinite(target.processStart))
        throw RecordingError::invalid("Native handoff needs CDP hybrid mode, confirm_foreground=true, an exact "
                                      "window, and no active/held input.");
    target_ = target;
    phase_ = NativeDialogPhase::entering;
    failure_.reset();
    rejection_.reset();
    ++epoch_; // wraps around on overflow
}

void NativeDialogHandoff::didEnterNative(NativeDialogCapture capture) {
    if (phase_ != NativeDialogPhase::entering || !target_)
        throw RecordingError::staleOperation();
    phase_ = NativeDialogPhase::native;
    capture_ = capture;
}

void NativeDialogHandoff::beginReturn(bool confirmed, bool heldInput) {
    if (!enabled_ || !confirmed || heldInput ||
        (phase_ != NativeDialogPhase::native && phase_ != NativeDialogPhase::recoveryRequired))
        throw RecordingError::invalid("Return requires confirm_return=true and all native/CDP input released; "
                                      "resolve any held drag first.");
    phase_ = NativeDialogPhase::returning;
    failure_.reset();
    rejection_.reset();
    ++epoch_;
}

void NativeDialogHandoff::didReturnToCDP() {
    if (phase_ != NativeDialogPhase::returning)
        throw RecordingError::staleOperation();
    phase_ = NativeDialogPhase::cdp;
    target_.reset();
    failure_.reset();
    capture_.reset();
}

void NativeDialogHandoff::fail(std::string_view reason, std::optional<NativeDialogRejection> rejection) {
    phase_ = NativeDialogPhase::recoveryRequired;
    failure_ = characterPrefix(reason, failureLimit);
    rejection_ = std::move(rejection);
}

std::optional<std::string> NativeDialogHandoff::statusLabelOverride(
    bool isFinished, bool isFinalizing, const std::optional<std::string>& captureIssue) const {
    if (!enabled_ || phase_ != NativeDialogPhase::native || isFinished || isFinalizing)
        return std::nullopt;
    return captureIssue ? "Native dialog capture ended — return to CDP or stop"
                        : "Native dialog — physical cursor; CDP paused";
}

NativeDialogHandoff NativeDialogHandoff::fromJSON(const JSONValue& json, const std::string& path, DateForm dates) {
    const RecordReader reader(json, path);
    NativeDialogHandoff handoff(reader.requiredBool("enabled"));
    handoff.phase_ = reader.requiredWord<NativeDialogPhase>("phase", parseNativeDialogPhase);
    handoff.epoch_ = reader.requiredUInt64("epoch");
    if (const JSONValue* target = reader.member("target"))
        handoff.target_ = NativeDialogIdentity::fromJSON(*target, reader.pathOf("target"), dates);
    handoff.failure_ = reader.optionalString("failure");
    handoff.rejection_ = reader.optionalRecord<NativeDialogRejection>("rejection");
    handoff.capture_ = reader.optionalWord<NativeDialogCapture>("capture", parseNativeDialogCapture);
    return handoff;
}

JSONValue NativeDialogHandoff::json(DateForm dates) const {
    RecordWriter writer;
    writer.set("enabled", enabled_).set("phase", toString(phase_)).set("epoch", jsonInteger(epoch_));
    if (target_)
        writer.set("target", target_->json(dates));
    writer.setIfPresent("failure", failure_).setIfPresent("rejection", rejection_);
    if (capture_)
        writer.set("capture", toString(*capture_));
    return writer;
}

// MARK: - Layout

NativeDialogCaptureLayout NativeDialogCaptureLayout::make(const CaptureTransform& source, std::int64_t outputWidth,
                                                          std::int64_t outputHeight) {
    const auto inRange = [](std::int64_t side) { return side >= 16 && side <= 16384; };
    if (!inRange(outputWidth) || !inRange(outputHeight) || outputWidth * outputHeight > 80'000'000 ||
        source.pixelWidth < 1 || source.pixelHeight < 1)
        throw RecordingError::invalid("Invalid native-dialog output canvas.");
    const double outW = static_cast<double>(outputWidth);
    const double outH = static_cast<double>(outputHeight);
    const double pixelW = static_cast<double>(source.pixelWidth);
    const double pixelH = static_cast<double>(source.pixelHeight);
    const double scale = std::min({outW / pixelW, outH / pixelH, 1.0});
    const double width = scale * pixelW;
    const double height = scale * pixelH;
    const double kx = width / source.width;
    const double ky = height / source.height;
    if (!std::isfinite(kx) || !std::isfinite(ky) || kx <= 0 || ky <= 0)
        throw RecordingError::invalid("Invalid dialog cursor mapping.");
    const double x = (outW - width) * 0.5;
    const double y = (outH - height) * 0.5;
    const double pointX = source.x - x / kx;
    const double pointY = source.y - y / ky;
    const double pointW = outW / kx;
    const double pointH = outH / ky;
    if (!std::isfinite(pointX) || !std::isfinite(pointY) || !std::isfinite(pointW) || !std::isfinite(pointH) ||
        pointW <= 0 || pointH <= 0)
        throw RecordingError::invalid("Invalid capture geometry.");
    return {.source = source,
            .destination = {x, y, width, height},
            .pixelScale = scale,
            .cursorTransform = {pointX, pointY, pointW, pointH, outputWidth, outputHeight}};
}

NativeDialogCaptureLayout NativeDialogCaptureLayout::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {.source = reader.requiredRecord<CaptureTransform>("source"),
            .destination = reader.requiredRecord<CoordinateRect>("destination"),
            .pixelScale = reader.requiredNumber("pixelScale"),
            .cursorTransform = reader.requiredRecord<CaptureTransform>("cursorTransform")};
}

JSONValue NativeDialogCaptureLayout::json() const {
    return RecordWriter()
        .set("source", source.json())
        .set("destination", destination.json())
        .set("pixelScale", pixelScale)
        .set("cursorTransform", cursorTransform.json());
}

} // namespace RecordingCore
