#include "DodedaZid/Project/VoiceParts.h"

#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/Model/NarrationText.h"
#include "PlatformKit/Text/UTF16.h"

#include <map>
#include <set>

namespace DodedaZid::StudioVoices {

namespace {

std::optional<std::string> clipText(const std::optional<JSONObject>& clip, std::string_view key) {
    if (!clip)
        return std::nullopt;
    const JSONValue* value = clip->get(key);
    if (!value || !value->isString())
        return std::nullopt;
    return *value->stringValue();
}

} // namespace

std::string_view toString(Exclusion exclusion) {
    switch (exclusion) {
    case Exclusion::sceneDisabled:
        return "scene-disabled";
    case Exclusion::sceneSilent:
        return "scene-silent";
    case Exclusion::removed:
        return "removed";
    case Exclusion::empty:
        return "empty";
    case Exclusion::omitted:
        return "omitted";
    }
    return "";
}

std::optional<Exclusion> parseExclusion(std::string_view word) {
    for (const auto exclusion : {Exclusion::sceneDisabled, Exclusion::sceneSilent, Exclusion::removed,
                                 Exclusion::empty, Exclusion::omitted})
        if (toString(exclusion) == word)
            return exclusion;
    return std::nullopt;
}

std::size_t Part::characters() const {
    const std::string spoken = NarrationText::plain(text);
    std::size_t count = 0;
    for (std::size_t at = 0; at < spoken.size(); ++count)
        PlatformKit::decodeUTF8(spoken, at);
    return count;
}

std::optional<std::string> Part::sha() const {
    return clipText(clip, "sha");
}
std::optional<std::string> Part::origin() const {
    return clipText(clip, "origin");
}

std::vector<Part> parts(const Project& project, const ProjectCompilation& compilation) {
    std::map<std::string, const SceneReport*> reports;
    for (const auto& report : compilation.scenes)
        reports.emplace(report.sceneId, &report);
    std::vector<Part> result;
    for (const auto& sceneId : project.tutorial.sceneOrder) {
        const auto found = project.scenes.find(sceneId);
        if (found == project.scenes.end())
            continue;
        const Scene& scene = found->second;
        const auto reported = reports.find(sceneId);
        const SceneReport* report = reported == reports.end() ? nullptr : reported->second;
        std::set<std::string> removedIds;
        std::map<std::string, const SceneReport::Voice*> entries;
        if (report) {
            if (report->plan)
                for (const auto& beat : report->plan->removedNarration)
                    removedIds.insert(beat.itemId);
            for (const auto& voice : report->voices)
                entries.emplace(voice.id, &voice);
        }
        for (const auto& item : scene.narration) {
            std::optional<Exclusion> exclusion;
            if (!scene.enabled)
                exclusion = Exclusion::sceneDisabled;
            else if (scene.silent)
                exclusion = Exclusion::sceneSilent;
            else if (item.removed)
                exclusion = Exclusion::removed;
            else if (jsTrimmed(NarrationText::plain(item.text)).empty())
                exclusion = Exclusion::empty;
            else if (removedIds.count(item.id))
                exclusion = Exclusion::omitted;
            Part part{sceneId, item.id,      item.text,    item.audioPath, "missing",
                      "",      std::nullopt, std::nullopt, exclusion,      scene.enabled};
            if (const auto entry = entries.find(item.id); entry != entries.end()) {
                part.status = entry->second->status;
                part.key = entry->second->key;
                part.clip = entry->second->clip;
                part.importError = entry->second->error;
            }
            result.push_back(std::move(part));
        }
    }
    return result;
}

std::vector<Part> importsNeeded(const Project& project, const ProjectCompilation& compilation) {
    std::vector<Part> needed;
    for (auto& part : parts(project, compilation))
        if (part.status == "import-needed")
            needed.push_back(std::move(part));
    return needed;
}

} // namespace DodedaZid::StudioVoices
