#include "Recorder/RecordingCore/CursorExportMap.h"

#include "Recorder/RecordingCore/RecordingError.h"

#include <limits>
#include <unordered_set>

namespace RecordingCore {

CursorExportMap::CursorExportMap(std::vector<CursorExportSpan> spans) : spans_(std::move(spans)) {
    std::int64_t total = 0;
    std::unordered_set<std::int64_t> scenes;
    for (const auto& span : spans_) {
        if (span.duration < 1 || span.recordingStart < 0 || span.exportStart != total ||
            !scenes.insert(span.scene).second || span.duration > std::numeric_limits<std::int64_t>::max() - total)
            throw RecordingError::invalid("Invalid export timeline map.");
        total += span.duration;
    }
    durationNanoseconds_ = total;
}

const CursorExportSpan* CursorExportMap::span(std::int64_t scene) const {
    for (const auto& span : spans_)
        if (span.scene == scene)
            return &span;
    return nullptr;
}

std::optional<std::int64_t> CursorExportMap::map(std::int64_t scene, std::int64_t recordingTime) const {
    const CursorExportSpan* found = span(scene);
    // recordingStart >= 0, so the difference below cannot overflow once time >= start.
    if (!found || recordingTime < found->recordingStart || recordingTime - found->recordingStart >= found->duration)
        return std::nullopt;
    return found->exportStart + (recordingTime - found->recordingStart);
}

} // namespace RecordingCore
