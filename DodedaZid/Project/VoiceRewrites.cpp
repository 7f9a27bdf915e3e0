#include "DodedaZid/Project/VoiceRewrites.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Project/StudioVoices.h"
#include "DodedaZid/Project/VoiceImport.h"

#include <algorithm>

namespace DodedaZid::StudioVoices {

namespace {

// A version number of an entry: the number stored under key, else 0.
double versionOf(const JSONObject& entry, std::string_view key) {
    const JSONValue* value = entry.get(key);
    return value && value->isNumber() ? *value->numberValue() : 0;
}

bool isOrigin(const JSONObject& entry, std::string_view origin) {
    const JSONValue* value = entry.get("origin");
    return value && value->isString() && *value->stringValue() == origin;
}

std::optional<std::string> textMember(const JSONValue& value, std::string_view key) {
    const JSONValue* member = value[key];
    return member && member->isString() ? std::optional<std::string>(*member->stringValue()) : std::nullopt;
}

// Walks every narration item whose stored entry is an object, with or without its own
// recording.
template <class Visit> bool anyStoredVoice(const Project& project, Visit&& visit) {
    for (const auto& sceneId : project.tutorial.sceneOrder) {
        const auto scene = project.scenes.find(sceneId);
        const auto state = project.sceneState.find(sceneId);
        if (scene == project.scenes.end() || state == project.sceneState.end())
            continue;
        const JSONValue* voices = state->second.get("voices");
        if (!voices || !voices->isObject())
            continue;
        for (const auto& item : scene->second.narration) {
            const JSONValue* entry = voices->objectValue()->get(item.id);
            if (entry && entry->isObject() && visit(item, *entry->objectValue()))
                return true;
        }
    }
    return false;
}

} // namespace

bool mayNeedTailRepairs(const Project& project, double below) {
    return anyStoredVoice(project, [&](const Narration& item, const JSONObject& entry) {
        return !item.audioPath && isOrigin(entry, "elevenlabs") &&
               versionOf(entry, "tailCleanupVersion") < below;
    });
}

bool mayNeedTrims(const Project& project, double version) {
    return anyStoredVoice(project, [&](const Narration&, const JSONObject& entry) {
        return versionOf(entry, "trimVersion") < version;
    });
}

std::vector<Part> tailRepairsNeeded(const Project& project, const ProjectCompilation& compilation,
                                    double below) {
    std::vector<Part> needed;
    for (auto& part : parts(project, compilation))
        if (!part.audioPath && part.status == "ready" && part.clip && isOrigin(*part.clip, "elevenlabs") &&
            versionOf(*part.clip, "tailCleanupVersion") < below)
            needed.push_back(std::move(part));
    return needed;
}

std::vector<Part> trimsNeeded(const Project& project, const ProjectCompilation& compilation, double below) {
    std::vector<Part> needed;
    for (auto& part : parts(project, compilation))
        if (part.status == "ready" && part.clip && versionOf(*part.clip, "trimVersion") < below)
            needed.push_back(std::move(part));
    return needed;
}

StoredVoiceRewrite rewriteStoredVoices(const Project& project, const ProjectCompilation& compilation,
                                       const std::vector<Part>& parts,
                                       const std::function<std::string(const std::string& path)>& stopped,
                                       const std::string& replaced, const Rewrite& rewrite) {
    StoredVoiceRewrite result;
    const ProjectFiles& files = project.files;
    try {
        checkOwnership(files);
    } catch (const JSONParser::SyntaxError&) {
        throw;
    } catch (const StudioError& error) {
        result.stoppedReason = error.message();
        return result;
    }
    std::map<std::string, std::optional<std::string>> takes;
    for (const auto& report : compilation.scenes)
        takes.emplace(report.sceneId, report.takeId);
    std::vector<std::string> sceneIds;
    for (const auto& part : parts)
        if (std::find(sceneIds.begin(), sceneIds.end(), part.sceneId) == sceneIds.end())
            sceneIds.push_back(part.sceneId);

    for (const auto& sceneId : sceneIds) {
        const auto takeId = takes.count(sceneId) ? takes.at(sceneId) : std::nullopt;
        const auto guard = ProjectGuard::capture(files, sceneId, takeId);
        std::vector<StoredVoiceRewrite::Rewritten> kept;
        for (const auto& part : parts) {
            if (part.sceneId != sceneId || !part.clip)
                continue;
            const std::string key = sceneId + "/" + part.itemId;
            std::optional<std::string> bytes;
            try {
                bytes = rewrite(part, JSONWriter::stringify(JSONValue(*part.clip)));
            } catch (const std::exception& error) {
                result.skipped[key] = failureText(error);
                continue;
            }
            if (!bytes)
                continue;
            JSONValue entry;
            try {
                entry = JSONParser::parse(*bytes);
            } catch (const JSONParser::SyntaxError& error) {
                result.skipped[key] = error.message();
                continue;
            }
            const bool changed = textMember(entry, "path") != textMember(JSONValue(*part.clip), "path");
            kept.push_back({part, std::move(entry), changed});
        }
        if (kept.empty())
            continue;
        if (const auto path = guard.changedPath(files)) {
            result.stoppedReason = stopped(*path);
            return result;
        }
        JSONObject state = readSceneState(files, sceneId);
        bool wrote = false;
        for (auto& record : kept) {
            const JSONValue* voices = state.get("voices");
            const JSONValue* stored = voices ? (*voices)[record.part.itemId] : nullptr;
            const JSONValue* current = stored ? (*stored)["path"] : nullptr;
            const JSONValue* expected = record.part.clip->get("path");
            if ((!current && !expected) || (current && expected && *current == *expected)) {
                state = settingVoice(std::move(state), record.part.itemId, record.entry);
                result.rewritten.push_back(std::move(record));
                wrote = true;
            } else {
                result.skipped[sceneId + "/" + record.part.itemId] = replaced;
            }
        }
        if (wrote)
            writeSceneState(state, sceneId, files);
    }
    return result;
}

TailRepairResult repairStoredTails(const Project& project, const ProjectCompilation& compilation,
                                   double version, const Rewrite& repair) {
    TailRepairResult result;
    const auto needed = tailRepairsNeeded(project, compilation, version);
    if (needed.empty())
        return result;
    auto rewrite = rewriteStoredVoices(
        project, compilation, needed,
        [](const std::string& path) { return path + " changed while voice endings were cleaned."; },
        "Its voice was replaced while the endings were cleaned.", repair);
    for (const auto& record : rewrite.rewritten)
        (record.changed ? result.repaired : result.checked)
            .push_back(record.part.sceneId + "/" + record.part.itemId);
    result.skipped = std::move(rewrite.skipped);
    result.stoppedReason = std::move(rewrite.stoppedReason);
    return result;
}

VoiceTrimResult trimStoredVoices(const Project& project, const ProjectCompilation& compilation,
                                 double version, const Rewrite& trim) {
    VoiceTrimResult result;
    const auto needed = trimsNeeded(project, compilation, version);
    if (needed.empty())
        return result;
    auto rewrite = rewriteStoredVoices(
        project, compilation, needed,
        [](const std::string& path) { return path + " changed while voices were trimmed."; },
        "Its voice was replaced while voices were trimmed.", trim);
    for (const auto& record : rewrite.rewritten) {
        const std::string id = record.part.sceneId + "/" + record.part.itemId;
        if (!record.changed) {
            result.checked.push_back(id);
            continue;
        }
        const JSONValue clip(*record.part.clip);
        const JSONValue* oldSamples = clip["samples"];
        const double old = oldSamples && oldSamples->isNumber() ? *oldSamples->numberValue() : 0;
        const JSONValue* newSamples = record.entry["samples"];
        const double now = newSamples && newSamples->isNumber() ? *newSamples->numberValue() : old;
        result.trimmed.push_back({id, record.part.sceneId, record.part.itemId,
                                  std::max(old - now, 0.0) / 48000, textMember(clip, "sha"),
                                  textMember(record.entry, "sha")});
    }
    result.skipped = std::move(rewrite.skipped);
    result.stoppedReason = std::move(rewrite.stoppedReason);
    return result;
}

} // namespace DodedaZid::StudioVoices
