#include "DodedaZid/Model/SceneRules.h"

#include <algorithm>
#include <set>

#include "DodedaZid/Model/SceneStepReader.h"
#include "DodedaZid/Model/StableSort.h"
#include "DodedaZid/Validation/SchemaValidator.h"

namespace DodedaZid::Domain {
namespace {

template <class Element, class Id>
bool idsRepeat(const std::vector<Element>& elements, Id id) {
    std::set<std::string> ids;
    for (const Element& element : elements)
        ids.insert(id(element));
    return ids.size() != elements.size();
}

// A title scene is not recorded: its recording plan, if it has one, is refused once the
// plan itself has been read.
void checkRecordingPlan(const JSONValue& json) {
    const JSONObject* object = json.objectValue();
    if (!object || object->isEmpty())
        return;
    if (!object->has("steps") && !object->has("start") && !object->has("take"))
        return;
    const JSONValue* id = object->get("id");
    const std::string name = id && id->stringValue() ? *id->stringValue() : "?";
    SceneStepReader::steps(*object, name);
    SceneStepReader::start(*object, name);
    SceneStepReader::take(*object, name);
    if (const JSONValue* kind = object->get("kind"); kind && kind->stringValue() && *kind->stringValue() == "title")
        throw StudioError("Scene " + name + ": a title scene is not recorded, so it has no steps and no start.");
}

} // namespace

Scene scene(const JSONValue& json) {
    validateSceneJSON(json);
    return Scene::fromJSON(json, "$");
}

Scene validateScene(const Scene& scene) {
    validateSceneJSON(scene.json());
    return scene;
}

void validateSceneJSON(const JSONValue& json) {
    checkRecordingPlan(json);
    SchemaValidator::validate(json, ProjectSchema::scene);
    const Scene scene = Scene::fromJSON(json, "$");
    const SceneEdit& edit = scene.edit;

    if (idsRepeat(scene.narration, [](const Narration& part) { return part.id; }))
        throw StudioError("Narration: IDs must be unique.");
    if (idsRepeat(edit.cuts, [](const EditCut& cut) { return cut.id; }))
        throw StudioError("Cut: IDs must be unique.");
    if (idsRepeat(edit.holds, [](const EditHold& hold) { return hold.id; }))
        throw StudioError("Hold: IDs must be unique.");
    if (idsRepeat(edit.shots, [](const EditShot& shot) { return shot.id; }))
        throw StudioError("Shot: IDs must be unique.");
    if (scene.range.endSeconds && !(*scene.range.endSeconds > scene.range.startSeconds))
        throw StudioError("Scene range end must follow its start.");
    for (const EditCut& cut : edit.cuts)
        if (!(cut.endSeconds > cut.startSeconds))
            throw StudioError("Cut end must follow start.");
    for (const EditShot& shot : edit.shots)
        if (shot.type == ShotKind::play && shot.startSeconds && shot.endSeconds &&
            !(*shot.endSeconds > *shot.startSeconds))
            throw StudioError("Shot end must follow start.");
    if (scene.overlays && idsRepeat(*scene.overlays, [](const Overlay& overlay) { return overlay.id; }))
        throw StudioError("Overlay: IDs must be unique.");
    if (scene.isTitleScene()) {
        if (!scene.graphic)
            throw StudioError("A title scene needs a graphic.");
        if (scene.selectedTakeId && !scene.selectedTakeId->empty())
            throw StudioError("A title scene has no recording take.");
    }
    const std::vector<SpeedSpan> spans = stableSorted(
        edit.speed.value_or(std::vector<SpeedSpan>{}),
        [](const SpeedSpan& a, const SpeedSpan& b) { return a.startSeconds < b.startSeconds; });
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (!(spans[i].endSeconds > spans[i].startSeconds))
            throw StudioError("Speed span end must follow start.");
        if (i > 0 && spans[i].startSeconds < spans[i - 1].endSeconds)
            throw StudioError("Speed spans must not overlap.");
    }
}

std::optional<Take> sceneTake(const std::vector<Take>& takes, const Scene& scene) {
    if (scene.selectedTakeId && !scene.selectedTakeId->empty()) {
        auto found = std::find_if(takes.begin(), takes.end(),
                                  [&](const Take& take) { return take.id == *scene.selectedTakeId; });
        if (found == takes.end())
            return std::nullopt;
        return *found;
    }
    std::optional<Take> complete;
    for (const Take& take : takes) {
        if (take.status != "complete")
            continue;
        if (complete)
            return std::nullopt;
        complete = take;
    }
    return complete;
}

Fixture effectiveFixture(const Tutorial& tutorial, const Scene& scene) {
    auto choose = [](const std::string& own, const std::string& tutorials) { return own.empty() ? tutorials : own; };
    return Fixture{choose(scene.fixture.path, tutorial.fixture.path), choose(scene.fixture.entry, tutorial.fixture.entry),
                   choose(scene.fixture.reset, tutorial.fixture.reset)};
}

SourceRange sourceRange(const Scene& scene, double durationSeconds) {
    const double start = scene.range.startSeconds;
    const double end = scene.range.endSeconds.value_or(durationSeconds);
    if (!(start >= 0 && end <= durationSeconds + 0.002 && end > start))
        throw StudioError("Scene \u201c" + scene.title + "\u201d has a range outside its recording.");
    return SourceRange{start, std::min(end, durationSeconds)};
}

} // namespace DodedaZid::Domain
