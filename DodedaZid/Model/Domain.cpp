#include "DodedaZid/Model/Domain.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/Validation/ProjectPath.h"
#include "DodedaZid/Validation/SchemaValidator.h"

namespace DodedaZid {

SourceRange SourceRange::fromJSON(const JSONValue& json, const std::string& path) {
    JSONReader reader(json, path);
    SourceRange range;
    range.start = reader.number("start");
    range.end = reader.number("end");
    return range;
}

JSONValue SourceRange::json() const {
    JSONObject object;
    object.set("start", start);
    object.set("end", end);
    return object;
}

namespace Domain {
namespace {

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

} // namespace

Tutorial tutorial(const JSONValue& json) {
    SchemaValidator::validate(json, ProjectSchema::tutorial);
    return validateTutorial(Tutorial::fromJSON(json, "$"));
}

Tutorial validateTutorial(const Tutorial& tutorial) {
    SchemaValidator::validate(tutorial.json(), ProjectSchema::tutorial);
    if (tutorial.output.size)
        if (auto problem = tutorial.output.size->problem())
            throw StudioError("output.size: " + *problem);
    // The earlier size and bit-rate keys are legacy: the video is always rendered at the
    // output profile's size and rate.
    Tutorial checked = tutorial;
    checked.output.width.reset();
    checked.output.height.reset();
    checked.output.bitrate.reset();
    return checked;
}

Take take(const JSONValue& json) {
    validateTakeJSON(json);
    return Take::fromJSON(json, "$");
}

Take validateTake(const Take& take) {
    validateTakeJSON(take.json());
    return take;
}

void validateTakeJSON(const JSONValue& json) {
    SchemaValidator::validate(json, ProjectSchema::take);
    const Take take = Take::fromJSON(json, "$");
    std::set<std::string> ids;
    for (const CaptureEvent& event : take.events)
        ids.insert(event.id);
    if (ids.size() != take.events.size())
        throw StudioError("Capture event: IDs must be unique.");
    std::string lower = take.path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static constexpr std::string_view videoSuffixes[] = {".mp4", ".mov", ".webm", ".m4v", ".mkv"};
    if (std::none_of(std::begin(videoSuffixes), std::end(videoSuffixes),
                     [&](std::string_view suffix) { return endsWith(lower, suffix); }))
        throw StudioError("A take must reference a local video recording.");
}

StudioError unknownScene(std::string_view id, const std::vector<std::string>& sceneOrder) {
    std::string message = "No scene '" + std::string(id) + "' in tutorial.sceneOrder; ";
    if (sceneOrder.empty())
        return StudioError(message + "the tutorial has no scenes yet.");
    message += "the scenes are: ";
    for (std::size_t i = 0; i < sceneOrder.size(); ++i) {
        if (i > 0)
            message += ", ";
        message += sceneOrder[i];
    }
    return StudioError(message + ".");
}

std::string mediaPath(std::string_view path) { return validatePath(path, "path"); }

} // namespace Domain

} // namespace DodedaZid
