#pragma once
// The three JSON Schemas built into the system, one for each document of a tutorial
// folder, and the lists of ids that the schemas and the document rules share.
#include "DodedaZid/JSON/JSONValue.h"

#include <array>
#include <optional>
#include <string_view>

namespace DodedaZid {

class ProjectSchema {
public:
    enum Case { tutorial, scene, take };

    constexpr ProjectSchema(Case value) : value_(value) {}
    constexpr operator Case() const { return value_; }

    // Every case, in the order tutorial, scene, take.
    static constexpr std::array<Case, 3> allCases() { return {tutorial, scene, take}; }

    // The complete schema of the case, with the members added in code. Made on first use,
    // once per process whichever threads ask at the same time, and only read afterwards.
    const JSONValue& document() const;

    // The transition types, in the order of the transition "type" enums of the tutorial's
    // output and of a scene.
    static constexpr std::array<std::string_view, 21> transitionIDs = {
        "cut", "fade", "dip", "wipe", "blur", "circle", "window", "stripes", "split", "blinds", "columns",
        "mosaic", "halftone", "blocks", "tiles", "letterbox", "sheet", "rings", "panel", "push", "zoom"};

    // The built-in graphic templates.
    static constexpr std::array<std::string_view, 7> graphicTemplateIDs = {
        "panel", "title", "end", "lower-third", "list", "logos", "thumbnail"};

private:
    Case value_;
};

// The case's word: "tutorial", "scene" or "take".
std::string_view toString(ProjectSchema schema);
// The case of a word; any other word (also "Tutorial") gives none.
std::optional<ProjectSchema> parseProjectSchema(std::string_view word);

} // namespace DodedaZid
