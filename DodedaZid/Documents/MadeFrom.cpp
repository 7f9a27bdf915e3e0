#include "DodedaZid/Documents/MadeFrom.h"

#include "DodedaZid/Documents/Levels.h"
#include "DodedaZid/Documents/ProjectDisk.h"
#include "DodedaZid/Documents/ProjectInit.h"
#include "DodedaZid/JSON/Hashing.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Validation/ProjectPath.h"
#include "PlatformKit/Files/FileIO.h"

#include <algorithm>
#include <filesystem>

namespace DodedaZid {

namespace {

std::string fingerprintOf(std::string_view text) {
    return sha256Hex(text).substr(0, 16);
}

std::map<std::string, std::string> stringEntries(const JSONValue* value) {
    std::map<std::string, std::string> entries;
    if (const JSONObject* object = value ? value->objectValue() : nullptr)
        for (const auto& [key, member] : *object)
            if (const std::string* text = member.stringValue())
                entries.emplace(key, *text);
    return entries;
}

JSONObject stringObject(const std::map<std::string, std::string>& entries) {
    JSONObject object;
    for (const auto& [key, value] : entries)
        object.set(key, value);
    return object;
}

// The string elements of the tutorial's sceneOrder, in order; others are skipped.
std::vector<std::string> sceneOrder(const JSONValue& tutorial) {
    std::vector<std::string> order;
    if (const JSONValue* list = tutorial["sceneOrder"]; list && list->isArray())
        for (const JSONValue& element : *list->arrayValue())
            if (const std::string* id = element.stringValue())
                order.push_back(*id);
    return order;
}

// The parsed scene document, none when it cannot be read, does not parse or names a path
// outside the tutorial's scenes.
std::optional<JSONValue> sceneDocument(const std::string& folder, const std::string& id) {
    const std::string path = "scenes/" + id + "/scene.json";
    try {
        validatePath(path, "path");
        return JSONParser::parse(ProjectDisk::read(folder + "/" + path));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string wordsText(const JSONValue& scene) {
    std::string text;
    bool first = true;
    if (const JSONValue* narration = scene["narration"]; narration && narration->isArray())
        for (const JSONValue& line : *narration->arrayValue()) {
            const std::string* words = line.stringValue();
            if (!words)
                if (const JSONValue* member = line["text"])
                    words = member->stringValue();
            if (!words)
                continue;
            text += (first ? "" : "\n") + *words;
            first = false;
        }
    return text;
}

std::string stepsText(const JSONValue& scene) {
    JSONObject steps;
    for (const char* key : {"instructions", "steps", "start", "kind", "graphic"})
        if (const JSONValue* value = scene[key])
            steps.set(key, *value);
    return JSONWriter::stringify(steps);
}

void appendAll(JSONObject& report, const char* key, const std::vector<std::string>& ids) {
    if (!ids.empty())
        report.set(key, ids);
}

} // namespace

std::optional<MadeFrom> MadeFrom::fromJSON(const JSONValue& json) {
    const JSONValue* tutorial = json["tutorial"];
    if (!tutorial || !tutorial->isString())
        return std::nullopt;
    return MadeFrom(*tutorial->stringValue(), stringEntries(json["script"]), stringEntries(json["scenes"]));
}

JSONValue MadeFrom::json() const {
    return JSONObject{
        {"tutorial", tutorial}, {"script", stringObject(script)}, {"scenes", stringObject(scenes)}};
}

MadeFrom::Fingerprints MadeFrom::fingerprints(const std::string& folder) {
    const JSONValue document = ProjectDisk::readJSON(folder + "/tutorial.json");
    const JSONValue* id = document["id"];
    if (!id || !id->isString())
        throw StudioError(folder + "/tutorial.json has no id.");
    Fingerprints result{*id->stringValue(), {}, {}};
    for (const std::string& scene : sceneOrder(document)) {
        const std::optional<JSONValue> value = sceneDocument(folder, scene);
        if (!value)
            continue;
        // A disabled scene is not part of the tutorial to follow.
        if (const JSONValue* enabled = (*value)["enabled"]; enabled && enabled->boolValue() == false)
            continue;
        result.script[scene] = fingerprintOf(wordsText(*value));
        result.scenes[scene] = fingerprintOf(stepsText(*value));
    }
    return result;
}

MadeFrom MadeFrom::following(const std::string& folder) {
    Fingerprints source = fingerprints(folder);
    return MadeFrom(std::move(source.id), std::move(source.script), std::move(source.scenes));
}

MadeFrom MadeFrom::caughtUp(const std::string& folder,
                            const std::optional<std::vector<std::string>>& onlyScenes) const {
    if (!onlyScenes)
        return following(folder);
    const Fingerprints source = fingerprints(folder);
    MadeFrom result = *this;
    for (const std::string& scene : *onlyScenes) {
        for (auto [mine, theirs] :
             {std::pair{&result.script, &source.script}, std::pair{&result.scenes, &source.scenes}}) {
            if (const auto it = theirs->find(scene); it != theirs->end())
                (*mine)[scene] = it->second;
            else
                mine->erase(scene);
        }
    }
    return result;
}

MadeFrom::Changes MadeFrom::changes(const std::string& folder) const {
    const Fingerprints source = fingerprints(folder);
    std::vector<std::string> order;
    try {
        order = sceneOrder(ProjectDisk::readJSON(folder + "/tutorial.json"));
    } catch (const std::exception&) {
    }
    const auto differs = [](const std::map<std::string, std::string>& mine,
                            const std::map<std::string, std::string>& theirs, const std::string& id) {
        const auto a = mine.find(id);
        const auto b = theirs.find(id);
        return a != mine.end() && b != theirs.end() && a->second != b->second;
    };
    Changes result;
    for (const std::string& id : order) {
        if (differs(script, source.script, id))
            result.words.push_back(id);
        if (differs(scenes, source.scenes, id))
            result.steps.push_back(id);
        if (source.script.count(id) && !script.count(id))
            result.added.push_back(id);
    }
    for (const auto& [id, fingerprint] : script)
        if (!source.script.count(id))
            result.removed.push_back(id);
    return result;
}

std::optional<std::string> MadeFrom::locate(const std::string& id, const std::string& copyFolder) {
    try {
        const std::filesystem::path parent =
            std::filesystem::path(ProjectInit::standardized(copyFolder)).parent_path();
        const Levels levels = Levels::find(parent);
        std::vector<std::filesystem::path> places;
        if (levels.collection)
            places.push_back(levels.collection->folder);
        if (levels.project)
            places.push_back(levels.project->folder);
        places.push_back(parent);
        for (const std::filesystem::path& place : places) {
            const auto found = WendlorinCollection::tutorials(place).found;
            if (const auto it = found.find(id); it != found.end())
                return it->second.string();
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::optional<JSONObject> MadeFrom::report(const std::string& copyFolder) {
    std::optional<MadeFrom> record;
    try {
        const JSONValue tutorial = ProjectDisk::readJSON(copyFolder + "/tutorial.json");
        if (const JSONValue* member = tutorial["madeFrom"])
            record = fromJSON(*member);
    } catch (const std::exception&) {
    }
    if (!record)
        return std::nullopt;

    JSONObject report;
    report.set("tutorial", record->tutorial);
    const std::optional<std::string> source = locate(record->tutorial, copyFolder);
    if (!source) {
        report.set("state", "source-not-found");
        report.set("note", "The tutorial it was made from (" + record->tutorial +
                               ") is not in its collection's or project's folder: nothing to compare with.");
        return report;
    }
    report.set("project", *source);
    Changes changed;
    try {
        changed = record->changes(*source);
    } catch (const std::exception&) {
        report.set("state", "unreadable");
        return report;
    }
    report.set("state", changed.isEmpty() ? "up-to-date" : "out-of-date");
    appendAll(report, "wordsChanged", changed.words);
    appendAll(report, "stepsChanged", changed.steps);
    appendAll(report, "scenesAdded", changed.added);
    appendAll(report, "scenesRemoved", changed.removed);
    if (!changed.isEmpty())
        report.set("note",
                   "The source changed since this copy followed it: bring the named scenes over (translate "
                   "the changed words; re-make the changed steps), then studio_follow_source with those "
                   "scenes.");
    return report;
}

} // namespace DodedaZid
