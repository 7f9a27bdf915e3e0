// The document tools of the studio engine: reading a tutorial's documents with their
// digest, changing them under it, and following the tutorial a copy was made from.
#include "tools/studio/DocumentTools.h"

#include "DodedaZid/Documents/MadeFrom.h"
#include "DodedaZid/Documents/ProjectDisk.h"
#include "DodedaZid/Documents/ProjectDocuments.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/UUIDSource.h"
#include "tools/studio/ToolSupport.h"

#include <chrono>

namespace Studio {

using DodedaZid::JSONObject;
using DodedaZid::StudioError;

namespace {

// The digest the caller read, as expectedSha256 or by its other name sha256; none (absent
// or null) creates a document or patches the current version.
std::optional<std::string> expectedDigest(const JSONValue& arguments) {
    const auto* expected = arguments["expectedSha256"];
    const auto* other = arguments["sha256"];
    if (expected && other)
        throw StudioError("Give expectedSha256 or its other name sha256, not both.");
    return optionalText(arguments, expected ? "expectedSha256" : "sha256");
}

ToolOutcome updateDocument(const JSONValue& arguments, const ToolContext&) {
    const auto folder = folderArgument(arguments);
    const std::string path = *arguments["path"]->stringValue();
    const auto sha256 = expectedDigest(arguments);
    const auto* content = arguments["content"];
    const auto* patch = arguments["patch"];
    if (content && patch)
        throw StudioError("Give either content or patch, not both.");
    if (!content && !patch) {
        auto read = DodedaZid::ProjectDocuments::read(folder, path);
        const bool exists = read.get("exists") && read.get("exists")->isTruthy();
        return {JSONValue(std::move(read)), exists ? path + " read." : path + " does not exist."};
    }
    DodedaZid::SystemUUIDSource ids;
    const auto now = std::chrono::system_clock::now();
    JSONObject result;
    if (content) {
        if (!content->isObject())
            throw StudioError("arguments.content: must be an object.");
        result = DodedaZid::ProjectDocuments::update(folder, path, sha256, *content, ids, now);
    } else {
        // The patched document keeps its keys where they stood, as an update does.
        result = DodedaZid::ProjectDocuments::patch(
            folder, path, sha256, *patch, ids, now,
            [&](const JSONValue& value) { return DodedaZid::ProjectDocuments::studioOrder(folder, path, value); });
    }
    const bool changed = result.get("changed") && result.get("changed")->isTruthy();
    return {JSONValue(std::move(result)), changed ? path + " updated." : path + " already had this content."};
}

ToolOutcome followSource(const JSONValue& arguments, const ToolContext&) {
    const auto folder = folderArgument(arguments);
    const auto document = DodedaZid::ProjectDisk::readJSON(folder + "/tutorial.json");
    const auto* recordValue = document["madeFrom"];
    const auto record = recordValue ? DodedaZid::MadeFrom::fromJSON(*recordValue) : std::nullopt;
    if (!record)
        throw StudioError(folder + " was not made from another tutorial: its tutorial.json has no madeFrom.");
    const auto source = DodedaZid::MadeFrom::locate(record->tutorial, folder);
    if (!source)
        throw StudioError("The tutorial it was made from (" + record->tutorial +
                          ") is not in its collection's or project's folder: nothing to follow.");
    std::optional<std::vector<std::string>> scenes;
    if (const auto* listed = arguments["scenes"]) {
        scenes.emplace();
        for (const auto& id : *listed->arrayValue())
            scenes->push_back(*id.stringValue());
    }
    const auto updated = record->caughtUp(*source, scenes);
    const JSONValue operations = JSONValue::array(
        {JSONValue::object({{"op", "add"}, {"path", "/madeFrom"}, {"value", updated.json()}})});
    DodedaZid::SystemUUIDSource ids;
    DodedaZid::ProjectDocuments::patch(folder, "tutorial.json", std::nullopt, operations, ids,
                                       std::chrono::system_clock::now());
    auto report = DodedaZid::MadeFrom::report(folder);
    JSONValue value = report ? JSONValue(std::move(*report)) : JSONValue(nullptr);
    return {value, "The copy now follows " + record->tutorial + (scenes ? " in the listed scenes." : ".")};
}

} // namespace

void addDocumentTools(ToolCatalog& catalog) {
    catalog.add(
        {"studio_update_document",
         "Reads tutorial.json, scenes/<scene>/scene.json or a take record with its sha256 (no content "
         "and no patch), replaces a document with content, or applies a JSON Patch. Give the sha256 "
         "you read as expectedSha256: a document that changed since is refused.",
         schema(
             R"({"type":"object","properties":{)"
             R"("tutorial":{"type":"string","description":"The tutorial folder."},)"
             R"("path":{"type":"string","description":"tutorial.json, scenes/<scene>/scene.json or scenes/<scene>/takes/<take>.json."},)"
             R"("expectedSha256":{"anyOf":[{"type":"string"},{"type":"null"}],"description":"The sha256 of the text you read; null to create a document."},)"
             R"("sha256":{"anyOf":[{"type":"string"},{"type":"null"}],"description":"Another name of expectedSha256."},)"
             R"("content":{"type":"object","description":"The whole new document."},)"
             R"("patch":{"type":"array","description":"JSON Patch operations."}},)"
             R"("required":["tutorial","path"],"additionalProperties":false})"),
         updateDocument});
    catalog.add(
        {"studio_follow_source",
         "Records that a copied tutorial (a translation, for instance) has caught up with the tutorial "
         "it was made from, wholly or in the listed scenes, and reports what still differs.",
         schema(R"({"type":"object","properties":{)"
                R"("tutorial":{"type":"string","description":"The copy's tutorial folder."},)"
                R"("scenes":{"type":"array","items":{"type":"string"},"description":"Only these scenes."}},)"
                R"("required":["tutorial"],"additionalProperties":false})"),
         followSource});
}

} // namespace Studio
