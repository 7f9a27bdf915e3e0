#include "DodedaZid/Project/VoiceImport.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Project/RecordedIdentity.h"
#include "DodedaZid/Project/StudioVoices.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/SystemError.h"

namespace DodedaZid::StudioVoices {

std::string failureText(const std::exception& error) {
    if (const auto* studio = dynamic_cast<const StudioError*>(&error))
        return studio->message();
    if (const auto* system = dynamic_cast<const PlatformKit::SystemError*>(&error))
        return system->message();
    return error.what();
}

AutoImportResult autoImport(const Project& project, const ProjectCompilation& compilation,
                            const Importer& importer) {
    AutoImportResult result;
    const auto needed = importsNeeded(project, compilation);
    if (needed.empty())
        return result;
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

    for (const auto& part : needed) {
        if (!part.audioPath)
            continue;
        const auto info = files.optionalFile(*part.audioPath);
        if (!info)
            continue;
        const std::string key = part.sceneId + "/" + part.itemId;
        const auto takeId = takes.count(part.sceneId) ? takes.at(part.sceneId) : std::nullopt;
        const auto guard = ProjectGuard::capture(files, part.sceneId, takeId);
        std::optional<std::string> moviePath;
        std::optional<ProjectFiles::FileInfo> movie;
        if (takeId)
            if (const auto sceneTakes = project.takes.find(part.sceneId); sceneTakes != project.takes.end())
                for (const auto& take : sceneTakes->second)
                    if (take.id == *takeId) {
                        moviePath = take.path;
                        movie = files.optionalFile(take.path);
                        break;
                    }

        JSONValue entry;
        try {
            const std::string bytes = PlatformKit::readFile(info->absolutePath);
            entry = importer(part, *info, bytes);
        } catch (const std::exception& error) {
            const std::string message = failureText(error);
            JSONObject state = readSceneState(files, part.sceneId);
            JSONObject failures;
            if (const JSONValue* stored = state.get("importFailures"); stored && stored->isObject())
                failures = *stored->objectValue();
            JSONObject record{{"path", *part.audioPath},
                              {"size", JSONValue::integer(info->size)},
                              {"lastModified", JSONValue::integer(info->lastModified)},
                              {"message", message}};
            try {
                record.set("sampledSha256", sampledSHA256(info->absolutePath, info->size));
            } catch (const std::exception&) {
                // A recording that cannot be sampled is recorded by size and time alone.
            }
            failures.set(part.itemId, JSONValue(std::move(record)));
            state.set("importFailures", JSONValue(std::move(failures)));
            writeSceneState(state, part.sceneId, files);
            result.failed[key] = message;
            continue;
        }

        if (const auto changed = guard.changedPath(files)) {
            result.stoppedReason = *changed + " changed while a recording was imported.";
            return result;
        }
        if (movie) {
            const auto now = files.optionalFile(*moviePath);
            if (now && (now->size != movie->size || now->lastModified != movie->lastModified)) {
                result.stoppedReason = "The original recording changed during the operation.";
                return result;
            }
        }
        writeSceneState(settingVoice(readSceneState(files, part.sceneId), part.itemId, std::move(entry)),
                        part.sceneId, files);
        result.imported.push_back(key);
    }
    return result;
}

} // namespace DodedaZid::StudioVoices
