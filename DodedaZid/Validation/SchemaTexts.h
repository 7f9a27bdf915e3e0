#pragma once
// The texts of the three built-in document schemas, before the members added in code.
// Only ProjectSchema parses them; everything else asks ProjectSchema::document().
#include <string_view>

namespace DodedaZid::SchemaTexts {

extern const std::string_view tutorial; // tutorial.json
extern const std::string_view scene;    // scenes/<scene>/scene.json
extern const std::string_view take;     // scenes/<scene>/takes/<take>.json

} // namespace DodedaZid::SchemaTexts
