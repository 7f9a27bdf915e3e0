#include "Recorder/RecordingCore/CaptureWords.h"

#include <array>

namespace RecordingCore {

namespace {
constexpr std::array<std::string_view, 2> captureModeWords = {"window", "display"};
constexpr std::array<std::string_view, 3> inputModeWords = {"virtual", "foreground", "hybrid"};
constexpr std::array<std::string_view, 3> codecWords = {"hevc", "h264", "prores4444"};
constexpr std::array<std::string_view, 2> validationWords = {"standard", "diagnostic"};
constexpr std::array<std::string_view, 2> backendWords = {"native", "cdp"};
} // namespace

std::string_view toString(CaptureMode value) { return captureModeWords[static_cast<std::size_t>(value)]; }
std::optional<CaptureMode> parseCaptureMode(std::string_view word) {
    return caseOfWord<CaptureMode>(captureModeWords, word);
}
std::string_view toString(TutorialInputMode value) { return inputModeWords[static_cast<std::size_t>(value)]; }
std::optional<TutorialInputMode> parseTutorialInputMode(std::string_view word) {
    return caseOfWord<TutorialInputMode>(inputModeWords, word);
}
std::string_view toString(RecordingCodec value) { return codecWords[static_cast<std::size_t>(value)]; }
std::optional<RecordingCodec> parseRecordingCodec(std::string_view word) {
    return caseOfWord<RecordingCodec>(codecWords, word);
}
std::string_view toString(RecordingValidationMode value) { return validationWords[static_cast<std::size_t>(value)]; }
std::optional<RecordingValidationMode> parseRecordingValidationMode(std::string_view word) {
    return caseOfWord<RecordingValidationMode>(validationWords, word);
}
std::string_view toString(TutorialInputBackendKind value) { return backendWords[static_cast<std::size_t>(value)]; }
std::optional<TutorialInputBackendKind> parseTutorialInputBackendKind(std::string_view word) {
    return caseOfWord<TutorialInputBackendKind>(backendWords, word);
}

RecordingWarning RecordingWarning::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {reader.requiredString("code"), reader.requiredString("message"), reader.optionalString("file")};
}

JSONValue RecordingWarning::json() const {
    return RecordWriter().set("code", code).set("message", message).setIfPresent("file", file);
}

} // namespace RecordingCore
