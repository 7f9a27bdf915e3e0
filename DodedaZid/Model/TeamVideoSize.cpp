#include "DodedaZid/Model/TeamVideoSize.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/UserFolders.h"

namespace DodedaZid::TeamVideoSize {
namespace {

std::filesystem::path withoutTrailingSlash(std::filesystem::path path) {
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace

std::optional<OutputSize> read(const std::filesystem::path& settingsFile) {
    std::optional<JSONValue> document;
    try {
        document = JSONParser::parse(PlatformKit::readFile(settingsFile));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const JSONValue* format = (*document)["format"];
    if (!format || !format->stringValue() || *format->stringValue() != "bramel-team-settings")
        return std::nullopt;
    const JSONValue* version = (*document)["version"];
    if (!version || version->safeIntegerValue() != 1)
        return std::nullopt;
    const JSONValue* picture = (*document)["picture"];
    const JSONValue* video = picture ? (*picture)["video"] : nullptr;
    if (!video)
        return std::nullopt;
    const JSONValue* width = (*video)["width"];
    const JSONValue* height = (*video)["height"];
    if (!width || !height || !width->safeIntegerValue() || !height->safeIntegerValue())
        return std::nullopt;
    OutputSize size{*width->safeIntegerValue(), *height->safeIntegerValue()};
    if (size.problem())
        return std::nullopt;
    return size;
}

std::optional<OutputSize> forNewProject(const std::filesystem::path& projectFolder) {
    const std::filesystem::path project =
        withoutTrailingSlash(std::filesystem::absolute(projectFolder).lexically_normal());
    const std::filesystem::path stop = withoutTrailingSlash(PlatformKit::homeFolder().lexically_normal()).parent_path();
    std::filesystem::path folder = project.parent_path();
    while (folder.string().size() > 1 && folder != stop) {
        const std::filesystem::path file = folder / ".bramel-team" / "settings.json";
        std::error_code error;
        if (std::filesystem::exists(file, error))
            return read(file);
        folder = folder.parent_path();
    }
    return std::nullopt;
}

} // namespace DodedaZid::TeamVideoSize
