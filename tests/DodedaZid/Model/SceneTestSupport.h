#pragma once
// Makers of the scene edit items and ranges the scene tests build, with every optional
// member unset.
#include "DodedaZid/Model/Scene.h"

#include <optional>
#include <string>

namespace DodedaZid::ModelTests {

inline EditCut cut(std::string id, double start, double end) {
    EditCut made;
    made.id = std::move(id);
    made.startSeconds = start;
    made.endSeconds = end;
    made.action = "remove";
    return made;
}

inline EditHold hold(std::string id, double at, double duration) {
    EditHold made;
    made.id = std::move(id);
    made.atSeconds = at;
    made.durationSeconds = duration;
    return made;
}

inline SpeedSpan span(double start, double end, double speed) {
    SpeedSpan made;
    made.startSeconds = start;
    made.endSeconds = end;
    made.speed = speed;
    return made;
}

inline SceneRange range(double start, std::optional<double> end) {
    SceneRange made;
    made.startSeconds = start;
    made.endSeconds = end;
    return made;
}

} // namespace DodedaZid::ModelTests
