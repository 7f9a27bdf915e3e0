#pragma once
// A whole tutorial folder read into one value: the tutorial document filled from the
// project and collection levels above it and checked, every scene of its scene order, the
// takes recorded for each scene, each scene's state document and the folder's state
// document. Loading only reads; it never repairs or writes a file, and every failure names
// the file it comes from. The loaded value is a snapshot: the agent may change documents
// while it is read.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/Scene.h"
#include "DodedaZid/Model/Take.h"
#include "DodedaZid/Model/Tutorial.h"
#include "DodedaZid/Project/ProjectFiles.h"
#include "DodedaZid/Quality/Pace.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid {

struct Project {
    ProjectFiles files;
    Tutorial tutorial;
    // Exactly the ids of tutorial.sceneOrder after a load.
    std::map<std::string, Scene> scenes;
    // The scene's take records in file-name order; empty when there are none.
    std::map<std::string, std::vector<Take>> takes;
    // ".studio/scenes/<id>.json", or {"version": 2, "voices": {}, "proxies": {}}.
    std::map<std::string, JSONObject> sceneState;
    // ".studio/state.json", or {"version": 2, "media": {}, "exports": {}}.
    JSONObject state;

    const std::string& root() const { return files.root(); }

    // Throws StudioError "Project folder not found: <folder>", or "<path>: <message>" naming
    // the document at fault.
    static Project load(const std::string& folder);
    static Project load(const ProjectFiles& files);

    // Applies the pace of the tutorial's video kind (named by the "kind" of
    // ".production/teaching-brief.json"; the base pace when it names none that is known):
    // the quality contract takes the limits it leaves unset, and every scene whose edit
    // does not set its own speech gap or longest hold takes the pace's. Never fails.
    void followPace();

    // The pace of a video kind word, or none for a word that names no kind. The review
    // workflow that knows the kinds installs it once while the engine starts; until then
    // no word names a kind.
    using PaceOfKind = std::function<std::optional<Pace>(std::string_view kind)>;
    static void installPaceOfKind(PaceOfKind paceOfKind);
};

} // namespace DodedaZid
