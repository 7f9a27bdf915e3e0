#include "Recorder/RecordingCore/RecordedAction.h"

namespace RecordingCore {

PhysicalInputUse PhysicalInputUse::fromJSON(const JSONValue& json, const std::string& path) {
    return {RecordReader(json, path).requiredString("reason")};
}

JSONValue PhysicalInputUse::json() const { return RecordWriter().set("reason", reason); }

RecordedAction::RecordedAction(std::string id, std::string name, std::optional<std::int64_t> scene,
                               ActionAssessment assessment, std::optional<std::string> note)
    : assessment(std::move(assessment)), id_(std::move(id)), name_(std::move(name)), scene_(scene),
      note_(std::move(note)) {}

RecordedAction RecordedAction::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    RecordedAction action(reader.requiredString("id"), reader.requiredString("name"), reader.optionalInt64("scene"),
                          reader.requiredRecord<ActionAssessment>("assessment"), reader.optionalString("note"));
    action.supersededByRewind = reader.optionalString("supersededByRewind");
    action.activity = reader.optionalRecord<ActionActivity>("activity");
    action.observations = reader.optionalStrings("observations");
    action.background = reader.optionalRecord<BackgroundActionEvidence>("background");
    action.cursorPresentation = reader.optionalRecord<CursorPresentationEvidence>("cursorPresentation");
    action.effectivePacing = reader.optionalRecord<TutorialPacing>("effectivePacing");
    action.warnings = reader.optionalRecords<RecordingWarning>("warnings");
    action.domTarget = reader.optionalObject("domTarget");
    action.target = reader.optionalRecord<ActionTarget>("target");
    action.changed = reader.optionalRecord<CoordinateRect>("changed");
    action.changedParts = reader.optionalRecords<CoordinateRect>("changedParts");
    action.opened = reader.optionalRecords<ActionOpened>("opened");
    action.targetElement = reader.optionalRecord<ActionTargetElement>("targetElement");
    action.input = reader.optionalRecord<ActionInput>("input");
    action.completion = reader.optionalRecord<ActionCompletion>("completion");
    action.physical = reader.optionalRecord<PhysicalInputUse>("physical");
    return action;
}

JSONValue RecordedAction::json() const {
    return RecordWriter()
        .set("id", id_)
        .set("name", name_)
        .setIfPresent("scene", scene_)
        .set("assessment", assessment.json())
        .setIfPresent("note", note_)
        .setIfPresent("supersededByRewind", supersededByRewind)
        .setIfPresent("activity", activity)
        .setIfPresent("observations", observations)
        .setIfPresent("background", background)
        .setIfPresent("cursorPresentation", cursorPresentation)
        .setIfPresent("effectivePacing", effectivePacing)
        .setIfPresent("warnings", warnings)
        .setIfPresent("domTarget", domTarget)
        .setIfPresent("target", target)
        .setIfPresent("changed", changed)
        .setIfPresent("changedParts", changedParts)
        .setIfPresent("opened", opened)
        .setIfPresent("targetElement", targetElement)
        .setIfPresent("input", input)
        .setIfPresent("completion", completion)
        .setIfPresent("physical", physical);
}

} // namespace RecordingCore
