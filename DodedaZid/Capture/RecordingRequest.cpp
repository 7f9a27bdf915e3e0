#include "DodedaZid/Capture/RecordingRequest.h"

#include "DodedaZid/Capture/Hooks.h"
#include "DodedaZid/Capture/PythonCompat.h"
#include "DodedaZid/Documents/ProjectDisk.h"
#include "DodedaZid/Documents/ProjectValidation.h"
#include "DodedaZid/JSON/Hashing.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/Domain.h"
#include "DodedaZid/Project/ProjectFiles.h"
#include "DodedaZid/Project/ProjectWriter.h"

#include <algorithm>
#include <cstdio>

namespace DodedaZid::RecordingRequest {

namespace {

constexpr std::string_view requestsFolder = ".production/requests";
constexpr std::string_view plannedReviewFile = "analysis/tutorial-review-planned.json";
constexpr std::string_view notCheckedWarning =
    "The planned whole-script review was not checked (no review checker given). Make sure "
    "analysis/tutorial-review-planned.json is current before recording.";
constexpr std::string_view reviewSteps = "studio_tutorial_context {phase: planned}, then studio_submit_tutorial_review";
constexpr std::string_view retakeSentence =
    "A scene that was recorded before is recorded again without a new review while its instructions, fixture and "
    "states are the ones it was recorded for; this scene has no such request.";

JSONValue member(const JSONObject& object, std::string_view key) {
    const JSONValue* value = object.get(key);
    return value ? *value : JSONValue(nullptr);
}

JSONValue member(const JSONValue& object, std::string_view key) {
    const JSONValue* value = object[key];
    return value ? *value : JSONValue(nullptr);
}

std::string gateRefusal(const std::string& status) {
    const std::string steps(reviewSteps);
    const std::string retake(retakeSentence);
    if (status == "stale")
        return "The tutorial changed after its planned whole-script review. Review the current script (" + steps +
               "), then prepare the capture. " + retake;
    if (status == "needs-repair")
        return "Complete the automated planned whole-script review before recording: it has rows to repair. Make the "
               "repairs, then review again (" +
               steps + "). No rehearsal or user approval is needed. " + retake;
    if (status == "unavailable")
        return "Complete the automated planned whole-script review before recording (" + steps +
               "); no rehearsal or user approval is needed. Its context cannot be built yet: studio_tutorial_context "
               "says why.";
    return "Complete the automated planned whole-script review before recording (" + steps +
           "); no rehearsal or user approval is needed.";
}

} // namespace

const std::vector<std::string>& intentKeys() {
    static const std::vector<std::string> keys = {"sceneId",       "instructions", "fixture", "requiredState",
                                                  "resultState",   "capturePolicy", "timeline"};
    return keys;
}

JSONObject request(const JSONObject& tutorial, const JSONObject& scene) {
    const JSONValue sceneFixture = member(scene, "fixture");
    const JSONValue tutorialFixture = member(tutorial, "fixture");
    JSONObject fixture;
    for (const char* key : {"path", "entry", "reset"}) {
        const JSONValue* own = sceneFixture.isObject() ? sceneFixture[key] : nullptr;
        const JSONValue* inherited = tutorialFixture.isObject() ? tutorialFixture[key] : nullptr;
        if (own && PythonCompat::truthy(*own))
            fixture.set(key, *own);
        else
            fixture.set(key, inherited ? *inherited : JSONValue(nullptr));
    }
    JSONObject object;
    object.set("version", 2);
    object.set("sceneId", member(scene, "id"));
    object.set("revision", member(scene, "revision"));
    object.set("inputKey", nullptr);
    object.set("instructions", member(scene, "instructions"));
    object.set("fixture", JSONValue(std::move(fixture)));
    object.set("requiredState", member(scene, "requiredState"));
    object.set("resultState", member(scene, "resultState"));
    object.set("capturePolicy", "action-only");
    object.set("timeline", "recorded-media");
    object.set("narration", member(scene, "narration"));
    JSONObject intent;
    for (const std::string& key : intentKeys())
        intent.set(key, member(object, key));
    object.set("inputKey", sha256Hex(JSONWriter::stringify(JSONValue(std::move(intent)).stable())));
    return object;
}

Context context(const std::string& projectPath, const std::string& sceneId) {
    if (!PythonCompat::isIdentifier(sceneId))
        throw StudioError("Invalid scene/take ID: " + sceneId);
    if (projectPath.find('\0') != std::string::npos)
        throw StudioError("Project folder not found: " + projectPath.substr(0, projectPath.find('\0')));
    Context context;
    context.root = ProjectDisk::resolved(projectPath);
    ProjectValidation::run(context.root).require();
    const JSONValue tutorial = ProjectDisk::readJSON(context.root + "/tutorial.json");
    if (!tutorial.isObject())
        throw StudioError("tutorial.json must be an object");
    context.tutorial = *tutorial.objectValue();
    std::vector<std::string> order;
    if (const JSONValue* list = tutorial["sceneOrder"]; list && list->isArray())
        for (const JSONValue& element : *list->arrayValue())
            if (element.isString())
                order.push_back(*element.stringValue());
    if (std::find(order.begin(), order.end(), sceneId) == order.end())
        throw Domain::unknownScene(sceneId, order);
    const ProjectFiles files(context.root);
    const JSONValue scene =
        ProjectDisk::readJSON(ProjectWriter::resolve(files, "scenes/" + sceneId + "/scene.json", false));
    if (!scene.isObject())
        throw StudioError("scene.json must be an object");
    context.scene = *scene.objectValue();
    context.request = request(context.tutorial, context.scene);
    return context;
}

std::string defaultOutput(const std::string& root, const std::string& sceneId) {
    for (long n = 1;; ++n) {
        char counter[32];
        std::snprintf(counter, sizeof counter, "%03ld", n);
        const std::string candidate = std::string(requestsFolder) + "/" + sceneId + "-" + counter + ".json";
        if (!ProjectDisk::exists(root + "/" + candidate))
            return candidate;
    }
}

std::optional<std::string> reviewedRetake(const Context& context, const std::string& reviewStatus) {
    std::optional<ProjectFiles> files;
    try {
        files.emplace(context.root);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const JSONValue sceneId = member(context.request, "sceneId");
    if (!sceneId.isString())
        return std::nullopt;
    const JSONValue tutorialId = member(context.tutorial, "id");
    std::vector<std::string> names;
    for (const std::string& name : files->directoryNames(requestsFolder))
        if (name.ends_with(".json"))
            names.push_back(name);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return PythonCompat::less(b, a); });
    for (const std::string& name : names) {
        const std::string path = std::string(requestsFolder) + "/" + name;
        JSONValue document;
        try {
            const auto file = files->optionalFile(path);
            if (!file)
                continue;
            document = JSONParser::parse(ProjectFiles::text(*file, ProjectFiles::textLimit));
        } catch (const std::exception&) {
            continue;
        }
        if (!document.isObject() || member(document, "adapterVersion") != JSONValue(1))
            continue;
        if (member(document, "tutorialId") != tutorialId)
            continue;
        const JSONValue earlier = member(document, "request");
        if (!earlier.isObject() || member(earlier, "sceneId") != sceneId)
            continue;
        bool same = member(earlier, "inputKey") == member(context.request, "inputKey");
        for (const std::string& key : intentKeys())
            same = same && member(earlier, key) == member(context.request, key);
        if (!same)
            continue;
        const JSONValue planned = member(document, "plannedReview");
        if (planned.isString()) {
            if (*planned.stringValue() != "current" && *planned.stringValue() != "retake")
                continue;
        } else if (reviewStatus == "missing") {
            continue;
        }
        return path;
    }
    return std::nullopt;
}

std::optional<std::string> reviewedPlannedIntent(const Context& context, const std::string& reviewStatus) {
    if (reviewStatus != "stale")
        return std::nullopt;
    const JSONValue sceneId = member(context.request, "sceneId");
    const JSONValue* inputKey = context.request.get("inputKey");
    if (!sceneId.isString() || !inputKey)
        return std::nullopt;
    try {
        const ProjectFiles files(context.root);
        const auto file = files.optionalFile(plannedReviewFile);
        if (!file)
            return std::nullopt;
        const JSONValue review = JSONParser::parse(ProjectFiles::text(*file, ProjectFiles::textLimit));
        const JSONValue* keys = review["sceneInputKeys"];
        const JSONValue* key = keys ? (*keys)[*sceneId.stringValue()] : nullptr;
        if (key && *key == *inputKey)
            return std::string(plannedReviewFile);
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

bool sceneMatchesPlannedReview(const std::string& projectRoot, const std::string& sceneId) {
    try {
        return reviewedPlannedIntent(context(projectRoot, sceneId), "stale").has_value();
    } catch (const std::exception&) {
        return false;
    }
}

Prepared prepare(const std::string& projectPath, const std::string& sceneId, const std::optional<std::string>& output,
                 TutorialReviewChecker* review, double secondsSince1970) {
    const Context loaded = context(projectPath, sceneId);
    Prepared prepared;
    prepared.sceneId = sceneId;
    prepared.inputKey = *loaded.request.get("inputKey")->stringValue();
    if (!ProjectDisk::exists(loaded.root + "/.production/teaching-brief.json")) {
        prepared.plannedReview = "not-required";
    } else if (!review) {
        prepared.plannedReview = "not-checked";
        prepared.warnings.emplace_back(notCheckedWarning);
    } else {
        const std::string status = review->reviewStatus(loaded.root, "planned");
        if (status == "current") {
            prepared.plannedReview = "current";
        } else {
            prepared.retakeOf = reviewedRetake(loaded, status);
            if (!prepared.retakeOf)
                prepared.retakeOf = reviewedPlannedIntent(loaded, status);
            if (!prepared.retakeOf)
                throw StudioError(gateRefusal(status));
            prepared.plannedReview = "retake";
        }
    }

    std::string relative;
    if (!output) {
        relative = defaultOutput(loaded.root, sceneId);
    } else {
        if (output->find('\0') != std::string::npos)
            throw StudioError("The request file must be inside the project folder: " + output->substr(0, output->find('\0')));
        const std::string absolute =
            output->starts_with("/") ? ProjectDisk::resolvedAllowingMissing(*output) : loaded.root + "/" + *output;
        if (!absolute.starts_with(loaded.root + "/") || absolute.size() == loaded.root.size() + 1)
            throw StudioError("The request file must be inside the project folder: " + *output);
        relative = absolute.substr(loaded.root.size() + 1);
    }

    JSONObject file;
    file.set("adapterVersion", 1);
    file.set("tutorialId", member(loaded.tutorial, "id"));
    file.set("request", JSONValue(loaded.request));
    file.set("preparedAt", PythonCompat::isoNow(secondsSince1970));
    file.set("plannedReview", prepared.plannedReview);
    const ProjectFiles files(loaded.root);
    try {
        ProjectWriter::writeJSON(files, relative, JSONValue(std::move(file)), true);
    } catch (const StudioError& error) {
        if (error.message() == ProjectWriter::existsMessage(relative))
            throw StudioError("Request file already exists: " + loaded.root + "/" + relative +
                              ". Prepare into a new file name.");
        throw;
    }
    prepared.requestFile = loaded.root + "/" + relative;
    return prepared;
}

JSONValue Prepared::json() const {
    JSONObject answer;
    answer.set("requestFile", requestFile);
    answer.set("inputKey", inputKey);
    answer.set("sceneId", sceneId);
    answer.set("plannedReview", plannedReview);
    if (retakeOf)
        answer.set("retakeOf", *retakeOf);
    JSONValue::Array list(warnings.begin(), warnings.end());
    answer.set("warnings", JSONValue(std::move(list)));
    answer.set("next", "Record the scene with the recorder tools and watch the take, then call studio_finish_take {project, "
                       "scene: " +
                           sceneId +
                           ", recording}: it finds this request itself. Changing narration or scene order keeps the "
                           "request valid; changing instructions, fixture or states needs a new request and a new take.");
    return JSONValue(std::move(answer));
}

} // namespace DodedaZid::RecordingRequest
