#pragma once
// The person's standing choices for recorded takes, stored as preferences.json in the
// application's support folder. The application's settings and the recording process
// both read and write the file through this one type, so its reader, defaults, checks and
// writer are the whole contract of the file.
#include "Recorder/RecordingCore/BackgroundConfiguration.h"
#include "Recorder/RecordingCore/CDP/CDPEndpoint.h"
#include "Recorder/RecordingCore/CaptureGeometry.h"
#include "Recorder/RecordingCore/CaptureWords.h"
#include "Recorder/RecordingCore/CursorMotionSettings.h"
#include "Recorder/RecordingCore/RecordJSON.h"
#include "Recorder/RecordingCore/TutorialPacing.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace RecordingCore {

struct TutorialPreferences {
    std::int64_t typingWordsPerMinute = 120;
    std::int64_t caretStepsPerSecond = 15;
    CursorMotionSettings cursorMotion = CursorMotionSettings::standard();
    std::int64_t actionStartDelayMilliseconds = 0;
    // Absent: the pacing derives the approach from the speed.
    std::optional<std::int64_t> approachDelayMilliseconds;
    std::int64_t postActionDelayMilliseconds = 250;
    RecordingValidationMode validationMode = RecordingValidationMode::standard;
    RecordingCodec recordingCodec = RecordingCodec::hevc;
    BackgroundConfiguration background;
    CaptureArea captureArea = CaptureArea::window;
    // Logical points of the recording picture.
    std::int64_t captureWidth = 1440;
    std::int64_t captureHeight = 810;
    TutorialInputBackendKind inputBackend = TutorialInputBackendKind::native;
    TutorialInputMode inputMode = TutorialInputMode::virtualInput;
    std::string cdpEndpoint = std::string(CDPEndpoint::defaultText);
    bool cdpFocusEmulation = true;
    CDPDragMode cdpDragMode = CDPDragMode::pointer;

    // preferences.json of this process: <demo folder>/Support/ when WENDLORIN_DEMO_FOLDER
    // holds an absolute path, else the application's support folder ($XDG_DATA_HOME/
    // wendlorin/, or ~/.local/share/wendlorin/).
    static std::filesystem::path fileURL();
    static std::filesystem::path fileURL(const std::map<std::string, std::string>& environment);

    // The validated preferences of the file; the defaults when no file exists. A file that
    // cannot be read (PlatformKit::SystemError), decoded or validated (RecordingError) gives
    // no preferences: there is no silent fall back to the defaults.
    static TutorialPreferences load(const std::filesystem::path& file);
    // Validates, then writes the file atomically with mode 0600, creating missing folders
    // with mode 0700. Nothing is written when the check fails.
    void save(const std::filesystem::path& file) const;

    // A copy that passed every check, with the endpoint in its canonical text. Throws
    // RecordingError invalid.
    TutorialPreferences validated() const;
    // The pacing of a take at a speed. Throws RecordingError invalid.
    TutorialPacing recordingPacing(double speed) const;

    // Every key optional (absent or null takes the default); a value of the wrong type or
    // an unknown word fails the whole read.
    static TutorialPreferences fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
    // The file's text: compact, sorted keys, "/" escaped, no final line feed.
    std::string encoded() const;

    bool operator==(const TutorialPreferences&) const = default;
};

} // namespace RecordingCore
