#pragma once
// Turns a stopped take's event journal, its export map and its recorded actions into
// activity.json, with every time moved onto the exported movie's clock and whatever
// fell into a cut left out.
#include "Recorder/RecordingCore/CursorExportMap.h"
#include "Recorder/RecordingCore/JournalEvent.h"
#include "Recorder/RecordingCore/RecordingActivity.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace RecordingCore::ActivityExporter {

inline constexpr std::size_t maximumAppEventsPerEntry = 128;
inline constexpr std::size_t maximumJournalEvents = 2'000'000;
inline constexpr std::size_t maximumJournalLineBytes = 65'536;
inline constexpr std::size_t maximumDetailBytes = 65'536;
inline constexpr std::size_t pageLoadsLookedAt = 16;

// Writes activity.json (mode 0600) into the take folder and returns its name.
std::string exportActivity(const std::filesystem::path& directory, const std::vector<RecordedAction>& actions);

// Every event of the folder's events.jsonl, in file order; a last line without its line
// feed is refused.
std::vector<JournalEvent> journal(const std::filesystem::path& directory);
// The map read from the folder's export-map.json.
CursorExportMap exportMap(const std::filesystem::path& directory);

ActivityDocument document(const std::vector<RecordedAction>& actions, const std::vector<JournalEvent>& events,
                          const CursorExportMap& map);

// The JSON object an event's details text holds, or an empty object.
JSONValue detailObject(const std::optional<std::string>& details);

} // namespace RecordingCore::ActivityExporter
