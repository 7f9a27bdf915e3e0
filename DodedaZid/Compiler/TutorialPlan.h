#pragma once
// The compiled schedule of a whole tutorial ("tutorial-schedule"): every included scene's
// shots and narration on one output clock, with what only the whole tutorial has (scene
// spans, chapters, joins, pacing, the ending) and the tutorial-wide overlays, transitions,
// framings, private areas, key presses and app sound.
#include "DodedaZid/Compiler/AppSoundPlan.h"
#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/Compiler/PlanAssembly.h"
#include "DodedaZid/JSON/JSONValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace DodedaZid {

// The held ending of the video: the last picture held still from startFrame for frames
// frames, fading to black over the last fadeFrames of them (0: no fade).
struct PlanEnding {
    // The reason of the ending hold's shot, by which drawing recognises it.
    static constexpr const char* reason = "video-ending";

    std::int64_t startFrame = 0;
    std::int64_t frames = 0;
    std::int64_t fadeFrames = 0;

    // The black over an output frame, from 0 (none) to 1 (fully black), smoothstepped.
    double fade(std::int64_t frame) const;

    static PlanEnding fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const PlanEnding&) const = default;
};

struct TutorialPlan {
    JSONObject output;
    FrameRate rate;
    std::vector<Shot> shots;
    std::vector<Beat> beats;
    std::int64_t totalFrames = 0;
    std::int64_t totalSamples = 0;
    double durationSeconds = 0;
    std::vector<AssemblyScene> scenes;
    std::vector<Chapter> chapters;
    std::vector<Boundary> boundaries;
    // Recording facts under their "path", graphics under their scene's id.
    JSONObject assets;
    std::vector<Issue> issues;
    std::vector<std::string> warnings;
    std::vector<Beat> removedNarration;
    bool ready = false;
    bool estimated = false;
    std::optional<std::vector<ResolvedOverlay>> overlays;
    std::optional<std::vector<ResolvedTransition>> transitions;
    std::optional<JSONObject> graphics;
    std::optional<std::vector<JSONValue>> images;
    std::optional<AssemblyPacing> pacing;
    std::optional<std::vector<ResolvedFraming>> framings;
    std::optional<AppSoundPlan> appSound;
    // Written under "private".
    std::optional<std::vector<ResolvedPrivateArea>> privateAreas;
    std::optional<PlanEnding> ending;
    std::optional<std::vector<ResolvedKeyPress>> keyPresses;
    std::optional<JSONObject> keyPressStyle;

    explicit TutorialPlan(FrameRate rate) : rate(std::move(rate)) {}

    OutputTimeline timeline() const { return {shots, rate, durationSeconds}; }

    // The "tutorial-schedule" document, version 2; absent optional members leave their
    // keys out (never null).
    JSONValue json() const;

    bool operator==(const TutorialPlan&) const = default;
};

// One scene's input to the assembler: its compiled schedule, or the id of a scene that is
// explicitly excluded.
struct ScenePlanEntry {
    struct Excluded {
        std::string sceneId;
        bool operator==(const Excluded&) const = default;
    };
    std::variant<ScenePlan, Excluded> value;

    // The schedule of a compiled scene; none for an excluded one.
    const ScenePlan* plan() const { return std::get_if<ScenePlan>(&value); }
    // The schedule's own document, or {"enabled": false, "sceneId": id}.
    JSONValue json() const;

    bool operator==(const ScenePlanEntry&) const = default;
};

} // namespace DodedaZid
