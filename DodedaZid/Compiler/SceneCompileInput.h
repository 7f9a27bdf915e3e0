#pragma once
// Everything the studio knows about one scene, gathered for compiling it: the documents,
// the take and its inspected movie, further takes, framing facts and scans, voices,
// picture analysis, click times, action spans and how the camera meets its neighbours.
#include "DodedaZid/Compiler/FramingCompiler.h"
#include "DodedaZid/Compiler/FramingFacts.h"
#include "DodedaZid/Compiler/MediaFacts.h"
#include "DodedaZid/Compiler/TakeScan.h"
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/Framing.h"
#include "DodedaZid/Model/Scene.h"
#include "DodedaZid/Model/Take.h"
#include "DodedaZid/Model/Tutorial.h"
#include "DodedaZid/Model/VideoSize.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace DodedaZid {

struct SceneCompileInput {
    Tutorial tutorial;
    Scene scene;
    Take take;
    std::optional<SourceMedia> source;
    // Further takes, by id, that the scene's anchors and shots may name.
    std::map<std::string, TakeSource> otherTakes;
    std::map<std::string, TakeFraming> framingFacts;
    std::map<std::string, TakeScan> takeScans;
    std::optional<Framing> plannedAutomaticFraming;
    std::optional<OutputSize> videoSize;
    std::optional<JSONObject> brandCanvas;
    // The voice of each narration part, by its id.
    std::map<std::string, VoiceEntry> voices;
    // "current", "accepted", "changed", "stale" or "unverified".
    std::string captureStatus;
    std::optional<PictureAnalysis> pictureAnalysis;
    std::optional<ClickRings> clickRings;
    std::vector<ActionSpan> actionSpans;
    std::vector<ActionInputStart> inputStarts;
    // Where the take's recorded app sound is audible ("sound" spans, take seconds).
    std::vector<AnalysisSpan> appSound;
    bool clipOnCanvas = false;
    bool isClip = false;
    FramingCompiler::Join cameraJoin;

    SceneCompileInput(Tutorial tutorial, Scene scene, Take take, std::optional<SourceMedia> source,
                      std::map<std::string, VoiceEntry> voices, std::string captureStatus,
                      std::optional<PictureAnalysis> pictureAnalysis, std::optional<ClickRings> clickRings)
        : tutorial(std::move(tutorial)), scene(std::move(scene)), take(std::move(take)), source(std::move(source)),
          voices(std::move(voices)), captureStatus(std::move(captureStatus)),
          pictureAnalysis(std::move(pictureAnalysis)), clickRings(std::move(clickRings)) {}
};

} // namespace DodedaZid
