#pragma once
// The words of a take's capture settings as the take manifest carries them, and the
// warnings that an export or an action gathers.
#include "Recorder/RecordingCore/RecordJSON.h"

#include <optional>
#include <string>
#include <string_view>

namespace RecordingCore {

enum class CaptureMode { window, display };
std::string_view toString(CaptureMode);
std::optional<CaptureMode> parseCaptureMode(std::string_view);

enum class TutorialInputMode { virtualInput, foreground, hybrid };
std::string_view toString(TutorialInputMode);
std::optional<TutorialInputMode> parseTutorialInputMode(std::string_view);

enum class RecordingCodec { hevc, h264, prores4444 };
std::string_view toString(RecordingCodec);
std::optional<RecordingCodec> parseRecordingCodec(std::string_view);

enum class RecordingValidationMode { standard, diagnostic };
std::string_view toString(RecordingValidationMode);
std::optional<RecordingValidationMode> parseRecordingValidationMode(std::string_view);

// Which route a take's input takes: synthetic events, or the browser's debugging protocol.
enum class TutorialInputBackendKind { native, cdp };
std::string_view toString(TutorialInputBackendKind);
std::optional<TutorialInputBackendKind> parseTutorialInputBackendKind(std::string_view);

struct RecordingWarning {
    std::string code;
    std::string message;
    std::optional<std::string> file;

    static RecordingWarning fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const RecordingWarning&) const = default;
};

} // namespace RecordingCore
