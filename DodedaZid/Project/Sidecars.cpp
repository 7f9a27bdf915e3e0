#include "DodedaZid/Project/Sidecars.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "PlatformKit/Hashing/SHA256.h"

namespace DodedaZid {

std::optional<Sidecars::JSONFile> Sidecars::jsonFile(const ProjectFiles& files, std::string_view path) {
    const auto file = files.optionalFile(path);
    if (!file)
        return std::nullopt;
    const std::string text =
        ProjectFiles::text(*file, sideFileLimit, "Recorded activity file is too large: " + std::string(path));
    JSONValue value = JSONParser::parse(text);
    return JSONFile{std::move(value), PlatformKit::sha256Hex(text)};
}

} // namespace DodedaZid
