#pragma once
// A narration part: one narration item of one scene as the studio shows it and voice work
// selects it: its text and own recording, the status and key of its voice as the last
// compile measured them, the stored voice entry, a failed import's message, and whether
// and why it is left out of the video.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Project/Project.h"
#include "DodedaZid/Project/ProjectCompilation.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid::StudioVoices {

// Why an item is not spoken in the video; the first that applies, in this order.
enum class Exclusion { sceneDisabled, sceneSilent, removed, empty, omitted };
std::string_view toString(Exclusion exclusion);
std::optional<Exclusion> parseExclusion(std::string_view word);

struct Part {
    std::string sceneId;
    std::string itemId;
    // As written, language marks included.
    std::string text;
    std::optional<std::string> audioPath;
    std::string status;
    // "" when the compile has no entry for the item.
    std::string key;
    std::optional<JSONObject> clip;
    std::optional<std::string> importError;
    std::optional<Exclusion> exclusion;
    bool sceneEnabled = true;

    // Unicode scalars of the spoken text (language marks removed, not trimmed).
    std::size_t characters() const;
    bool isIncluded() const { return !exclusion; }
    // The clip's "sha" and "origin" when they are texts.
    std::optional<std::string> sha() const;
    std::optional<std::string> origin() const;

    bool operator==(const Part&) const = default;
};

// Every narration part of the tutorial: scenes in scene order, items in narration order.
std::vector<Part> parts(const Project& project, const ProjectCompilation& compilation);
// The parts whose status is "import-needed".
std::vector<Part> importsNeeded(const Project& project, const ProjectCompilation& compilation);

} // namespace DodedaZid::StudioVoices
