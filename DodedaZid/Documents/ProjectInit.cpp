#include "DodedaZid/Documents/ProjectInit.h"

#include "DodedaZid/Documents/Levels.h"
#include "DodedaZid/Documents/ProjectDisk.h"
#include "DodedaZid/Documents/ProjectInitNeighbours.h"
#include "DodedaZid/Documents/ProjectValidation.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/FrameRatePreference.h"
#include "DodedaZid/Model/FramingPreference.h"
#include "DodedaZid/Model/MusicPreferences.h"
#include "DodedaZid/Model/TeamVideoSize.h"
#include "DodedaZid/Project/ProjectFiles.h"
#include "DodedaZid/Project/ProjectWriter.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Files/Folders.h"
#include "PlatformKit/System/SystemError.h"
#include "PlatformKit/System/UserFolders.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace DodedaZid::ProjectInit {

namespace {

constexpr std::string_view existsMessage = "Project path already exists; create into a new folder";

constexpr std::string_view nextText =
    "Review the planned whole script: studio_tutorial_context {phase: planned}, compare the plan with an "
    "outline "
    "made without it (independentOutline), fill in the one row its reviewTemplate requires, add rows only "
    "for what "
    "needs repair, submit it with studio_submit_tutorial_review and make the repairs yourself. Then record "
    "each "
    "scene: wendlorin record PROJECT SCENE, from the scene's steps. No rehearsal.";

constexpr std::string_view clipsText = "The person's clips are part of the project: clips.json lists them in "
                                       "their order, their movies are in clips/ "
                                       "and their index (transcript, storyboard, contact sheets) in "
                                       "analysis/clips/. Make a scene's take from a clip "
                                       "with studio_import_clip.";

// The settings of the new tutorial, each absent where the tutorial inherits it or leaves
// it out.
struct Settings {
    std::optional<std::string> language;
    std::optional<TutorialVoice> voice;
    std::optional<OutputSize> videoSize;
    std::optional<OutputFraming> framing;
    std::optional<std::string> brand;
    std::string fps;
};

template <class T> std::optional<T> firstOf(std::initializer_list<std::optional<T>> choices) {
    for (const auto& choice : choices)
        if (choice)
            return choice;
    return std::nullopt;
}

// A chosen value wins; else the draft's; else nothing when a level gives one (the
// tutorial inherits it); else the default.
template <class T, class Inherited>
std::optional<T> written(const std::optional<T>& chosen, const std::optional<T>& draft,
                         const Inherited& level, const std::optional<T>& fallback) {
    if (chosen)
        return chosen;
    if (draft)
        return draft;
    if (level)
        return std::nullopt;
    return fallback;
}

Settings resolve(const std::string& pathAsGiven, const Levels& levels, const DraftSettings& draft,
                 const std::optional<std::string>& brand, const std::optional<TutorialVoice>& voice,
                 const std::optional<std::string>& chosenBrand,
                 const std::optional<TutorialVoice>& chosenVoice, const std::optional<std::string>& language,
                 const std::optional<std::string>& chosenLanguage) {
    Settings settings;
    const auto levelLanguage = levels.language();
    settings.language = written(chosenLanguage, draft.language, levelLanguage, language);
    const std::optional<std::string> effectiveLanguage =
        firstOf<std::string>({chosenLanguage, draft.language,
                              levelLanguage ? std::optional(levelLanguage->value) : std::nullopt, language});
    settings.voice = written(chosenVoice, draft.voice, levels.voice(effectiveLanguage), voice);
    settings.brand = written(chosenBrand, draft.brand, levels.brand(), brand);

    const PlatformKit::Defaults defaults = MusicPreferences::appDefaults(MusicPreferences::appIdentifier);
    if (!levels.output("size")) {
        settings.videoSize = TeamVideoSize::forNewProject(pathAsGiven);
        if (!settings.videoSize) {
            if (const auto stored = defaults.value(VideoSizePreference::key); stored && stored->isString())
                if (const auto size = OutputSize::fromText(*stored->stringValue()); size && !size->problem())
                    settings.videoSize = size;
            if (!settings.videoSize)
                settings.videoSize = OutputSize::fullHD;
        }
    }
    if (!levels.output("framing"))
        settings.framing = OutputFraming::ofPicture(FramingPreference::read(defaults));
    // The levels never decide the frame rate: it is the person's.
    settings.fps = FrameRatePreference::read(defaults);
    return settings;
}

// Removes the staging folder at the end of a creation, whatever the outcome. A staging
// folder that still holds a draft's clips is kept: they could not go back into the draft,
// and this folder is where the person finds them.
class Staging {
public:
    explicit Staging(std::string path) : path_(std::move(path)) {}
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;
    ~Staging() {
        if (!ProjectDisk::exists(path_))
            return;
        for (const char* entry : {"clips.json", "clips", "analysis/clips"})
            if (keepClips_ && ProjectDisk::exists(path_ + "/" + entry))
                return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }
    void keepClips() { keepClips_ = true; }

private:
    std::string path_;
    bool keepClips_ = false;
};

} // namespace

std::string standardized(const std::string& path) {
    std::string expanded = path;
    if (expanded == "~" || expanded.rfind("~/", 0) == 0)
        expanded = PlatformKit::homeFolder().string() + expanded.substr(1);
    std::filesystem::path absolute(expanded);
    if (absolute.is_relative()) {
        std::error_code error;
        const std::filesystem::path working = std::filesystem::current_path(error);
        if (!error)
            absolute = working / absolute;
    }
    std::string standard = absolute.lexically_normal().string();
    while (standard.size() > 1 && standard.back() == '/')
        standard.pop_back();
    return standard;
}

JSONObject create(const std::string& path, const JSONValue& plan, UUIDSource& ids,
                  const std::optional<std::string>& brand, const std::optional<TutorialVoice>& voice,
                  const std::optional<std::string>& chosenBrand,
                  const std::optional<TutorialVoice>& chosenVoice, const std::optional<std::string>& language,
                  const std::optional<std::string>& chosenLanguage) {
    const std::string target = standardized(path);
    const std::string parent = std::filesystem::path(target).parent_path().string();
    const Levels levels = Levels::find(parent);
    const JSONValue filled = levels.fillingPlanBrief(plan);
    precheck(filled);

    // What stands at the target: nothing, a clip draft the project takes over, or
    // something that must not be touched.
    const Neighbours& neighbour = neighbours();
    bool adopting = false;
    DraftSettings draft;
    if (ProjectDisk::exists(target)) {
        adopting = neighbour.isAdoptable && neighbour.isAdoptable(target);
        if (!adopting) {
            if (neighbour.isDraft && neighbour.isDraft(target))
                throw StudioError(
                    "This draft folder holds files besides its clips (only clips.json, clips/ and "
                    "analysis/clips/ may be there); move them out first");
            throw StudioError(std::string(existsMessage));
        }
        // A clip set that does not read still lets the draft be adopted; only its
        // choices are lost.
        if (neighbour.readDraft) {
            try {
                draft = neighbour.readDraft(target);
            } catch (const std::exception&) {
            }
        }
    }

    const Settings settings =
        resolve(path, levels, draft, brand, voice, chosenBrand, chosenVoice, language, chosenLanguage);
    Documents built = documents(filled, ids, settings.videoSize, settings.framing, settings.fps,
                                settings.brand, settings.voice, settings.language);

    // A level's ending applies unless the plan gives its own.
    if (levels.output("ending")) {
        JSONValue* output = built.tutorial.get("output");
        const JSONValue* planOutput = plan["output"];
        const bool planEnding = planOutput && planOutput->isObject() && (*planOutput)["ending"];
        if (output && output->isObject() && !planEnding)
            output->objectValue()->remove("ending");
    }

    PlatformKit::createFolders(parent, 0777);
    Staging staging(ProjectDisk::makeTemporaryFolder(parent, ".studio-init-"));
    const ProjectFiles files(staging.path());
    for (const JSONObject& scene : built.scenes)
        ProjectWriter::writeJSON(files, "scenes/" + *(*scene.get("id")).stringValue() + "/scene.json", scene,
                                 false);
    ProjectWriter::writeJSON(files, "tutorial.json", built.tutorial, false);
    ProjectWriter::write(files, "prompt.md", "", false);
    for (std::string_view folder : folders)
        PlatformKit::createFolders(staging.path() + "/" + std::string(folder), 0777);
    ProjectWriter::writeJSON(files, ".production/plan.json", plan, false);
    ProjectWriter::writeJSON(files, ".production/teaching-brief.json", *plan["teachingBrief"], false);

    const ProjectValidation validation = ProjectValidation::run(staging.path());
    if (!validation.valid())
        throw StudioError("The new project does not validate: " + validation.errors.front());

    if (adopting) {
        staging.keepClips();
        adopt(target, staging.path());
    } else {
        try {
            PlatformKit::renameExclusively(staging.path(), target);
        } catch (const PlatformKit::SystemError& failure) {
            if (failure.error() == EEXIST)
                throw StudioError(std::string(existsMessage));
            throw StudioError("Cannot create " + target + ": " + PlatformKit::errnoText(failure.error()));
        }
        try {
            PlatformKit::syncFolder(parent);
        } catch (const PlatformKit::SystemError&) {
            // The folder is in place; only its durability across a power cut is unsure.
        }
    }

    JSONObject result;
    result.set("tutorial", target);
    result.set("sceneOrder", *built.tutorial.get("sceneOrder"));
    if (adopting)
        result.set("clips", std::string(clipsText));
    if (const JSONValue* output = built.tutorial.get("output"))
        if (const JSONValue* framing = (*output)["framing"])
            result.set("framing", *framing);
    if (!validation.warnings.empty())
        result.set("warnings", validation.warnings);
    result.set("next", std::string(nextText));
    result.set("call", JSONObject{{"tool", "studio_tutorial_context"},
                                  {"arguments", JSONObject{{"tutorial", target}, {"phase", "planned"}}}});
    return result;
}

} // namespace DodedaZid::ProjectInit
