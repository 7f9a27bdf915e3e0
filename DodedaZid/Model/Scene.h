#pragma once
// One scene of a tutorial, the document scenes/<scene>/scene.json: a recorded scene (a
// take of the recorded app is its picture) or a title scene (a brand graphic is its
// picture). The reader checks types and shapes; the schema and the document rules are the
// callers' (Domain).
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/CameraEdits.h"
#include "DodedaZid/Model/Fixture.h"
#include "DodedaZid/Model/Narration.h"
#include "DodedaZid/Model/PrivateArea.h"
#include "DodedaZid/Model/SceneAnnotation.h"
#include "DodedaZid/Model/SceneEdit.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace DodedaZid {

// The part of the take's recording that a scene uses, in seconds of the take; an unset end
// is the end of the recording. An origin "auto" marks a bound the automatic planner set.
struct SceneRange {
    double startSeconds = 0;
    std::optional<double> endSeconds;
    std::optional<std::string> startOrigin;
    std::optional<std::string> endOrigin;

    static SceneRange fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
    bool operator==(const SceneRange&) const = default;
};

class Scene {
public:
    static constexpr std::size_t maximumAnnotations = 60;
    static constexpr std::size_t maximumPrivateAreas = 100;

    std::int64_t version = 2;
    std::string id;
    std::int64_t revision = 1;
    std::string title;
    // The on-screen actions to record, kept apart from the spoken narration.
    std::string instructions;
    Fixture fixture;
    std::string requiredState;
    std::string resultState;
    bool enabled = true;
    bool silent = false;
    std::optional<std::string> selectedTakeId;
    SceneRange range;
    std::vector<Narration> narration;
    SceneEdit edit;
    std::string notes;
    // Unset: a recorded scene; "title": a title scene. Other words are kept as read.
    std::optional<std::string> kind;
    // The picture of a title scene, as its object.
    std::optional<JSONValue> graphic;
    // Brand graphics drawn over the scene, each as its object.
    std::optional<std::vector<JSONValue>> overlays;
    // The transition into this scene, as its object.
    std::optional<JSONValue> transition;
    // How long the scene lasts in the video (a promo's beat), 0.5 to 20 seconds.
    std::optional<double> beatSeconds;
    std::optional<bool> pointerHidden;
    // The recording on a canvas, as its object.
    std::optional<JSONValue> framing;
    std::shared_ptr<const CameraEditsBox> cameraEditsBox;
    std::optional<std::vector<SceneAnnotation>> annotations;
    std::optional<std::vector<PrivateArea>> privateAreas;
    // The recording plan: the on-camera steps, the off-camera start and the take settings,
    // each as written in the document.
    std::optional<JSONValue> steps;
    std::optional<JSONValue> start;
    std::optional<JSONValue> take;

    // A new recorded scene with the defaults of a new document.
    Scene(std::string id, std::string title);

    static Scene fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool isTitleScene() const { return kind && *kind == "title"; }
    // "hidden", "shown", or unset.
    std::optional<std::string> pointer() const;
    // Unset clears pointerHidden; any text sets it to whether the text is "hidden".
    void setPointer(const std::optional<std::string>& word);
    bool hidesPointer() const { return pointerHidden.value_or(false); }

    // The edits in the box, or unset.
    std::optional<CameraEdits> cameraEdits() const;
    // Unset or empty edits remove the box; other edits go into a new box.
    void setCameraEdits(const std::optional<CameraEdits>& edits);

    bool operator==(const Scene& other) const;

private:
    Scene() = default;
};

} // namespace DodedaZid
