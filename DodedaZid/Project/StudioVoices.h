#pragma once
// The scene state documents of a tutorial folder (".studio/scenes/<scene>.json": the voice
// stored for each narration item and the last failed import of an item's own recording),
// and the guards every studio writer uses before it changes a tutorial folder: the
// ownership check, the safe text writer and the project change guard, which notices
// documents that the agent changed while an operation ran.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/Scene.h"
#include "DodedaZid/Project/ProjectFiles.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace DodedaZid::StudioVoices {

// ".studio/scenes/<sceneId>.json"
std::string sceneStatePath(std::string_view sceneId);

// The scene's state document, or the new one {"version": 2, "voices": {}, "proxies": {}}
// when there is none. Throws "<path>: must be a JSON object." for another kind, and the
// errors of the file access and the parser unchanged.
JSONObject readSceneState(const ProjectFiles& files, std::string_view sceneId);
// Writes the state through writeText in the documents' pretty form.
void writeSceneState(const JSONObject& state, std::string_view sceneId, const ProjectFiles& files);
// The state with the item's voice entry set (a present key keeps its place) and the item
// removed from "importFailures" when that is an object. Touches no file.
JSONObject settingVoice(JSONObject state, const std::string& itemId, JSONValue entry);

// Refuses while ".studio/ownership.json" names a truthy "owner": "Project is owned by
// <owner>; reopen after the production claim is released." An ownership document that
// cannot be read or parsed refuses every write with its error.
void checkOwnership(const ProjectFiles& files);

// Writes a text file inside the tutorial folder: a temporary "<name>.tmp-<uuid>" beside
// the target, made exclusively, then renamed onto it. Never through a symbolic link and
// never outside the folder: "Symlink escapes project.", "Refusing to write <path> through a
// symbolic link.", "Expected a project file at <path>.", "Could not save <path>: <error>"
// or "Could not save <path> (error <n>)." Missing folders are made one name at a time
// without following links; one that cannot be made throws PlatformKit::SystemError.
// Ownership is the caller's to check.
void writeText(std::string_view text, std::string_view path, const ProjectFiles& files);
// The value's pretty text and one line feed, through writeText.
void writeJSON(const JSONValue& value, std::string_view path, const ProjectFiles& files);

// The texts of the documents one scene operation depends on, remembered before it reads
// its inputs and compared before it stores its output.
struct ProjectGuard {
    // Path to the text read, or none when the file did not exist.
    std::map<std::string, std::optional<std::string>> texts;
    // The paths in the order they are checked.
    std::vector<std::string> order;

    // Remembers "tutorial.json", the scene document, "prompt.md" and, with a take id, the
    // take record. Any error of the lookups or reads passes through.
    static ProjectGuard capture(const ProjectFiles& files, std::string_view sceneId,
                                const std::optional<std::string>& takeId);
    // The first remembered document whose text is not as remembered (a read that fails
    // counts as no file); none when nothing changed.
    std::optional<std::string> changedPath(const ProjectFiles& files) const;
    // Throws "<path> changed during the operation. The saved output was not applied."
    void verify(const ProjectFiles& files) const;
    // Takes the operation's own new text of a remembered document, so that its own write
    // is not taken for a change; a path not remembered is ignored.
    void accept(const std::string& path, std::string text);

    bool operator==(const ProjectGuard&) const = default;
};

// The scene document with one narration item's own recording dropped ("audioPath" null)
// and its revision raised by one, as text and as the checked scene. Writes nothing.
// Throws "scenes/<scene>/scene.json: cannot read the scene." and "Narration no longer
// exists.", and the errors of the reads and of the scene rules unchanged.
std::pair<std::string, Scene> sceneReplacingImport(const ProjectFiles& files, std::string_view sceneId,
                                                   std::string_view itemId);

} // namespace DodedaZid::StudioVoices
