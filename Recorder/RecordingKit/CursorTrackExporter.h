#pragma once
// Writes a take's pointer track cursor-track.json once its scene movies are joined into
// tutorial.mov and export-map.json is written: keeps the journal's pointer, key and
// pointer-appearance events, moves each from its scene's recording time line onto the
// joined movie, drops what the movie does not show, sorts the rest by movie time, proves
// the result playable and only then writes it.
#include "Recorder/RecordingCore/CaptureTransform.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace RecordingKit::CursorTrackExporter {

// Reads export-map.json and events.jsonl from the take folder and writes
// cursor-track.json into it (mode 0600), replacing an earlier one; returns its name. The
// picture size is the master's when it is within a pixel of the capture's, else the
// capture's. Throws RecordingError, the journal reader's errors and the file system's;
// nothing is written then.
std::string exportTrack(const std::filesystem::path& directory,
                        const RecordingCore::CaptureTransform& transform,
                        const std::optional<std::pair<std::int64_t, std::int64_t>>& master);

} // namespace RecordingKit::CursorTrackExporter
