#include "tools/studio/ToolSupport.h"

#include "DodedaZid/Documents/ProjectInit.h"
#include "DodedaZid/JSON/JSONParser.h"

namespace Studio {

using DodedaZid::JSONValue;

JSONValue schema(std::string_view text) {
    return DodedaZid::JSONParser::parse(text);
}

std::string folderArgument(const JSONValue& arguments) {
    return DodedaZid::ProjectInit::standardized(*arguments["tutorial"]->stringValue());
}

std::optional<std::string> optionalText(const JSONValue& arguments, std::string_view key) {
    if (const auto* value = arguments[key]; value && value->stringValue())
        return *value->stringValue();
    return std::nullopt;
}

} // namespace Studio
