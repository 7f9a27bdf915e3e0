#pragma once
// Which stretch of each scene's recording became which stretch of the exported movie:
// the spans of export-map.json, checked to follow each other from 0 without gaps.
#include <cstdint>
#include <optional>
#include <vector>

namespace RecordingCore {

struct CursorExportSpan {
    std::int64_t scene = 0;
    // On the take's recording clock (a journal event's videoNanoseconds).
    std::int64_t recordingStart = 0;
    // On the exported movie's clock.
    std::int64_t exportStart = 0;
    std::int64_t duration = 0;

    bool operator==(const CursorExportSpan&) const = default;
};

class CursorExportMap {
public:
    // Refuses spans that are not contiguous from 0, last less than 1 ns, start before 0
    // on the recording clock, repeat a scene or overflow the total.
    explicit CursorExportMap(std::vector<CursorExportSpan> spans);

    const std::vector<CursorExportSpan>& spans() const { return spans_; }
    std::int64_t durationNanoseconds() const { return durationNanoseconds_; }

    // The exported movie's time of a recording time in the scene's kept span; none when
    // the time was cut or no span has the scene.
    std::optional<std::int64_t> map(std::int64_t scene, std::int64_t recordingTime) const;
    const CursorExportSpan* span(std::int64_t scene) const;

private:
    std::vector<CursorExportSpan> spans_;
    std::int64_t durationNanoseconds_ = 0;
};

} // namespace RecordingCore
