#pragma once
// The project level file "wendlorin-project.json" at the top of a project folder, as read
// and validated: the project's title, free description, guide template and profile, the
// settings every tutorial below it inherits, its editions and its online record. The whole
// source object is kept, so whoever changes the file edits that object and writes it back
// without losing what this record does not model.
#include "DodedaZid/Documents/LevelSettings.h"
#include "DodedaZid/JSON/JSONValue.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid {

struct WendlorinProject {
    static constexpr std::string_view fileName = "wendlorin-project.json";
    // The project's Markdown notes beside the level file; the library reads it.
    static constexpr std::string_view markdownName = "project.md";

    // As written, untrimmed.
    std::string title;
    JSONObject about;
    // The guide template id: "template" when it is a string, else from the kind in "about".
    std::optional<std::string> guideTemplate;
    std::optional<std::string> profile;
    LevelSettings settings;
    std::vector<LevelEdition> editions;
    JSONObject online;
    JSONObject source;

    // Reads a parsed project document; throws StudioError "wendlorin-project.json ...".
    static WendlorinProject fromJSON(const JSONValue& json);

    // The first edition with exactly this key, none when no edition has it.
    const LevelEdition* edition(std::string_view key) const;

    bool operator==(const WendlorinProject&) const = default;
};

} // namespace DodedaZid
