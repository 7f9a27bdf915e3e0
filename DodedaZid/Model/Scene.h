#pragma once
// One scene of a tutorial, the document scenes/<scene>/scene.json: a recorded scene (a
// take of the recorded app is its picture) or a title scene (a brand graphic is its
// picture). The reader checks types and shapes; the schema and the document rules are the
// callers' (Domain).
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/CameraEdits.h"
#include "DodedaZid/Model/Fixture.h"
#include "DodedaZid/Model/Framing.h"
#include "DodedaZid/Model/Graphic.h"
#include "DodedaZid/Model/Narration.h"
#include "DodedaZid/Model/Overlay.h"
#include "DodedaZid/Model/PrivateArea.h"
#include "DodedaZid/Model/SceneAnnotation.h"
#include "DodedaZid/Model/SceneEdit.h"
#include "DodedaZid/Model/SceneRecordingPlan.h"
#include "DodedaZid/Model/Transition.h"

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
    // The picture of a title scene: a brand template over its background.
    std::optional<Graphic> graphic;
    // Brand graphics drawn over the scene at scene or narration times.
    std::optional<std::vector<Overlay>> overlays;
    // The transition into this scene from the previous included one; drawn over this
    // scene's first frames, it never changes timing.
    std::optional<Transition> transition;
    // How long the scene lasts in the video (a promo's beat), 0.5 to 20 seconds.
    std::optional<double> beatSeconds;
    std::optional<bool> pointerHidden;
    // The recording on a canvas, with shots keyed to the take's events.
    std::optional<Framing> framing;
    std::shared_ptr<const CameraEditsBox> cameraEditsBox;
    std::optional<std::vector<SceneAnnotation>> annotations;
    std::optional<std::vector<PrivateArea>> privateAreas;
    // The on-camera steps, the off-camera start and the take settings with which the
    // recorder records the scene; never a plan whose three parts are all unset.
    SceneRecordingPlan::Shared recordingPlan;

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

    // The recording plan's parts; setting one builds a new plan with the other two.
    std::optional<std::vector<SceneStep>> steps() const;
    void setSteps(std::optional<std::vector<SceneStep>> steps);
    std::optional<SceneStart> start() const;
    void setStart(std::optional<SceneStart> start);
    std::optional<SceneTake> take() const;
    void setTake(std::optional<SceneTake> take);

    bool operator==(const Scene& other) const;

private:
    Scene() = default;
};

} // namespace DodedaZid
