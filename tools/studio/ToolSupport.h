#pragma once
// What the studio's tools share: their argument schemas and the reading of common arguments.
#include "DodedaZid/JSON/JSONValue.h"

#include <optional>
#include <string>
#include <string_view>

namespace Studio {

// A tool's argument schema from its JSON text.
DodedaZid::JSONValue schema(std::string_view text);
// The standard absolute form of the "tutorial" argument, a tutorial folder.
std::string folderArgument(const DodedaZid::JSONValue& arguments);
// A text argument, when given.
std::optional<std::string> optionalText(const DodedaZid::JSONValue& arguments, std::string_view key);

} // namespace Studio
