#pragma once
// The records of activity.json: what each recorded action did, with every time on the
// clock of the take's exported movie tutorial.mov.
#include "Recorder/RecordingCore/CDP/CDPAppEventFields.h"
#include "Recorder/RecordingCore/CaretTrack.h"
#include "Recorder/RecordingCore/RecordedAction.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace RecordingCore {

// One moment of visible input.
struct ActivityMoment {
    std::string kind;
    std::int64_t timeNanoseconds = 0;
    double seconds = 0;

    ActivityMoment() = default;
    ActivityMoment(std::string kind, std::int64_t timeNanoseconds);

    static ActivityMoment fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const ActivityMoment&) const = default;
};

// One event that the recorded web application reported about itself.
struct ActivityAppEvent {
    std::string type;
    JSONValue detail;
    std::int64_t timeNanoseconds = 0;
    double seconds = 0;
    std::optional<std::string> status;
    std::optional<std::string> span;
    std::optional<std::string> label;
    std::optional<CDPAppEventTarget> target;

    ActivityAppEvent() = default;
    ActivityAppEvent(std::string type, JSONValue detail, std::int64_t timeNanoseconds,
                     const std::optional<CDPAppEventFields>& fields);

    static ActivityAppEvent fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const ActivityAppEvent&) const = default;
};

// One page load in the browser.
struct ActivityPageChange {
    std::string from;
    std::string to;
    bool loaded = true;
    std::int64_t timeNanoseconds = 0;
    double seconds = 0;

    ActivityPageChange() = default;
    ActivityPageChange(std::string from, std::string to, bool loaded, std::int64_t timeNanoseconds);

    static ActivityPageChange fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const ActivityPageChange&) const = default;
};

// One recorded action in activity.json.
struct ActivityEntry {
    std::string actionID;
    std::string tool;
    std::int64_t scene = 0;
    std::optional<ActionActivity> activity;
    std::vector<std::string> observations;
    ActionAssessment assessment{InputDisposition::notSent, CaptureDisposition::notStarted};
    std::int64_t segmentStartNanoseconds = 0;
    std::int64_t segmentEndNanoseconds = 0;
    std::optional<std::int64_t> inputStartNanoseconds;
    std::optional<std::int64_t> inputEndNanoseconds;
    std::vector<ActivityMoment> inputMoments;
    double segmentStartSeconds = 0;
    double segmentEndSeconds = 0;
    std::optional<std::int64_t> settledNanoseconds;
    std::optional<double> settledSeconds;
    std::optional<bool> settleTimedOut;
    std::optional<std::vector<ActivityAppEvent>> appEvents;
    std::optional<TutorialPacing> effectivePacing;
    std::optional<JSONObject> domTarget;
    std::optional<ActionTarget> target;
    std::optional<CoordinateRect> changed;
    std::optional<std::vector<CoordinateRect>> changedParts;
    std::optional<std::vector<ActionOpened>> opened;
    std::optional<ActionTargetElement> targetElement;
    std::optional<ActionInput> input;
    std::optional<PhysicalInputUse> physical;
    std::optional<ActionCompletion> completion;
    std::optional<std::vector<ActivityCaretSample>> caret;
    std::optional<std::vector<ActivityPageChange>> pageChanges;

    static ActivityEntry fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
};

// activity.json as a whole.
struct ActivityDocument {
    static constexpr std::int64_t currentSchemaVersion = 1;

    std::int64_t schemaVersion = currentSchemaVersion;
    std::string video = "tutorial.mov";
    std::string timebase = "exported_video";
    std::int64_t durationNanoseconds = 0;
    std::vector<ActivityEntry> entries;

    static ActivityDocument fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
};

} // namespace RecordingCore
