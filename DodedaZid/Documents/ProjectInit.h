#pragma once
// Making a new tutorial folder from an agent's plan: a JSON object that names the
// tutorial's title, goal, teaching brief and scenes with their proposed narration. The
// plan and its brief are checked first, the documents are built in memory, every file is
// written into a staging folder beside the target, the staged project must pass the
// project check, and only then does one exclusive rename put it at the target path. So a
// creation leaves either a complete, valid folder or the path as it was, and of two
// creations into one path exactly one wins. A target that is a clip draft of the
// person's own clips is taken over in one exchange of folders, keeping the clips.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/OutputFraming.h"
#include "DodedaZid/Model/UUIDSource.h"
#include "DodedaZid/Model/VideoSize.h"
#include "DodedaZid/Model/VoiceSettings.h"

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace DodedaZid::ProjectInit {

// ---- Creation (ProjectInit.cpp). ----

// The empty folders of a new tutorial, in the order they are made.
inline constexpr std::array<std::string_view, 10> folders = {"demo",
                                                             "demo-snapshots",
                                                             "recordings",
                                                             "source",
                                                             "voices",
                                                             "analysis",
                                                             "output",
                                                             ".production/requests",
                                                             ".production/evidence",
                                                             ".production/recorder"};

// Makes the tutorial folder at path (a leading "~" expanded, "." and ".." removed; a
// relative path is taken from the working folder). The chosen brand, voice and language
// win over every other source; brand, voice and language are the last choice, after a
// clip draft's own and what the levels above the folder give. Returns {tutorial,
// sceneOrder, clips (when a draft was adopted), framing (when written), warnings (when
// the check gave any), next, call}. Throws StudioError, or a file-system error unchanged
// when a folder cannot be made.
JSONObject create(const std::string& path, const JSONValue& plan, UUIDSource& ids,
                  const std::optional<std::string>& brand, const std::optional<TutorialVoice>& voice,
                  const std::optional<std::string>& chosenBrand,
                  const std::optional<TutorialVoice>& chosenVoice, const std::optional<std::string>& language,
                  const std::optional<std::string>& chosenLanguage);

// The absolute standard form of a path: "~" expanded, made absolute from the working
// folder, "." and ".." components and doubled "/" removed; links are not resolved.
std::string standardized(const std::string& path);

// ---- Plan and teaching brief checks (PlanChecks.cpp). ----

struct CheckedPlan {
    JSONObject plan;
    std::vector<JSONValue> scenes;
};

// The plan's shape and its brief, in a fixed order; the first problem throws StudioError.
CheckedPlan precheck(const JSONValue& plan);
// The teaching brief (none when the plan has none); throws StudioError.
void validateBrief(const JSONValue* brief);
// The nine members a plan may have.
const std::set<std::string, std::less<>>& allowedPlanFields();

// ---- The tutorial document (TutorialFromPlan.cpp). ----

struct Documents {
    JSONObject tutorial;
    std::vector<JSONObject> scenes;
};

// tutorial.json and the scene documents of a plan, validated; nothing is written.
Documents documents(const JSONValue& plan, UUIDSource& ids, const std::optional<OutputSize>& videoSize,
                    const std::optional<OutputFraming>& framing, const std::string& fps,
                    const std::optional<std::string>& brand, const std::optional<TutorialVoice>& voice,
                    const std::optional<std::string>& language);
// The default tutorial with a new id; output.size and output.framing only when given
// (framing only when writeFraming).
JSONObject newTutorial(const JSONValue& title, UUIDSource& ids, const std::optional<OutputSize>& videoSize,
                       const std::optional<OutputFraming>& framing, const std::string& fps,
                       bool writeFraming);
// Whether the built-in tutorial schema declares output.framing; worked out once.
bool schemaHasOutputFraming();

// ---- Scene documents (ScenesFromPlan.cpp). ----

// One plan scene made into a scene document with fresh scene and line ids; throws
// StudioError.
JSONObject scene(const JSONValue& planScene, UUIDSource& ids);
// The default scene with a new id.
JSONObject newScene(const JSONValue& title, UUIDSource& ids);
// The steps with each "line" number (from 1) replaced by that narration line's id.
std::vector<JSONValue> stepsWithLineIds(const std::vector<JSONValue>& steps,
                                        const std::vector<JSONValue>& narration);

// The spread rule of plan values over defaults, as ECMAScript's {...base, ...value}: an
// object gives its members, an array one member per element keyed by its index, a text
// one member per UTF-16 code unit (a lone surrogate becomes U+FFFD), anything else and
// nothing give none.
std::vector<std::pair<std::string, JSONValue>> spread(const JSONValue* value);
// The base with the value's spread laid over it, shallowly: an existing member keeps its
// place, a new key enters by the object's key order.
JSONObject merged(JSONObject base, const JSONValue* value);

// ---- Clip draft adoption (ClipDraftAdoption.cpp). ----

// Moves the draft's clips.json, clips and analysis/clips into the staged project at into
// and exchanges the two folders in one step, so that the draft's path holds the project.
// On failure the clips are moved back and StudioError is thrown.
void adopt(const std::string& draft, const std::string& into);

} // namespace DodedaZid::ProjectInit
