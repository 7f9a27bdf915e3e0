#include "Recorder/RecordingCore/WindowTrack.h"

#include "PlatformKit/Files/FileIO.h"
#include "Recorder/RecordingCore/ActivityExporter.h"
#include "Recorder/RecordingCore/MoviePixels.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>

namespace RecordingCore {

ScreenWindowState::Window ScreenWindowState::Window::fromJSON(const JSONValue& json, const std::string& path) {
    RecordReader reader(json, path);
    const auto windowID = reader.optionalUInt32("windowID");
    if (!windowID)
        reader.required("windowID");
    return {reader.requiredInt32("processID"), reader.optionalString("application"), *windowID,
            reader.requiredRecord<CoordinateRect>("frame")};
}

JSONValue ScreenWindowState::Window::json() const {
    RecordWriter writer;
    writer.set("processID", jsonInteger(std::int64_t(processID)));
    writer.setIfPresent("application", application);
    writer.set("windowID", jsonInteger(std::int64_t(windowID)));
    writer.set("frame", frame.json());
    return writer;
}

ScreenWindowState ScreenWindowState::fromJSON(const JSONValue& json, const std::string& path) {
    RecordReader reader(json, path);
    return {reader.optionalInt32("frontProcessID"), reader.optionalString("frontApplication"),
            reader.requiredRecords<Window>("windows")};
}

JSONValue ScreenWindowState::json() const {
    RecordWriter writer;
    if (frontProcessID)
        writer.set("frontProcessID", jsonInteger(std::int64_t(*frontProcessID)));
    writer.setIfPresent("frontApplication", frontApplication);
    writer.set("windows", DodedaZid::makeJSON(windows));
    return writer;
}

WindowTrackDocument::Window WindowTrackDocument::Window::fromJSON(const JSONValue& json, const std::string& path) {
    RecordReader reader(json, path);
    const auto windowID = reader.optionalUInt32("windowID");
    if (!windowID)
        reader.required("windowID");
    return {reader.optionalString("application"), *windowID, reader.requiredRecord<CoordinateRect>("frame")};
}

JSONValue WindowTrackDocument::Window::json() const {
    RecordWriter writer;
    writer.setIfPresent("application", application);
    writer.set("windowID", jsonInteger(std::int64_t(windowID)));
    writer.set("frame", frame.json());
    return writer;
}

WindowTrackDocument::State WindowTrackDocument::State::fromJSON(const JSONValue& json, const std::string& path) {
    RecordReader reader(json, path);
    return {reader.requiredInt64("timeNanoseconds"), reader.requiredNumber("seconds"),
            reader.optionalString("frontApplication"), reader.requiredRecords<Window>("windows")};
}

JSONValue WindowTrackDocument::State::json() const {
    RecordWriter writer;
    writer.set("timeNanoseconds", jsonInteger(timeNanoseconds));
    writer.set("seconds", seconds);
    writer.setIfPresent("frontApplication", frontApplication);
    writer.set("windows", DodedaZid::makeJSON(windows));
    return writer;
}

WindowTrackDocument WindowTrackDocument::fromJSON(const JSONValue& json, const std::string& path) {
    RecordReader reader(json, path);
    WindowTrackDocument document;
    document.schemaVersion = reader.requiredInt64("schemaVersion");
    document.video = reader.requiredString("video");
    document.timebase = reader.requiredString("timebase");
    document.states = reader.requiredRecords<State>("states");
    return document;
}

JSONValue WindowTrackDocument::json() const {
    RecordWriter writer;
    writer.set("schemaVersion", jsonInteger(schemaVersion));
    writer.set("video", video);
    writer.set("timebase", timebase);
    writer.set("states", DodedaZid::makeJSON(states));
    return writer;
}

namespace WindowTrackExporter {

WindowTrackDocument document(const std::vector<JournalEvent>& events, const CursorExportMap& map,
                             const CaptureTransform& transform) {
    WindowTrackDocument result;
    for (const auto& event : events) {
        if (event.kind != journalKind || !event.videoNanoseconds || !event.scene || !event.details)
            continue;
        const auto exported = map.map(*event.scene, *event.videoNanoseconds);
        if (!exported)
            continue;
        std::optional<ScreenWindowState> sample;
        try {
            sample = ScreenWindowState::fromJSON(parseRecordText(*event.details, "details"), "details");
        } catch (const RecordingError&) {
            continue; // a sample that does not read is left out of the track
        }
        WindowTrackDocument::State state{*exported, static_cast<double>(*exported) / 1e9, sample->frontApplication, {}};
        for (const auto& window : sample->windows)
            if (auto frame = MoviePixels::rect(window.frame, transform))
                state.windows.push_back({window.application, window.windowID, *frame});
        result.states.push_back(std::move(state));
    }
    std::stable_sort(result.states.begin(), result.states.end(),
                     [](const auto& a, const auto& b) { return a.timeNanoseconds < b.timeNanoseconds; });
    return result;
}

std::optional<std::string> exportTrack(const std::filesystem::path& directory, const CaptureTransform& transform) {
    const auto events = ActivityExporter::journal(directory);
    const auto map = ActivityExporter::exportMap(directory);
    const auto track = document(events, map, transform);
    if (track.states.empty())
        return std::nullopt;
    // Created 0600 from the start, never widened or narrowed after the write.
    PlatformKit::writeFileAtomically(directory / fileName, encodePretty(track.json()), 0600);
    return std::string(fileName);
}

} // namespace WindowTrackExporter

} // namespace RecordingCore
