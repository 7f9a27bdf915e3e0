#include "DodedaZid/Compiler/Assembler.h"

#include "DodedaZid/JSON/StudioError.h"

#include <algorithm>
#include <cmath>

namespace DodedaZid {

OutputPoint Assembler::outputAt(const OutputTimeline& timeline, double seconds) {
    if (timeline.shots.empty())
        throw StudioError("No output picture is available.");
    const double fps = timeline.rate.value;
    double t = std::isnan(seconds) ? 0 : seconds;
    t = std::min(timeline.durationSeconds, t);
    t = std::max(0.0, t);
    const Shot* shown = &timeline.shots.back();
    for (const auto& shot : timeline.shots) {
        if (t < static_cast<double>(shot.outputEndFrame.value_or(0)) / fps) {
            shown = &shot;
            break;
        }
    }
    double sourceSeconds = 0;
    if (shown->type == ShotKind::hold) {
        sourceSeconds = shown->atSeconds;
    } else {
        const double elapsed = std::max(0.0, t - static_cast<double>(shown->start()) / fps);
        if (shown->type == ShotKind::graphic) {
            sourceSeconds = elapsed + static_cast<double>(shown->graphicOffsetFrames.value_or(0)) / fps;
        } else {
            const double k = shown->speed
                                 ? fps * (shown->endSeconds - shown->startSeconds) / static_cast<double>(shown->outputFrames)
                                 : 1.0;
            const double last = shown->endSeconds - 0.0000001;
            const double played = shown->startSeconds + elapsed * k;
            sourceSeconds = std::isnan(last) || std::isnan(played) ? NAN : std::min(last, played);
        }
    }
    return OutputPoint{shown->sourceId, shown->sceneId, shown->type, sourceSeconds, *shown};
}

} // namespace DodedaZid
