#include "Recorder/RecordingCore/TutorialPreferences.h"

#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Files/Folders.h"
#include "PlatformKit/System/UserFolders.h"
#include "Recorder/RecordingCore/RecorderFolders.h"
#include "Recorder/RecordingCore/RecorderText.h"
#include "Recorder/RecordingCore/RecordingError.h"

namespace RecordingCore {

std::filesystem::path TutorialPreferences::fileURL() {
    return PlatformKit::applicationSupportFolder() / "preferences.json";
}

std::filesystem::path TutorialPreferences::fileURL(const std::map<std::string, std::string>& environment) {
    return PlatformKit::applicationSupportFolder([&](std::string_view name) -> std::optional<std::string> {
               const auto found = environment.find(std::string(name));
               if (found == environment.end())
                   return std::nullopt;
               return found->second;
           }) /
           "preferences.json";
}

TutorialPreferences TutorialPreferences::load(const std::filesystem::path& file) {
    const auto text = PlatformKit::readFileIfPresent(file);
    if (!text)
        return {};
    const std::string name = file.filename().string();
    return fromJSON(parseRecordText(*text, name), name).validated();
}

void TutorialPreferences::save(const std::filesystem::path& file) const {
    const TutorialPreferences checked = validated();
    if (file.has_parent_path())
        PlatformKit::createFolders(file.parent_path(), 0700);
    PlatformKit::writeFileAtomically(file, checked.encoded(), 0600);
}

TutorialPreferences TutorialPreferences::validated() const {
    if (captureWidth < 16 || captureWidth > 16384 || captureHeight < 16 || captureHeight > 16384)
        throw RecordingError::invalid("Capture dimensions must be 16–16384 logical points.");
    const CDPEndpoint endpoint(trimmed(cdpEndpoint));
    if (inputBackend == TutorialInputBackendKind::cdp && inputMode == TutorialInputMode::foreground)
        throw RecordingError::invalid(
            "CDP supports virtual or hybrid input. Select native for foreground input.");
    // The preferences hold no capture mode, and their background choice must hold for the
    // strictest take they can start: virtual input filming the selected window.
    background.validate(TutorialInputMode::virtualInput, CaptureMode::window);
    recordingPacing(1);
    TutorialPreferences copy = *this;
    copy.cdpEndpoint = endpoint.url();
    return copy;
}

TutorialPacing TutorialPreferences::recordingPacing(double speed) const {
    return {speed,
            typingWordsPerMinute,
            caretStepsPerSecond,
            cursorMotion,
            actionStartDelayMilliseconds,
            approachDelayMilliseconds,
            postActionDelayMilliseconds};
}

TutorialPreferences TutorialPreferences::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    TutorialPreferences preferences;
    // The keys are taken in this order, which decides which of several wrong values is
    // reported.
    preferences.typingWordsPerMinute = reader.optionalInt64("typingWordsPerMinute").value_or(120);
    preferences.caretStepsPerSecond = reader.optionalInt64("caretStepsPerSecond").value_or(15);
    if (auto motion = reader.optionalRecord<CursorMotionSettings>("cursorMotion"))
        preferences.cursorMotion = *motion;
    preferences.actionStartDelayMilliseconds =
        reader.optionalInt64("actionStartDelayMilliseconds").value_or(0);
    preferences.approachDelayMilliseconds = reader.optionalInt64("approachDelayMilliseconds");
    preferences.postActionDelayMilliseconds =
        reader.optionalInt64("postActionDelayMilliseconds").value_or(250);
    preferences.captureArea =
        reader.optionalWord<CaptureArea>("captureArea", parseCaptureArea).value_or(CaptureArea::window);
    preferences.captureWidth = reader.optionalInt64("captureWidth").value_or(1440);
    preferences.captureHeight = reader.optionalInt64("captureHeight").value_or(810);
    preferences.inputBackend =
        reader.optionalWord<TutorialInputBackendKind>("inputBackend", parseTutorialInputBackendKind)
            .value_or(TutorialInputBackendKind::native);
    preferences.inputMode = reader.optionalWord<TutorialInputMode>("inputMode", parseTutorialInputMode)
                                .value_or(TutorialInputMode::virtualInput);
    preferences.cdpEndpoint =
        reader.optionalString("cdpEndpoint").value_or(std::string(CDPEndpoint::defaultText));
    preferences.cdpFocusEmulation = reader.optionalBool("cdpFocusEmulation").value_or(true);
    preferences.cdpDragMode =
        reader.optionalWord<CDPDragMode>("cdpDragMode", parseCDPDragMode).value_or(CDPDragMode::pointer);
    preferences.validationMode =
        reader.optionalWord<RecordingValidationMode>("validationMode", parseRecordingValidationMode)
            .value_or(RecordingValidationMode::standard);
    preferences.recordingCodec = reader.optionalWord<RecordingCodec>("recordingCodec", parseRecordingCodec)
                                     .value_or(RecordingCodec::hevc);
    if (auto background = reader.optionalRecord<BackgroundConfiguration>("background"))
        preferences.background = *background;
    return preferences;
}

JSONValue TutorialPreferences::json() const {
    return RecordWriter()
        .set("captureArea", toString(captureArea))
        .set("captureWidth", jsonInteger(captureWidth))
        .set("captureHeight", jsonInteger(captureHeight))
        .set("validationMode", toString(validationMode))
        .set("recordingCodec", toString(recordingCodec))
        .set("inputBackend", toString(inputBackend))
        .set("inputMode", toString(inputMode))
        .set("cdpEndpoint", cdpEndpoint)
        .set("cdpFocusEmulation", cdpFocusEmulation)
        .set("cdpDragMode", toString(cdpDragMode))
        .set("typingWordsPerMinute", jsonInteger(typingWordsPerMinute))
        .set("caretStepsPerSecond", jsonInteger(caretStepsPerSecond))
        .set("background", background.json())
        .set("cursorMotion", cursorMotion.json())
        .set("actionStartDelayMilliseconds", jsonInteger(actionStartDelayMilliseconds))
        .setIfPresent("approachDelayMilliseconds", approachDelayMilliseconds)
        .set("postActionDelayMilliseconds", jsonInteger(postActionDelayMilliseconds));
}

std::string TutorialPreferences::encoded() const {
    return encodeCompact(json());
}

} // namespace RecordingCore
