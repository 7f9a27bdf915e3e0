#include "DodedaZid/Model/SceneSplit.h"

#include <algorithm>

#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/SceneRules.h"

namespace DodedaZid::Domain {
namespace {

// The part's time on the recording: a source anchor's seconds, or its event's seconds on
// the take plus the offset; none for an output anchor, no anchor or an unknown event.
std::optional<double> recordingTime(const Narration& part, const Take& take) {
    if (!part.anchor)
        return std::nullopt;
    if (const Anchor::Source* source = part.anchor->asSource())
        return source->seconds;
    if (const Anchor::Event* event = part.anchor->asEvent()) {
        auto found = std::find_if(take.events.begin(), take.events.end(),
                                  [&](const CaptureEvent& captured) { return captured.id == event->eventId; });
        if (found != take.events.end())
            return found->seconds + event->offsetSeconds;
    }
    return std::nullopt;
}

// Every "take" member naming the old take, at any depth of the value.
void rekeyTake(JSONValue& value, const std::string& from, const std::string& to) {
    if (JSONValue::Array* elements = value.arrayValue()) {
        for (JSONValue& element : *elements)
            rekeyTake(element, from, to);
    } else if (JSONObject* object = value.objectValue()) {
        for (const std::string& key : object->keys()) {
            JSONValue& member = *object->get(key);
            if (key == "take" && member.stringValue() && *member.stringValue() == from)
                member = JSONValue(to);
            else
                rekeyTake(member, from, to);
        }
    }
}

// The new scene shows the new take: its private areas, and the shots, camera edits,
// framing and annotations that name the old take, must name the new one, or they would
// point at another scene's take and stop applying.
Scene rekeyedToNewTake(const Scene& scene, const std::string& oldTake, const std::string& newTake) {
    JSONValue document = scene.json();
    JSONObject& root = *document.objectValue();
    for (const char* section : {"private", "edit", "cameraEdits", "framing", "annotations"})
        if (JSONValue* member = root.get(section))
            rekeyTake(*member, oldTake, newTake);
    return Scene::fromJSON(document, "$");
}

} // namespace

SceneSplit splitScene(const Scene& scene, const Take& take, double seconds, double duration, UUIDSource& ids) {
    validateSceneJSON(scene.json());
    validateTakeJSON(take.json());
    const SourceRange range = sourceRange(scene, duration);
    if (!(range.start < seconds && seconds < range.end))
        throw StudioError("Split must be inside the selected scene range.");
    if (scene.edit.mode != EditMode::fit || !scene.edit.cuts.empty() || !scene.edit.holds.empty())
        throw StudioError("Reset the scene to automatic fitting before splitting an existing manual edit.");

    Scene right = scene;
    right.id = Domain::uuid("scene", ids);
    right.title = scene.title + " \u2014 continued";
    right.revision = 1;
    right.range = SceneRange{seconds, range.end, std::nullopt, std::nullopt};

    Scene left = scene;
    left.revision = scene.revision + 1;
    left.range.endSeconds = seconds;

    left.narration.clear();
    right.narration.clear();
    for (const Narration& part : scene.narration) {
        const std::optional<double> time = recordingTime(part, take);
        if (!time)
            throw StudioError("Place unanchored narration on source/event anchors before splitting.");
        (*time < seconds ? left : right).narration.push_back(part);
    }

    Take newTake = take;
    newTake.id = Domain::uuid("take", ids);
    newTake.sceneId = right.id;
    right.selectedTakeId = newTake.id;
    right = rekeyedToNewTake(right, take.id, newTake.id);
    return SceneSplit{std::move(left), std::move(right), std::move(newTake)};
}

} // namespace DodedaZid::Domain
