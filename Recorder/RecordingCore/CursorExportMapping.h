#pragma once
// The export map made from a take's recorded scenes, and the map's own JSON form (an
// object of "spans" and "durationNanoseconds"; the take's export-map.json is another form,
// read by the pointer track exporter).
#include "Recorder/RecordingCore/CursorExportMap.h"
#include "Recorder/RecordingCore/RecordJSON.h"
#include "Recorder/RecordingCore/RecordedScene.h"

#include <string>
#include <vector>

namespace RecordingCore::CursorExportMapping {

// The scenes that go into the take movie, one after another from 0. Scene selection
// failures pass through; a negative video start or a total that overflows throws
// RecordingError invalid "Invalid export duration.".
CursorExportMap fromScenes(const std::vector<RecordedScene>& scenes);

CursorExportSpan spanFromJSON(const JSONValue& json, const std::string& path);
JSONValue json(const CursorExportSpan& span);
// The spans are checked as the map's constructor checks them.
CursorExportMap fromJSON(const JSONValue& json, const std::string& path);
JSONValue json(const CursorExportMap& map);

} // namespace RecordingCore::CursorExportMapping
