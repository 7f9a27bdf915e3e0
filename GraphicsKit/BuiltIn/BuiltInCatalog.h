#pragma once
// The fixed list of the built-in graphic templates and scene transitions: for each
// template whether it can fill a scene or sit over footage and the graphic fields it
// uses; for each transition its label, length, group, directions and help.
#include "DodedaZid/Model/TransitionKind.h"
#include "GraphicsKit/BuiltIn/Graphic.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace GraphicsKit {

struct BuiltInTemplateInfo {
    std::string id;
    std::string label;
    bool scene = false;
    bool overlay = false;
    double seconds = 0;
    std::vector<std::string> fields;
    Graphic sample;
    std::string help;
    bool operator==(const BuiltInTemplateInfo&) const = default;
};

struct BuiltInTransitionInfo {
    std::string id;
    std::string label;
    double seconds = 0;
    DodedaZid::TransitionKind::Group group = DodedaZid::TransitionKind::Group::quiet;
    std::vector<std::string> directions;
    bool targeted = false;
    std::string help;
    bool operator==(const BuiltInTransitionInfo&) const = default;
};

namespace BuiltInCatalog {

// The 7 templates: panel, title, end, lower-third, list, logos, thumbnail.
const std::vector<BuiltInTemplateInfo>& templates();
// The 21 transitions in catalogue order; ids, lengths, groups, directions and targets
// are the document model's transition library.
const std::vector<BuiltInTransitionInfo>& allTransitions();
// "cut", "fade", "dip" and "panel", the transitions offered first.
const std::vector<BuiltInTransitionInfo>& transitions();
// The background types of a title graphic: "brand", "color", "image".
const std::vector<std::string>& backgrounds();
// The templates only the native drawing offers: "thumbnail".
const std::set<std::string>& nativeOnly();
// Ids compare exactly; none for an unknown one.
const BuiltInTemplateInfo* template_(std::string_view id);
const BuiltInTransitionInfo* transition(std::string_view id);

} // namespace BuiltInCatalog

} // namespace GraphicsKit
