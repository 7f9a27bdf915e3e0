#include "DodedaZid/Project/ThumbnailIntro.h"

#include "DodedaZid/Documents/ProjectDocuments.h"
#include "DodedaZid/JSON/Hashing.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/UUIDSource.h"

#include <algorithm>
#include <filesystem>

namespace DodedaZid::ThumbnailIntro {

namespace {

constexpr std::string_view makeItFirst = "Make the thumbnail first (Publish \xE2\x80\xBA Edit Thumbnail, or "
                                         "studio_thumbnail with a time or an image).";

// The folder's real path, or its standard form when it has none.
std::string realFolder(const std::string& folder) {
    std::error_code error;
    const auto real = std::filesystem::canonical(folder, error);
    if (!error)
        return real.string();
    std::string standard = std::filesystem::path(folder).lexically_normal().string();
    if (standard.size() > 1 && standard.back() == '/')
        standard.pop_back();
    return standard;
}

struct Read {
    std::string text;
    JSONValue value;
};

std::optional<Read> readDocument(const ProjectFiles& files, std::string_view path) {
    const auto found = files.optionalFile(path);
    if (!found)
        return std::nullopt;
    std::string text = ProjectFiles::text(*found);
    JSONValue value = JSONParser::parse(text);
    return Read{std::move(text), std::move(value)};
}

JSONValue newScene(const std::string& id) {
    return JSONValue::object({
        {"version", 2},
        {"id", id},
        {"revision", 1},
        {"title", "Thumbnail intro"},
        {"instructions", "Open the video with the tutorial's thumbnail coming in (decision 0115)."},
        {"fixture", JSONValue::object({{"path", ""}, {"entry", ""}, {"reset", ""}})},
        {"requiredState", ""},
        {"resultState", ""},
        {"enabled", true},
        {"silent", true},
        {"selectedTakeId", nullptr},
        {"range", JSONValue::object({{"startSeconds", 0}, {"endSeconds", nullptr}})},
        {"narration", JSONValue::Array{}},
        {"edit", JSONValue::object({{"mode", "fit"},
                                    {"openingHoldSeconds", 0.35},
                                    {"endingHoldSeconds", 0.25},
                                    {"speechLeadSeconds", 0.12},
                                    {"speechGapSeconds", 0.2},
                                    {"allowLongHolds", false},
                                    {"openingFrameSeconds", nullptr},
                                    {"endingFrameSeconds", nullptr},
                                    {"holds", JSONValue::Array{}},
                                    {"cuts", JSONValue::Array{}},
                                    {"shots", JSONValue::Array{}}})},
        {"notes", ""},
        {"kind", "title"},
        {"graphic", JSONValue::object({{"template", templateName}, {"durationSeconds", 4}})},
    });
}

std::string scenePath(const std::string& id) {
    return "scenes/" + id + "/scene.json";
}

} // namespace

std::optional<std::pair<std::string, bool>> scene(const std::string& folder) {
    const ProjectFiles files(realFolder(folder));
    const auto tutorial = readDocument(files, "tutorial.json");
    if (!tutorial)
        return std::nullopt;
    const JSONValue* order = tutorial->value["sceneOrder"];
    const auto* list = order ? order->arrayValue() : nullptr;
    if (!list || list->empty() || !list->front().isString())
        return std::nullopt;
    const std::string first = *list->front().stringValue();
    const auto document = readDocument(files, scenePath(first));
    if (!document)
        return std::nullopt;
    const JSONValue* kind = document->value["kind"];
    const JSONValue* graphic = document->value["graphic"];
    const JSONValue* name = graphic ? (*graphic)["template"] : nullptr;
    if (!kind || *kind != JSONValue("title") || !name || *name != JSONValue(templateName))
        return std::nullopt;
    const JSONValue* enabled = document->value["enabled"];
    return std::make_pair(first, enabled && enabled->isBool() ? *enabled->boolValue() : true);
}

bool isOn(const std::string& folder) {
    const auto opening = scene(folder);
    return opening && opening->second;
}

void set(const std::string& folder, bool on) {
    const std::string root = realFolder(folder);
    const ProjectFiles files(root);
    auto& ids = SystemUUIDSource::shared();
    const auto now = std::chrono::system_clock::now();
    if (const auto opening = scene(root)) {
        if (opening->second == on)
            return;
        const std::string path = scenePath(opening->first);
        const auto document = readDocument(files, path);
        if (!document)
            throw StudioError(path + " is gone; nothing was changed.");
        JSONValue content = document->value;
        if (!content.isObject())
            return;
        content.objectValue()->set("enabled", on);
        ProjectDocuments::update(root, path, sha256Hex(document->text), content, ids, now);
        return;
    }
    if (!on)
        return;
    const auto tutorial = readDocument(files, "tutorial.json");
    if (!tutorial)
        throw StudioError("tutorial.json is missing.");
    if (!tutorial->value.isObject())
        throw StudioError("tutorial.json is not an object.");
    JSONValue::Array order;
    if (const JSONValue* stored = tutorial->value["sceneOrder"]; stored && stored->isArray())
        order = *stored->arrayValue();
    const auto taken = [&](const std::string& id) {
        if (std::find(order.begin(), order.end(), JSONValue(id)) != order.end())
            return true;
        try {
            return files.optionalFile(scenePath(id)).has_value();
        } catch (const std::exception&) {
            return false;
        }
    };
    std::string id(sceneId);
    for (int number = 2; taken(id); ++number)
        id = std::string(sceneId) + "-" + std::to_string(number);
    ProjectDocuments::update(root, scenePath(id), std::nullopt, newScene(id), ids, now);
    order.insert(order.begin(), JSONValue(id));
    JSONValue content = tutorial->value;
    content.objectValue()->set("sceneOrder", JSONValue(std::move(order)));
    ProjectDocuments::update(root, "tutorial.json", sha256Hex(tutorial->text), content, ids, now);
}

std::optional<std::string> problem(const ProjectFiles& files) {
    const auto recipe = readDocument(files, recipePath);
    if (!recipe)
        return "The video opens with its thumbnail, but the tutorial has no thumbnail yet. " +
               std::string(makeItFirst);
    const JSONValue* framePath = recipe->value["framePath"];
    if (framePath && framePath->isString() && !framePath->stringValue()->empty()) {
        if (files.optionalFile(*framePath->stringValue()))
            return std::nullopt;
        return "The thumbnail picture " + *framePath->stringValue() + " is missing. " +
               std::string(makeItFirst);
    }
    return "The video opens with its thumbnail, but the thumbnail has no picture yet. " +
           std::string(makeItFirst);
}

JSONValue inputs(const ProjectFiles& files) {
    std::optional<Read> recipe;
    try {
        recipe = readDocument(files, recipePath);
    } catch (const std::exception&) {
        return JSONValue(nullptr);
    }
    if (!recipe)
        return JSONValue(nullptr);
    JSONValue picture(nullptr);
    const JSONValue* framePath = recipe->value["framePath"];
    if (framePath && framePath->isString() && !framePath->stringValue()->empty()) {
        try {
            if (const auto found = files.optionalFile(*framePath->stringValue()))
                picture = JSONValue::object({{"path", *framePath->stringValue()},
                                             {"size", JSONValue::integer(found->size)},
                                             {"lastModified", JSONValue::integer(found->lastModified)}});
        } catch (const std::exception&) {
            // A picture that cannot be looked up counts as none.
        }
    }
    return JSONValue::object({{"recipe", recipe->value}, {"picture", picture}});
}

} // namespace DodedaZid::ThumbnailIntro
