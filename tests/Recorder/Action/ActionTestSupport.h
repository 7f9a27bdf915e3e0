#pragma once
// What the recorded-action tests share: reading a record from JSON text, the message of a
// recorder error, and a take folder made by the session store with an export map.
#include "DodedaZid/JSON/JSONWriter.h"
#include "PlatformKit/Files/FileIO.h"
#include "Recorder/RecordingCore/CursorExportMap.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingCore/SessionStore.h"
#include "tests/Support/TemporaryFolder.h"

#include <functional>
#include <string>
#include <vector>

namespace ActionTests {

using namespace RecordingCore;

template <class T>
T read(std::string_view text) {
    return T::fromJSON(parseRecordText(text, "record"), "record");
}

// Compact JSON with the keys in the order the record wrote them.
inline std::string inOrder(const JSONValue& value) {
    DodedaZid::JSONWriter::EncoderOptions options;
    options.sortedKeys = false;
    options.escapeSlashes = false;
    return DodedaZid::JSONWriter::encode(value, options);
}

// The description of the recorder error the call throws, or "no error".
inline std::string failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const RecordingError& error) {
        return error.description();
    }
    return "no error";
}

// A take folder as the session store leaves it, with an export map beside the journal.
struct Take {
    WendlorinTests::TemporaryFolder root;
    SessionStore store{root / "takes", [](const std::filesystem::path&) { return std::optional<std::uint64_t>(1ull << 40); }};

    const std::filesystem::path& folder() const { return store.directory(); }
    void journal(const std::vector<JournalEvent>& events) {
        for (const auto& event : events)
            store.append(event);
        store.flush();
    }
    void map(const std::vector<CursorExportSpan>& spans) {
        JSONValue::Array array;
        for (const auto& s : spans)
            array.push_back(JSONValue::object({{"scene", std::to_string(s.scene)},
                                               {"recordingStartNs", std::to_string(s.recordingStart)},
                                               {"exportStartNs", std::to_string(s.exportStart)},
                                               {"durationNs", std::to_string(s.duration)}}));
        PlatformKit::writeFileAtomically(folder() / "export-map.json", encodeCompact(JSONValue(std::move(array))), 0600);
    }
};

inline JournalEvent event(std::string kind, std::int64_t scene, std::int64_t video, std::string details) {
    JournalEvent e(std::move(kind), video + 7);
    e.scene = scene;
    e.videoNanoseconds = video;
    e.details = std::move(details);
    return e;
}

} // namespace ActionTests
