#include "DodedaZid/Documents/ProjectValidation.h"

#include "DodedaZid/Documents/DocumentationDocuments.h"
#include "DodedaZid/Documents/ProjectDisk.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/Domain.h"
#include "DodedaZid/Model/SceneRules.h"
#include "DodedaZid/Model/SceneStepChecks.h"
#include "DodedaZid/Validation/ProjectPath.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <system_error>

namespace DodedaZid {

namespace {

// What a failure contributes to the list: a StudioError its sentence, anything else its
// description.
std::string problemText(const std::exception& error) {
    if (const auto* studio = dynamic_cast<const StudioError*>(&error))
        return studio->message();
    return error.what();
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool hasEvent(const Take& take, std::string_view event) {
    return std::any_of(take.events.begin(), take.events.end(),
                       [&](const CaptureEvent& captured) { return captured.id == event; });
}

// The names in a folder; none when it cannot be listed.
std::vector<std::string> folderNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error))
        names.push_back(it->path().filename().string());
    return names;
}

// A document the check reads from memory instead of the folder.
struct Replacement {
    std::string path;
    std::string bytes;
};

class Checker {
public:
    explicit Checker(const std::string& root, std::optional<Replacement> replacement = std::nullopt)
        : root_(ProjectDisk::resolved(root)), replacement_(std::move(replacement)) {}

    ProjectValidation run() {
        std::optional<Tutorial> tutorial;
        try {
            const JSONValue document = readDocument("tutorial.json");
            try {
                tutorial = Domain::tutorial(document);
            } catch (const std::exception& error) {
                return single("tutorial.json: " + problemText(error));
            }
        } catch (const std::exception& error) {
            return single(problemText(error));
        }
        for (const std::string& scene : tutorial->sceneOrder)
            checkScene(scene);
        if (ProjectDisk::exists(root_ + "/" + std::string(DocumentationDocuments::indexPath))) {
            result_.documentation = true;
            checkDocumentation();
        }
        return result_;
    }

private:
    // The tutorial's own failure is the only problem reported: nothing below it can be
    // judged without a readable tutorial.
    ProjectValidation single(std::string error) {
        ProjectValidation result;
        result.errors.push_back(std::move(error));
        return result;
    }

    void error(std::string text) { result_.errors.push_back(std::move(text)); }
    void warning(std::string text) { result_.warnings.push_back(std::move(text)); }

    // The parsed document at a project-relative path. Throws StudioError "<path>: file is
    // missing.", "<path>: exceeds 8 MiB", "<path>: Invalid JSON at byte ...", or the read's
    // own message.
    JSONValue readDocument(const std::string& path) const {
        const std::string file = root_ + "/" + path;
        const bool replaced = replacement_ && replacement_->path == path;
        if (!replaced && !ProjectDisk::isFile(file))
            throw StudioError(path + ": file is missing.");
        const auto size = replaced ? static_cast<std::int64_t>(replacement_->bytes.size())
                                   : ProjectDisk::size(file).value_or(0);
        if (size > ProjectDisk::documentLimit)
            throw StudioError(path + ": exceeds 8 MiB");
        const std::string bytes = replaced ? replacement_->bytes : ProjectDisk::read(file);
        try {
            return JSONParser::parse(bytes);
        } catch (const JSONParser::SyntaxError& syntax) {
            throw StudioError(path + ": " + syntax.message());
        }
    }

    // A path a document names must be safe and must stay inside the folder, also through
    // symbolic links on the way. A missing file passes: presence is checked apart.
    bool checkPath(const std::string& path) {
        try {
            validatePath(path, "path");
        } catch (const StudioError&) {
            error("Unsafe project-relative path: " + path);
            return false;
        }
        if (!staysInside(path)) {
            error("Path escapes project via symlink: " + path);
            return false;
        }
        return true;
    }

    bool staysInside(const std::string& path) const {
        const std::string resolved = ProjectDisk::resolvedAllowingMissing(root_ + "/" + path);
        return resolved == root_ || resolved.rfind(root_ == "/" ? root_ : root_ + "/", 0) == 0;
    }

    bool isFile(const std::string& path) const {
        return (replacement_ && replacement_->path == path) || ProjectDisk::isFile(root_ + "/" + path);
    }

    struct SceneTakes {
        std::map<std::string, Take> loaded;
        std::set<std::string> listed;
        bool isLoaded(const std::string& id) const { return loaded.count(id) > 0; }
        const Take* find(const std::string& id) const {
            const auto it = loaded.find(id);
            return it == loaded.end() ? nullptr : &it->second;
        }
        bool isListed(const std::string& id) const { return listed.count(id + ".json") > 0; }
    };

    void checkScene(const std::string& id) {
        const std::string documentPath = "scenes/" + id + "/scene.json";
        JSONValue document;
        try {
            document = readDocument(documentPath);
        } catch (const std::exception& failure) {
            error(problemText(failure));
            return;
        }
        std::optional<Scene> read;
        try {
            read = Domain::scene(document);
        } catch (const std::exception& failure) {
            error(documentPath + ": " + problemText(failure));
            return;
        }
        const Scene& scene = *read;
        if (scene.id != id) {
            error("Scene ID mismatch: " + id);
            return;
        }
        ++result_.sceneCount;
        for (const std::string& text : SceneStepChecks::warnings(scene))
            warning(id + ": " + text);

        const bool manual = scene.edit.mode == EditMode::manual;
        // The takes the scene's picture uses, in the order the framing looks for events.
        std::vector<std::string> shotTakes;
        if (manual)
            for (const EditShot& shot : scene.edit.shots)
                if (shot.take)
                    shotTakes.push_back(*shot.take);
        std::set<std::string> referenced(shotTakes.begin(), shotTakes.end());
        if (scene.selectedTakeId)
            referenced.insert(*scene.selectedTakeId);
        if (scene.framing)
            for (const FramingShot& shot : scene.framing->shots)
                if (shot.at.take)
                    referenced.insert(*shot.at.take);

        SceneTakes takes;
        std::vector<std::string> names;
        for (std::string& name : folderNames(root_ + "/scenes/" + id + "/takes"))
            if (endsWith(name, ".json"))
                names.push_back(std::move(name));
        std::sort(names.begin(), names.end());
        takes.listed.insert(names.begin(), names.end());
        for (const std::string& name : names)
            checkTake(id, name, referenced, takes);

        const std::optional<std::string>& selected = scene.selectedTakeId;
        if (selected && !selected->empty() && !takes.isLoaded(*selected) && !takes.isListed(*selected))
            error(id + ": selected take is missing");
        const Take* selectedTake = selected ? takes.find(*selected) : nullptr;

        for (const Narration& line : scene.narration) {
            if (line.audioPath && !line.audioPath->empty()) {
                checkPath(*line.audioPath);
                if (!line.removed && !isFile(*line.audioPath))
                    error("Narration audio is missing: " + *line.audioPath);
            }
            const Anchor::Event* event = line.anchor ? line.anchor->asEvent() : nullptr;
            if (event && selectedTake) {
                bool found = hasEvent(*selectedTake, event->eventId);
                for (const std::string& take : shotTakes)
                    if (const Take* shown = takes.find(take))
                        found = found || hasEvent(*shown, event->eventId);
                if (!found)
                    error(id + ": missing narration event");
            }
        }

        if (manual)
            for (const EditShot& shot : scene.edit.shots)
                if (shot.take && !takes.isLoaded(*shot.take) && !takes.isListed(*shot.take))
                    error(id + ": shot " + shot.id + " shows take " + *shot.take + ", which is missing");

        if (scene.framing)
            checkFraming(id, *scene.framing, selected, shotTakes, takes);
    }

    void checkFraming(const std::string& id, const Framing& framing,
                      const std::optional<std::string>& selected, const std::vector<std::string>& shotTakes,
                      const SceneTakes& takes) {
        std::size_t number = 0;
        for (const FramingShot& shot : framing.shots) {
            const std::string prefix = id + ": framing shot " + std::to_string(++number);
            std::optional<std::string> take = shot.at.take;
            const bool explicitTake = take.has_value();
            if (!take) {
                std::vector<std::string> candidates;
                if (selected)
                    candidates.push_back(*selected);
                candidates.insert(candidates.end(), shotTakes.begin(), shotTakes.end());
                for (const std::string& candidate : candidates) {
                    const Take* record = takes.find(candidate);
                    if (record && hasEvent(*record, shot.at.event)) {
                        take = candidate;
                        break;
                    }
                }
                if (!take)
                    take = selected;
            }
            if (!take)
                continue;
            const Take* record = takes.find(*take);
            if (!record) {
                if (!takes.isListed(*take))
                    error(prefix + " is keyed to take " + *take + ", which is missing");
                continue;
            }
            const bool shown = std::find(shotTakes.begin(), shotTakes.end(), *take) != shotTakes.end();
            if (explicitTake && *take != selected && !shown)
                warning(prefix + " is keyed to take " + *take +
                        ", which the scene does not show; it is left out");
            if (shot.at.event != "start" && !hasEvent(*record, shot.at.event))
                warning(prefix + ": event " + shot.at.event + " is not in take " + *take +
                        "; the shot is left out");
            if (shot.view.kind == FramingView::Kind::focus && !hasEvent(*record, shot.view.focus))
                warning(prefix + ": focus event " + shot.view.focus + " is not in take " + *take +
                        "; the recording fills the frame instead");
        }
    }

    // A take that fails any step is neither loaded nor counted.
    void checkTake(const std::string& scene, const std::string& file, const std::set<std::string>& referenced,
                   SceneTakes& takes) {
        const std::string recordPath = "scenes/" + scene + "/takes/" + file;
        JSONValue document;
        try {
            document = readDocument(recordPath);
        } catch (const std::exception& failure) {
            error(problemText(failure));
            return;
        }
        std::optional<Take> read;
        try {
            Domain::validateTakeJSON(document);
            read = Take::fromJSON(document, "$");
        } catch (const std::exception& failure) {
            error(recordPath + ": " + problemText(failure));
            return;
        }
        const Take& take = *read;
        if (!checkPath(take.path))
            return;
        if (take.sceneId != scene || take.id + ".json" != file) {
            error("Take identity mismatch: " + recordPath);
            return;
        }
        if (take.status == "complete" && !isFile(take.path)) {
            if (referenced.count(take.id))
                error("Complete take media is missing: " + take.path);
            else
                warning(recordPath + ": its recording " + take.path +
                        " is gone and the scene does not use the take; the record is left out. Delete it, or "
                        "keep "
                        "it if the recording comes back.");
            return;
        }
        takes.loaded.emplace(take.id, take);
        ++result_.takeCount;
    }

    void checkDocumentation() {
        const std::string indexPath(DocumentationDocuments::indexPath);
        JSONValue index;
        try {
            index = readDocument(indexPath);
        } catch (const std::exception& failure) {
            error(problemText(failure));
            return;
        }
        try {
            DocumentationDocuments::validate(DocumentationDocuments::Kind::index, index, "$");
        } catch (const std::exception& failure) {
            error(indexPath + ": " + problemText(failure));
            return;
        }
        struct Listed {
            DocumentationDocuments::Kind kind;
            std::string_view key;
        };
        for (const Listed listed : {Listed{DocumentationDocuments::Kind::image, "imageIds"},
                                    Listed{DocumentationDocuments::Kind::article, "articleIds"}}) {
            const JSONValue* ids = index[listed.key];
            if (!ids || !ids->isArray())
                continue;
            for (const JSONValue& element : *ids->arrayValue())
                if (const std::string* id = element.stringValue())
                    checkDocumentationDocument(listed.kind, *id);
        }
    }

    void checkDocumentationDocument(DocumentationDocuments::Kind kind, const std::string& id) {
        const bool image = kind == DocumentationDocuments::Kind::image;
        const std::string path =
            image ? DocumentationDocuments::imagePath(id) : DocumentationDocuments::articlePath(id);
        JSONValue document;
        try {
            document = readDocument(path);
        } catch (const std::exception& failure) {
            error(problemText(failure));
            return;
        }
        try {
            DocumentationDocuments::validate(kind, document, "$");
        } catch (const std::exception& failure) {
            error(path + ": " + problemText(failure));
        }
        const JSONValue* documentID = document["id"];
        if (!documentID || !documentID->isString() || *documentID->stringValue() != id)
            error("Documentation identity mismatch: " + id);
        if (!image)
            return;
        const JSONValue* sources = document["sources"];
        if (!sources || !sources->isArray())
            return;
        for (const JSONValue& source : *sources->arrayValue()) {
            const JSONValue* sourcePath = source["path"];
            if (!sourcePath || !sourcePath->isString())
                continue;
            const std::string& original = *sourcePath->stringValue();
            // The first problem of an image's originals ends their examination.
            if (!checkPath(original))
                return;
            if (!isFile(original)) {
                error("Screenshot original is missing: " + original);
                return;
            }
        }
    }

    std::string root_;
    std::optional<Replacement> replacement_;
    ProjectValidation result_;
};

} // namespace

ProjectValidation ProjectValidation::run(const std::string& root) {
    return Checker(root).run();
}

ProjectValidation ProjectValidation::runReplacing(const std::string& root, const std::string& path,
                                                  std::string bytes) {
    return Checker(root, Replacement{path, std::move(bytes)}).run();
}

void ProjectValidation::require() const {
    if (errors.empty())
        return;
    if (errors.front() == "tutorial.json: file is missing.")
        throw StudioError("This folder is not a tutorial project: it has no tutorial.json. Create one with "
                          "studio_init_tutorial, or pass the folder that has tutorial.json.");
    std::string message = "The project is not valid: " + errors.front();
    if (errors.size() > 1)
        message += " (and " + std::to_string(errors.size() - 1) + " more; studio_validate lists them all)";
    throw StudioError(message);
}

JSONValue ProjectValidation::json() const {
    JSONObject object;
    object.set("valid", valid());
    object.set("version", 2);
    object.set("scenes", JSONValue::integer(sceneCount));
    object.set("takes", JSONValue::integer(takeCount));
    object.set("documentation", documentation);
    object.set("errors", errors);
    if (!warnings.empty())
        object.set("warnings", warnings);
    object.set("note",
               valid() ? std::string(note)
                       : std::string("Fix these problems; the Studio refuses to open or compile an invalid "
                                     "project."));
    return object;
}

} // namespace DodedaZid
