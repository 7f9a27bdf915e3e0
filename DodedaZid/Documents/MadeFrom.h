#pragma once
// The record of the tutorial a copy was made from (a translation, for instance), kept as
// "madeFrom" in the copy's tutorial.json: the source's id and, per scene, a short
// fingerprint of its words (narration) and of its steps as they were when the copy last
// followed the source. From it the follow-source report tells which scenes of the source
// changed since. The record is made and updated by the engine's tools, never by hand.
#include "DodedaZid/JSON/JSONValue.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace DodedaZid {

struct MadeFrom {
    // The source tutorial's id.
    std::string tutorial;
    // Scene id to the words fingerprint of the scene in the source.
    std::map<std::string, std::string> script;
    // Scene id to the steps fingerprint of the scene in the source.
    std::map<std::string, std::string> scenes;

    MadeFrom(std::string tutorial, std::map<std::string, std::string> script,
             std::map<std::string, std::string> scenes)
        : tutorial(std::move(tutorial)), script(std::move(script)), scenes(std::move(scenes)) {}

    // None when the value is not an object with a string "tutorial"; map entries that are
    // not strings are dropped.
    static std::optional<MadeFrom> fromJSON(const JSONValue& json);
    // {"tutorial", "script", "scenes"}, map entries in ascending key order.
    JSONValue json() const;

    struct Fingerprints {
        std::string id;
        std::map<std::string, std::string> script;
        std::map<std::string, std::string> scenes;
    };
    // The id and both fingerprint maps of the tutorial in the folder. Disabled scenes and
    // scenes whose file is missing or not JSON have none. Throws the project disk's read
    // and parse messages, or "<folder>/tutorial.json has no id.".
    static Fingerprints fingerprints(const std::string& folder);
    // The record of a copy that has just caught up with the tutorial in the folder.
    static MadeFrom following(const std::string& folder);
    // This record after catching up with the tutorial in the folder: wholly, or only in
    // the listed scenes (a scene the source no longer has leaves the maps).
    MadeFrom caughtUp(const std::string& folder,
                      const std::optional<std::vector<std::string>>& onlyScenes) const;

    struct Changes {
        std::vector<std::string> words;
        std::vector<std::string> steps;
        std::vector<std::string> added;
        std::vector<std::string> removed;
        bool isEmpty() const { return words.empty() && steps.empty() && added.empty() && removed.empty(); }
        bool operator==(const Changes&) const = default;
    };
    // What changed in the source tutorial in the folder since this record was made.
    Changes changes(const std::string& folder) const;

    // The source tutorial's folder, looked for in the copy's collection folder, its project
    // folder and the folder that holds the copy, in that order. Never fails.
    static std::optional<std::string> locate(const std::string& id, const std::string& copyFolder);
    // The follow-source report of the copy in the folder; none when it is no copy or its
    // tutorial.json cannot be read. Never fails.
    static std::optional<JSONObject> report(const std::string& copyFolder);

    bool operator==(const MadeFrom&) const = default;
};

} // namespace DodedaZid
