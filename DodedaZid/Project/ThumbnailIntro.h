#pragma once
// The opening scene that shows the tutorial's thumbnail coming in: an ordinary title scene
// at the head of the scene order whose graphic is the built-in "thumbnail" template.
// Turning it on creates the scene document and puts it first in the scene order; turning
// it off only marks the scene disabled. Every write goes through the guarded document
// update, under the project lock and against the digest of the text read here, so a
// change the agent made meanwhile is never overwritten.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Project/ProjectFiles.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace DodedaZid::ThumbnailIntro {

inline constexpr std::string_view templateName = "thumbnail";
inline constexpr std::string_view recipePath = "thumbnail/recipe.json";
inline constexpr std::string_view sceneId = "thumbnail-intro";

// The opening scene's id and whether it is on, or none.
std::optional<std::pair<std::string, bool>> scene(const std::string& folder);
bool isOn(const std::string& folder);
// Turns the opening scene on (creating it when there is none) or off. Throws
// "tutorial.json is missing.", "tutorial.json is not an object.", the failures of the
// guarded update and of the project lock.
void set(const std::string& folder, bool on);
// Why the opening cannot be shown yet, or none.
std::optional<std::string> problem(const ProjectFiles& files);
// {"recipe", "picture"} of the thumbnail, the inputs of the opening scene's content key;
// null when there is no readable recipe. Never fails.
JSONValue inputs(const ProjectFiles& files);

} // namespace DodedaZid::ThumbnailIntro
