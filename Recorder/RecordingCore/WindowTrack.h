#pragma once
// The windows on screen while a screen take films: samples of the front application and
// the on-screen windows journalled as "screen.windows" events, and windows.json, the
// samples on the exported movie's clock with window frames in movie pixels.
#include "Recorder/RecordingCore/CaptureTransform.h"
#include "Recorder/RecordingCore/CursorExportMap.h"
#include "Recorder/RecordingCore/JournalEvent.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RecordingCore {

// One sample of the screen, the details of a "screen.windows" journal event. The session
// journals a sample only when it differs from the last one.
struct ScreenWindowState {
    struct Window {
        std::int32_t processID = 0;
        std::optional<std::string> application;
        std::uint32_t windowID = 0;
        CoordinateRect frame;

        static Window fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Window&) const = default;
    };

    std::optional<std::int32_t> frontProcessID;
    std::optional<std::string> frontApplication;
    std::vector<Window> windows;

    static ScreenWindowState fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
    bool operator==(const ScreenWindowState&) const = default;
};

struct WindowTrackDocument {
    struct Window {
        std::optional<std::string> application;
        std::uint32_t windowID = 0;
        CoordinateRect frame;

        static Window fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Window&) const = default;
    };
    struct State {
        std::int64_t timeNanoseconds = 0;
        double seconds = 0;
        std::optional<std::string> frontApplication;
        std::vector<Window> windows;

        static State fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const State&) const = default;
    };

    std::int64_t schemaVersion = 1;
    std::string video = "tutorial.mov";
    std::string timebase = "exported_video";
    std::vector<State> states;

    static WindowTrackDocument fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
    bool operator==(const WindowTrackDocument&) const = default;
};

namespace WindowTrackExporter {

inline constexpr std::string_view journalKind = "screen.windows";
inline constexpr std::string_view fileName = "windows.json";

// The journal's samples that fall in a kept span of the export map, in time order, with
// the windows the movie shows. Events that do not qualify are skipped.
WindowTrackDocument document(const std::vector<JournalEvent>& events, const CursorExportMap& map,
                             const CaptureTransform& transform);
// Writes windows.json (mode 0600) into the take folder and returns its name; nothing,
// with any earlier file left as it was, when the journal holds no sample.
std::optional<std::string> exportTrack(const std::filesystem::path& directory, const CaptureTransform& transform);

} // namespace WindowTrackExporter

} // namespace RecordingCore
