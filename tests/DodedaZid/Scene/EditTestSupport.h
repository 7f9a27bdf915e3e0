#pragma once
#include "SceneTestSupport.h"

#include "DodedaZid/Edit/SceneEditing.h"
#include "DodedaZid/JSON/JSNumbers.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace SceneTests {

using DodedaZid::EditShot;
using DodedaZid::FrameRate;
using DodedaZid::SceneEditing::PlanView;

// A narration line by its id, anchored on the scene's output clock.
struct Line {
    std::string id;
    double seconds;
};

// The plan view that compiling a manual edit gives: the shots laid out, the kept ones as
// the output, and each line's beat where its anchor places it.
inline PlanView planOf(const std::vector<EditShot>& edit, const std::vector<Line>& lines = {},
                       const FrameRate& rate = FrameRate::parse("30")) {
    std::vector<DodedaZid::Shot> editor = DodedaZid::SceneEditing::editorLayout(edit, rate);
    std::vector<DodedaZid::Shot> output;
    for (const auto& shot : editor)
        if (!shot.isRemoved())
            output.push_back(shot);
    std::vector<DodedaZid::Beat> beats;
    for (const auto& line : lines) {
        DodedaZid::Beat beat("scene/" + line.id, line.id, "scene", "words", 48000, true);
        beat.audioStartSample = static_cast<std::int64_t>(std::llround(line.seconds * 48000));
        beats.push_back(beat);
    }
    return PlanView(output, editor, rate, beats, {});
}

// A fit-mode scene with the given lines, anchored on the output clock.
inline DodedaZid::Scene sceneOf(const std::vector<Line>& lines) {
    DodedaZid::Scene scene("scene", "Scene");
    for (const auto& line : lines)
        scene.narration.emplace_back(line.id, "words", DodedaZid::Anchor::output(line.seconds));
    return scene;
}

// "id type times [removed]" for each shot, joined by " | ".
inline std::string describe(const std::vector<EditShot>& shots) {
    using DodedaZid::jsNumberString;
    std::string text;
    for (const auto& shot : shots) {
        if (!text.empty())
            text += " | ";
        text += shot.id + " " + std::string(DodedaZid::toString(shot.type));
        if (shot.type == DodedaZid::ShotKind::hold)
            text += " at " + jsNumberString(shot.atSeconds.value_or(NAN)) + " for " +
                    jsNumberString(shot.durationSeconds.value_or(NAN));
        else
            text += " " + jsNumberString(shot.startSeconds.value_or(NAN)) + "-" + jsNumberString(shot.endSeconds.value_or(NAN));
        if (shot.speed)
            text += " x" + jsNumberString(*shot.speed);
        if (shot.removed)
            text += *shot.removed ? " removed" : " kept";
    }
    return text;
}

// The output seconds of each line's anchor ("-" for a line without an output anchor).
inline std::vector<double> outputAnchors(const DodedaZid::Scene& scene) {
    std::vector<double> seconds;
    for (const auto& line : scene.narration) {
        const auto* output = line.anchor ? line.anchor->asOutput() : nullptr;
        seconds.push_back(output ? output->seconds : NAN);
    }
    return seconds;
}

} // namespace SceneTests
