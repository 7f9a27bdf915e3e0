#pragma once
// The take's record of one action that the recorder performed: its identity, the scene
// that holds its footage, its assessment, and the evidence gathered while it ran: the input
// it sent, the element and rectangle it aimed at, the windows it opened, its completion and
// its pointer presentation and how its background input was routed. Records of
// neighbouring parts of the recorder that have no type here yet (the page element query)
// are carried whole as the JSON objects their writers made.
#include "Recorder/RecordingCore/ActionActivity.h"
#include "Recorder/RecordingCore/ActionAssessment.h"
#include "Recorder/RecordingCore/ActionInput.h"
#include "Recorder/RecordingCore/ActionRegions.h"
#include "Recorder/RecordingCore/ActionTargetElement.h"
#include "Recorder/RecordingCore/BackgroundActionEvidence.h"
#include "Recorder/RecordingCore/CompletionEvidence.h"
#include "Recorder/RecordingCore/PointerActionEvidence.h"
#include "Recorder/RecordingCore/CaptureWords.h"
#include "Recorder/RecordingCore/CursorGeometry.h"
#include "Recorder/RecordingCore/TutorialPacing.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace RecordingCore {

// An action performed with the person's real pointer and keyboard, and why.
struct PhysicalInputUse {
    // The most a caller that takes the reason from the agent lets through; the record
    // itself stores any reason as it is.
    static constexpr std::size_t maximumReasonCharacters = 200;

    std::string reason;

    static PhysicalInputUse fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const PhysicalInputUse&) const = default;
};

class RecordedAction {
public:
    RecordedAction(std::string id, std::string name, std::optional<std::int64_t> scene, ActionAssessment assessment,
                   std::optional<std::string> note);

    const std::string& id() const { return id_; }
    const std::string& name() const { return name_; }
    const std::optional<std::int64_t>& scene() const { return scene_; }
    const std::optional<std::string>& note() const { return note_; }

    ActionAssessment assessment;
    std::optional<std::string> supersededByRewind;
    std::optional<ActionActivity> activity;
    std::optional<std::vector<std::string>> observations;
    std::optional<BackgroundActionEvidence> background;
    std::optional<CursorPresentationEvidence> cursorPresentation;
    std::optional<TutorialPacing> effectivePacing;
    std::optional<std::vector<RecordingWarning>> warnings;
    std::optional<JSONObject> domTarget;
    std::optional<ActionTarget> target;
    std::optional<CoordinateRect> changed;
    std::optional<std::vector<CoordinateRect>> changedParts;
    std::optional<std::vector<ActionOpened>> opened;
    std::optional<ActionTargetElement> targetElement;
    std::optional<ActionInput> input;
    std::optional<ActionCompletion> completion;
    std::optional<PhysicalInputUse> physical;

    static RecordedAction fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

private:
    std::string id_;
    std::string name_;
    std::optional<std::int64_t> scene_;
    std::optional<std::string> note_;
};

} // namespace RecordingCore
