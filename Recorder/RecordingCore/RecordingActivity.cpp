#include "Recorder/RecordingCore/RecordingActivity.h"

namespace RecordingCore {

namespace {
double secondsOf(std::int64_t nanoseconds) { return static_cast<double>(nanoseconds) / 1e9; }
} // namespace

ActivityMoment::ActivityMoment(std::string kind, std::int64_t timeNanoseconds)
    : kind(std::move(kind)), timeNanoseconds(timeNanoseconds), seconds(secondsOf(timeNanoseconds)) {}

ActivityMoment ActivityMoment::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    ActivityMoment moment;
    moment.kind = reader.requiredString("kind");
    moment.timeNanoseconds = reader.requiredInt64("timeNanoseconds");
    moment.seconds = reader.requiredNumber("seconds");
    return moment;
}

JSONValue ActivityMoment::json() const {
    return RecordWriter().set("kind", kind).set("timeNanoseconds", timeNanoseconds).set("seconds", seconds);
}

ActivityAppEvent::ActivityAppEvent(std::string type, JSONValue detail, std::int64_t timeNanoseconds,
                                   const std::optional<CDPAppEventFields>& fields)
    : type(std::move(type)), detail(std::move(detail)), timeNanoseconds(timeNanoseconds),
      seconds(secondsOf(timeNanoseconds)) {
    if (fields) {
        status = fields->status;
        span = fields->span;
        label = fields->label;
        target = fields->target;
    }
}

ActivityAppEvent ActivityAppEvent::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    ActivityAppEvent event;
    event.type = reader.requiredString("type");
    // The detail is any JSON value; only a missing key fails the read.
    const JSONValue* detail = reader.object().get("detail");
    if (!detail)
        reader.required("detail");
    event.detail = *detail;
    event.timeNanoseconds = reader.requiredInt64("timeNanoseconds");
    event.seconds = reader.requiredNumber("seconds");
    event.status = reader.optionalString("status");
    event.span = reader.optionalString("span");
    event.label = reader.optionalString("label");
    event.target = reader.optionalRecord<CDPAppEventTarget>("target");
    return event;
}

JSONValue ActivityAppEvent::json() const {
    return RecordWriter()
        .set("type", type)
        .set("detail", detail)
        .set("timeNanoseconds", timeNanoseconds)
        .set("seconds", seconds)
        .setIfPresent("status", status)
        .setIfPresent("span", span)
        .setIfPresent("label", label)
        .setIfPresent("target", target);
}

ActivityPageChange::ActivityPageChange(std::string from, std::string to, bool loaded, std::int64_t timeNanoseconds)
    : from(std::move(from)), to(std::move(to)), loaded(loaded), timeNanoseconds(timeNanoseconds),
      seconds(secondsOf(timeNanoseconds)) {}

ActivityPageChange ActivityPageChange::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    ActivityPageChange change;
    change.from = reader.requiredString("from");
    change.to = reader.requiredString("to");
    change.loaded = reader.requiredBool("loaded");
    change.timeNanoseconds = reader.requiredInt64("timeNanoseconds");
    change.seconds = reader.requiredNumber("seconds");
    return change;
}

JSONValue ActivityPageChange::json() const {
    return RecordWriter()
        .set("from", from)
        .set("to", to)
        .set("loaded", loaded)
        .set("timeNanoseconds", timeNanoseconds)
        .set("seconds", seconds);
}

ActivityEntry ActivityEntry::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    ActivityEntry entry;
    entry.actionID = reader.requiredString("actionID");
    entry.tool = reader.requiredString("tool");
    entry.scene = reader.requiredInt64("scene");
    entry.activity = reader.optionalRecord<ActionActivity>("activity");
    entry.observations = reader.requiredStrings("observations");
    entry.assessment = reader.requiredRecord<ActionAssessment>("assessment");
    entry.segmentStartNanoseconds = reader.requiredInt64("segmentStartNanoseconds");
    entry.segmentEndNanoseconds = reader.requiredInt64("segmentEndNanoseconds");
    entry.inputStartNanoseconds = reader.optionalInt64("inputStartNanoseconds");
    entry.inputEndNanoseconds = reader.optionalInt64("inputEndNanoseconds");
    entry.inputMoments = reader.requiredRecords<ActivityMoment>("inputMoments");
    entry.segmentStartSeconds = reader.requiredNumber("segmentStartSeconds");
    entry.segmentEndSeconds = reader.requiredNumber("segmentEndSeconds");
    entry.settledNanoseconds = reader.optionalInt64("settledNanoseconds");
    entry.settledSeconds = reader.optionalNumber("settledSeconds");
    entry.settleTimedOut = reader.optionalBool("settleTimedOut");
    entry.appEvents = reader.optionalRecords<ActivityAppEvent>("appEvents");
    entry.effectivePacing = reader.optionalRecord<TutorialPacing>("effectivePacing");
    entry.domTarget = reader.optionalObject("domTarget");
    entry.target = reader.optionalRecord<ActionTarget>("target");
    entry.changed = reader.optionalRecord<CoordinateRect>("changed");
    entry.changedParts = reader.optionalRecords<CoordinateRect>("changedParts");
    entry.opened = reader.optionalRecords<ActionOpened>("opened");
    entry.targetElement = reader.optionalRecord<ActionTargetElement>("targetElement");
    entry.input = reader.optionalRecord<ActionInput>("input");
    entry.physical = reader.optionalRecord<PhysicalInputUse>("physical");
    entry.completion = reader.optionalRecord<ActionCompletion>("completion");
    entry.caret = reader.optionalRecords<ActivityCaretSample>("caret");
    entry.pageChanges = reader.optionalRecords<ActivityPageChange>("pageChanges");
    return entry;
}

JSONValue ActivityEntry::json() const {
    return RecordWriter()
        .set("actionID", actionID)
        .set("tool", tool)
        .set("scene", scene)
        .setIfPresent("activity", activity)
        .set("observations", DodedaZid::makeJSON(observations))
        .set("assessment", assessment.json())
        .set("segmentStartNanoseconds", segmentStartNanoseconds)
        .set("segmentEndNanoseconds", segmentEndNanoseconds)
        .setIfPresent("inputStartNanoseconds", inputStartNanoseconds)
        .setIfPresent("inputEndNanoseconds", inputEndNanoseconds)
        .set("inputMoments", DodedaZid::makeJSON(inputMoments))
        .set("segmentStartSeconds", segmentStartSeconds)
        .set("segmentEndSeconds", segmentEndSeconds)
        .setIfPresent("settledNanoseconds", settledNanoseconds)
        .setIfPresent("settledSeconds", settledSeconds)
        .setIfPresent("settleTimedOut", settleTimedOut)
        .setIfPresent("appEvents", appEvents)
        .setIfPresent("effectivePacing", effectivePacing)
        .setIfPresent("domTarget", domTarget)
        .setIfPresent("target", target)
        .setIfPresent("changed", changed)
        .setIfPresent("changedParts", changedParts)
        .setIfPresent("opened", opened)
        .setIfPresent("targetElement", targetElement)
        .setIfPresent("input", input)
        .setIfPresent("physical", physical)
        .setIfPresent("completion", completion)
        .setIfPresent("caret", caret)
        .setIfPresent("pageChanges", pageChanges);
}

ActivityDocument ActivityDocument::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    ActivityDocument document;
    document.schemaVersion = reader.requiredInt64("schemaVersion");
    document.video = reader.requiredString("video");
    document.timebase = reader.requiredString("timebase");
    document.durationNanoseconds = reader.requiredInt64("durationNanoseconds");
    document.entries = reader.requiredRecords<ActivityEntry>("entries");
    return document;
}

JSONValue ActivityDocument::json() const {
    return RecordWriter()
        .set("schemaVersion", schemaVersion)
        .set("video", video)
        .set("timebase", timebase)
        .set("durationNanoseconds", durationNanoseconds)
        .set("entries", DodedaZid::makeJSON(entries));
}

} // namespace RecordingCore
