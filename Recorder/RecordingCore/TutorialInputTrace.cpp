#include "Recorder/RecordingCore/TutorialInputTrace.h"

#include "PlatformKit/System/UUID.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <array>

namespace RecordingCore {

namespace {
constexpr std::array<std::string_view, 18> kindWords = {
    "mouseDown", "mouseUp", "mouseMoved", "mouseDragged", "scroll", "keyDown", "keyUp", "focus", "blur",
    "pointerCapture", "pointerCaptureLost", "dragStart", "dragOver", "drop", "dragEnd", "insertionPreview",
    "insertionCommitted", "cancellationConfirmed"};
constexpr std::array<std::string_view, 4> findingWords = {"trace_incomplete", "no_down_received",
                                                          "held_button_state_lost", "committed_before_release"};

bool validIdentifier(const std::optional<std::string>& text) {
    if (!text)
        return true;
    if (text->empty() || text->size() > 128)
        return false;
    return std::all_of(text->begin(), text->end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '.' || c == ':';
    });
}

std::uint64_t requiredUInt64(const RecordReader& reader, std::string_view key) {
    const auto value = reader.optionalUInt64(key);
    if (!value)
        reader.required(key);
    return *value;
}
} // namespace

std::string_view toString(TutorialTraceKind kind) { return kindWords[static_cast<std::size_t>(kind)]; }
std::optional<TutorialTraceKind> parseTutorialTraceKind(std::string_view word) {
    return caseOfWord<TutorialTraceKind>(kindWords, word);
}
std::string_view toString(TutorialTraceFinding finding) { return findingWords[static_cast<std::size_t>(finding)]; }
std::optional<TutorialTraceFinding> parseTutorialTraceFinding(std::string_view word) {
    return caseOfWord<TutorialTraceFinding>(findingWords, word);
}

bool TutorialTraceEvent::valid() const {
    return monotonicNanoseconds >= 0 && validIdentifier(identifier) && validIdentifier(actionID);
}

TutorialTraceEvent TutorialTraceEvent::fromJSON(const JSONValue& json, const std::string& path) {
    RecordReader reader(json, path);
    TutorialTraceEvent event;
    event.sequence = requiredUInt64(reader, "sequence");
    event.monotonicNanoseconds = reader.requiredInt64("monotonicNanoseconds");
    event.kind = reader.requiredWord<TutorialTraceKind>("kind", parseTutorialTraceKind);
    event.buttons = requiredUInt64(reader, "buttons");
    event.identifier = reader.optionalString("identifier");
    event.actionID = reader.optionalString("actionID");
    return event;
}

JSONValue TutorialTraceEvent::json() const {
    RecordWriter writer;
    writer.set("sequence", jsonInteger(sequence))
        .set("monotonicNanoseconds", jsonInteger(monotonicNanoseconds))
        .set("kind", std::string(toString(kind)))
        .set("buttons", jsonInteger(buttons));
    writer.setIfPresent("identifier", identifier).setIfPresent("actionID", actionID);
    return writer;
}

TutorialInputTrace::TutorialInputTrace(std::int64_t capacity) : capacity_(std::clamp<std::int64_t>(capacity, 1, 100000)) {}

void TutorialInputTrace::append(const TutorialTraceEvent& event) {
    const bool follows = events_.empty() || (event.sequence > events_.back().sequence &&
                                             event.monotonicNanoseconds >= events_.back().monotonicNanoseconds);
    if (static_cast<std::int64_t>(events_.size()) < capacity_ && event.valid() && follows)
        events_.push_back(event);
    else
        ++dropped_;
}

std::vector<TutorialTraceFinding> TutorialInputTrace::findings() const {
    if (dropped_ > 0)
        return {TutorialTraceFinding::traceIncomplete};
    std::vector<TutorialTraceFinding> found;
    const auto add = [&](TutorialTraceFinding finding) {
        if (std::find(found.begin(), found.end(), finding) == found.end())
            found.push_back(finding);
    };
    if (std::none_of(events_.begin(), events_.end(), [](const auto& e) { return e.kind == TutorialTraceKind::mouseDown; }))
        add(TutorialTraceFinding::noDownReceived);
    bool held = false;
    for (const auto& event : events_) {
        switch (event.kind) {
        case TutorialTraceKind::mouseDown:
            held = true;
            break;
        case TutorialTraceKind::mouseUp:
            held = false;
            break;
        case TutorialTraceKind::mouseMoved:
        case TutorialTraceKind::mouseDragged:
            if (held && event.buttons == 0)
                add(TutorialTraceFinding::heldButtonStateLost);
            break;
        case TutorialTraceKind::insertionCommitted:
            if (held)
                add(TutorialTraceFinding::committedBeforeRelease);
            break;
        default:
            break;
        }
    }
    return found;
}

TutorialInputTrace TutorialInputTrace::fromJSON(const JSONValue& json, const std::string& path) {
    RecordReader reader(json, path);
    TutorialInputTrace trace(1);
    trace.events_ = reader.requiredRecords<TutorialTraceEvent>("events");
    trace.dropped_ = reader.requiredInt64("dropped");
    trace.capacity_ = reader.requiredInt64("capacity");
    return trace;
}

JSONValue TutorialInputTrace::json() const {
    return RecordWriter()
        .set("events", DodedaZid::makeJSON(events_))
        .set("dropped", jsonInteger(dropped_))
        .set("capacity", jsonInteger(capacity_));
}

BackgroundDiagnosticTrial::BackgroundDiagnosticTrial(std::string sessionID, std::string fixtureID,
                                                     BackgroundCapability capability, BackgroundEnvironment environment,
                                                     std::int64_t startedAt, std::int64_t firstActionIndex)
    : BackgroundDiagnosticTrial(PlatformKit::UUID::random().text(), std::move(sessionID), std::move(fixtureID), capability,
                                std::move(environment), startedAt, firstActionIndex) {}

BackgroundDiagnosticTrial::BackgroundDiagnosticTrial(std::string id, std::string sessionID, std::string fixtureID,
                                                     BackgroundCapability capability, BackgroundEnvironment environment,
                                                     std::int64_t startedAt, std::int64_t firstActionIndex)
    : id_(std::move(id)), sessionID_(std::move(sessionID)), fixtureID_(std::move(fixtureID)), capability_(capability),
      environment_(std::move(environment)), startedAt_(startedAt), firstActionIndex_(firstActionIndex) {}

BackgroundDiagnosticTrial BackgroundDiagnosticTrial::fromJSON(const JSONValue& json, const std::string& path) {
    RecordReader reader(json, path);
    BackgroundDiagnosticTrial trial(reader.requiredString("id"), reader.requiredString("sessionID"),
                                    reader.requiredString("fixtureID"),
                                    reader.requiredWord<BackgroundCapability>("capability", parseBackgroundCapability),
                                    reader.requiredRecord<BackgroundEnvironment>("environment"),
                                    reader.requiredInt64("startedAt"), reader.requiredInt64("firstActionIndex"));
    trial.finishedAt = reader.optionalInt64("finishedAt");
    trial.captureHealth = reader.optionalRecord<CaptureHealth>("captureHealth");
    trial.actions = reader.requiredRecords<RecordedAction>("actions");
    trial.heldInputAtFinish = reader.requiredBool("heldInputAtFinish");
    trial.capabilityPromotion = reader.requiredString("capabilityPromotion");
    return trial;
}

JSONValue BackgroundDiagnosticTrial::json() const {
    RecordWriter writer;
    writer.set("id", id_)
        .set("sessionID", sessionID_)
        .set("fixtureID", fixtureID_)
        .set("capability", std::string(toString(capability_)))
        .set("environment", environment_.json())
        .set("startedAt", jsonInteger(startedAt_))
        .set("firstActionIndex", jsonInteger(firstActionIndex_));
    if (finishedAt)
        writer.set("finishedAt", jsonInteger(*finishedAt));
    if (captureHealth)
        writer.set("captureHealth", captureHealth->json());
    writer.set("actions", DodedaZid::makeJSON(actions))
        .set("heldInputAtFinish", heldInputAtFinish)
        .set("capabilityPromotion", capabilityPromotion);
    return writer;
}

} // namespace RecordingCore
