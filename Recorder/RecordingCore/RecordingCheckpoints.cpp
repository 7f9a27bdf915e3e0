#include "Recorder/RecordingCore/RecordingCheckpoints.h"

#include "PlatformKit/System/UUID.h"
#include "Recorder/RecordingCore/RecorderText.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingCore/SessionStore.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace RecordingCore {

namespace {

constexpr std::size_t maximumIDCharacters = 256;
constexpr std::size_t maximumRouteCharacters = 128;
constexpr std::size_t maximumReasonCharacters = 4096;
constexpr std::size_t maximumPageURLCharacters = 8192;
constexpr std::size_t maximumObservationCharacters = 256;

const char* const beforeReason =
    "A picture just before this action's pointer input, not a point to rewind to; rewind to the checkpoint before "
    "the action.";
const char* const unknownCheckpoint =
    "Checkpoint is unknown, superseded, from another session, or contains held/unclean input.";

std::string newID(std::string_view prefix) {
    return std::string(prefix) + PlatformKit::UUID::random().lowercaseText();
}

bool lengthWithin(std::string_view text, std::size_t maximum) {
    return !text.empty() && characterCount(text) <= maximum;
}

std::optional<std::string> cut(const std::optional<std::string>& text, std::size_t maximum) {
    if (!text)
        return std::nullopt;
    return characterPrefix(*text, maximum);
}

} // namespace

RecordingCheckpoint RecordingCheckpoint::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    RecordingCheckpoint checkpoint;
    checkpoint.id = reader.requiredString("id");
    checkpoint.sessionID = reader.requiredString("sessionID");
    checkpoint.parentID = reader.optionalString("parentID");
    checkpoint.actionID = reader.optionalString("actionID");
    checkpoint.scene = reader.optionalInt64("scene");
    checkpoint.recordingTimeNanoseconds = reader.requiredInt64("recordingTimeNanoseconds");
    checkpoint.cursor = reader.requiredRecord<CursorPoint>("cursor");
    checkpoint.shape = reader.requiredWord<CursorShape>("shape", parseCursorShape);
    checkpoint.blockedReason = reader.optionalString("blockedReason");
    checkpoint.referenceImage = reader.optionalString("referenceImage");
    checkpoint.routeID = reader.optionalString("routeID");
    checkpoint.phase = reader.optionalString("phase");
    checkpoint.pageURL = reader.optionalString("pageURL");
    return checkpoint;
}

JSONValue RecordingCheckpoint::json() const {
    return RecordWriter()
        .set("id", id)
        .set("sessionID", sessionID)
        .setIfPresent("parentID", parentID)
        .setIfPresent("actionID", actionID)
        .setIfPresent("scene", scene)
        .set("recordingTimeNanoseconds", recordingTimeNanoseconds)
        .set("cursor", cursor.json())
        .set("shape", toString(shape))
        .setIfPresent("blockedReason", blockedReason)
        .setIfPresent("referenceImage", referenceImage)
        .setIfPresent("routeID", routeID)
        .setIfPresent("phase", phase)
        .setIfPresent("pageURL", pageURL);
}

CheckpointRewind CheckpointRewind::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    CheckpointRewind rewind;
    rewind.id = reader.requiredString("id");
    rewind.checkpointID = reader.requiredString("checkpointID");
    rewind.excludedActionIDs = reader.requiredStrings("excludedActionIDs");
    const auto& scenes = reader.requiredArray("excludedScenes");
    for (std::size_t i = 0; i < scenes.size(); ++i)
        rewind.excludedScenes.push_back(int64Of(scenes[i], reader.pathOf("excludedScenes") + "[" + std::to_string(i) + "]"));
    rewind.reason = reader.requiredString("reason");
    rewind.restorationEvidence = reader.optionalString("restorationEvidence");
    rewind.restorationObservation = reader.optionalString("restorationObservation");
    return rewind;
}

JSONValue CheckpointRewind::json() const {
    return RecordWriter()
        .set("id", id)
        .set("checkpointID", checkpointID)
        .set("excludedActionIDs", DodedaZid::makeJSON(excludedActionIDs))
        .set("excludedScenes", DodedaZid::makeJSON(excludedScenes))
        .set("reason", reason)
        .setIfPresent("restorationEvidence", restorationEvidence)
        .setIfPresent("restorationObservation", restorationObservation);
}

RecordingCheckpoints::RecordingCheckpoints(std::string sessionID, CursorPoint cursor, CursorShape shape) {
    if (!lengthWithin(sessionID, maximumIDCharacters) || !cursor.isFinite())
        throw RecordingError::invalid("Invalid checkpoint session or cursor.");
    RecordingCheckpoint start;
    start.id = newID("cp4_");
    start.sessionID = sessionID;
    start.cursor = cursor;
    start.shape = shape;
    sessionID_ = std::move(sessionID);
    activeIDs_.push_back(start.id);
    entries_.push_back(std::move(start));
}

const RecordingCheckpoint* RecordingCheckpoints::find(std::string_view id) const {
    for (const auto& entry : entries_)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

const RecordingCheckpoint* RecordingCheckpoints::lastOnLine() const {
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry)
        if (!entry->phase)
            return &*entry;
    return nullptr;
}

const RecordingCheckpoint& RecordingCheckpoints::current() const {
    const RecordingCheckpoint* checkpoint = activeIDs_.empty() ? nullptr : find(activeIDs_.back());
    if (!checkpoint)
        throw RecordingError::invalid("The checkpoint list is damaged: its active line names no checkpoint.");
    return *checkpoint;
}

std::optional<RecordingCheckpoint> RecordingCheckpoints::checkpoint(std::string_view id) const {
    const RecordingCheckpoint* found = find(id);
    if (!found)
        return std::nullopt;
    return *found;
}

bool RecordingCheckpoints::isActive(std::string_view id) const {
    return std::find(activeIDs_.begin(), activeIDs_.end(), id) != activeIDs_.end();
}

bool RecordingCheckpoints::containsActiveAction(std::string_view actionID) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const RecordingCheckpoint& entry) { return entry.actionID == actionID && isActive(entry.id); });
}

const RecordingCheckpoint& RecordingCheckpoints::lastRewindable() const {
    const auto& route = current().routeID;
    for (auto id = activeIDs_.rbegin(); id != activeIDs_.rend(); ++id) {
        const RecordingCheckpoint* checkpoint = find(*id);
        if (checkpoint && checkpoint->rewindable() && checkpoint->routeID == route)
            return *checkpoint;
    }
    throw RecordingError::invalid("The checkpoint list is damaged: no rewindable checkpoint is on the current route.");
}

RecordingCheckpoint RecordingCheckpoints::append(const std::string& actionID, std::int64_t scene,
                                                 std::int64_t recordingTime, CursorPoint cursor, CursorShape shape,
                                                 std::optional<std::string> blockedReason,
                                                 std::optional<std::string> pageURL) {
    if (pendingRestore_)
        throw RecordingError::invalid("Restore the application and confirm the checkpoint before recording.");
    const RecordingCheckpoint* last = lastOnLine();
    const bool duplicate = std::any_of(entries_.begin(), entries_.end(), [&](const RecordingCheckpoint& entry) {
        return !entry.phase && (entry.actionID == actionID || entry.scene == scene);
    });
    if (!lengthWithin(actionID, maximumIDCharacters) || scene < 1 || entries_.size() >= maximumCheckpoints ||
        !cursor.isFinite() || recordingTime < (last ? last->recordingTimeNanoseconds : 0) || duplicate)
        throw RecordingError::invalid("Duplicate action/scene or invalid checkpoint boundary.");

    RecordingCheckpoint checkpoint;
    checkpoint.id = newID("cp4_");
    checkpoint.sessionID = sessionID_;
    checkpoint.parentID = current().id;
    checkpoint.actionID = actionID;
    checkpoint.scene = scene;
    checkpoint.recordingTimeNanoseconds = recordingTime;
    checkpoint.cursor = cursor;
    checkpoint.shape = shape;
    checkpoint.blockedReason = cut(blockedReason, maximumReasonCharacters);
    checkpoint.routeID = current().routeID;
    checkpoint.pageURL = cut(pageURL, maximumPageURLCharacters);
    entries_.push_back(checkpoint);
    activeIDs_.push_back(checkpoint.id);
    return checkpoint;
}

RecordingCheckpoint RecordingCheckpoints::appendBefore(const std::string& actionID, std::int64_t scene,
                                                       std::int64_t recordingTime, CursorPoint cursor,
                                                       CursorShape shape) {
    const bool taken = std::any_of(entries_.begin(), entries_.end(), [&](const RecordingCheckpoint& entry) {
        return entry.actionID == actionID || entry.scene == scene;
    });
    if (pendingRestore_ || !lengthWithin(actionID, maximumIDCharacters) || scene < 1 ||
        entries_.size() >= maximumCheckpoints || !cursor.isFinite() || recordingTime < 0 || taken)
        throw RecordingError::invalid("A picture before an action goes before its checkpoint, once.");

    RecordingCheckpoint checkpoint;
    checkpoint.id = newID("cp4_");
    checkpoint.sessionID = sessionID_;
    checkpoint.parentID = current().id;
    checkpoint.actionID = actionID;
    checkpoint.scene = scene;
    checkpoint.recordingTimeNanoseconds = recordingTime;
    checkpoint.cursor = cursor;
    checkpoint.shape = shape;
    checkpoint.blockedReason = beforeReason;
    checkpoint.referenceImage = SessionStore::checkpointImageName(checkpoint.id);
    checkpoint.routeID = current().routeID;
    checkpoint.phase = std::string(RecordingCheckpoint::beforePhase);
    entries_.push_back(checkpoint);
    return checkpoint;
}

RecordingCheckpoint RecordingCheckpoints::appendCaptureBoundary(const std::string& routeID, std::int64_t recordingTime,
                                                                CursorPoint cursor, CursorShape shape) {
    const RecordingCheckpoint* last = lastOnLine();
    const bool taken = std::any_of(entries_.begin(), entries_.end(),
                                   [&](const RecordingCheckpoint& entry) { return entry.routeID == routeID; });
    if (pendingRestore_ || !lengthWithin(routeID, maximumRouteCharacters) || entries_.size() >= maximumCheckpoints ||
        taken || !cursor.isFinite() || recordingTime < (last ? last->recordingTimeNanoseconds : 0))
        throw RecordingError::invalid("Invalid capture-route boundary or pending checkpoint restoration.");

    RecordingCheckpoint checkpoint;
    checkpoint.id = newID("cp4_");
    checkpoint.sessionID = sessionID_;
    checkpoint.parentID = current().id;
    checkpoint.recordingTimeNanoseconds = recordingTime;
    checkpoint.cursor = cursor;
    checkpoint.shape = shape;
    checkpoint.routeID = routeID;
    entries_.push_back(checkpoint);
    activeIDs_.push_back(checkpoint.id);
    return checkpoint;
}

std::string RecordingCheckpoints::attachReferenceImage(std::string_view checkpointID) {
    if (pendingRestore_ || activeIDs_.empty() || activeIDs_.back() != checkpointID || !find(checkpointID))
        throw RecordingError::staleOperation();
    const std::string name = SessionStore::checkpointImageName(std::string(checkpointID));
    for (auto& entry : entries_)
        if (entry.id == checkpointID) {
            entry.referenceImage = name;
            break;
        }
    return name;
}

CheckpointRewind RecordingCheckpoints::rewind(std::string_view checkpointID, std::string_view reason, bool heldInput) {
    if (heldInput)
        throw RecordingError::invalid("Cancel/resolve held input before rewinding. No mouse-up was sent.");
    std::string why = trimmed(reason);
    if (!lengthWithin(why, maximumReasonCharacters))
        throw RecordingError::invalid(unknownCheckpoint);
    const auto position = std::find(activeIDs_.begin(), activeIDs_.end(), checkpointID);
    if (position == activeIDs_.end())
        throw RecordingError::invalid(unknownCheckpoint);
    const RecordingCheckpoint* target = find(checkpointID);
    if (!target || target->sessionID != sessionID_ || target->blockedReason || target->routeID != current().routeID)
        throw RecordingError::invalid(unknownCheckpoint);
    if (pendingRestore_) {
        if (pendingRestore_->checkpointID == checkpointID)
            return *pendingRestore_;
        throw RecordingError::invalid("Complete the pending restoration before selecting another checkpoint.");
    }

    const std::unordered_set<std::string> superseded(position + 1, activeIDs_.end());
    CheckpointRewind rewind;
    rewind.id = newID("rewind_");
    rewind.checkpointID = std::string(checkpointID);
    for (const auto& entry : entries_) {
        if (!superseded.contains(entry.id))
            continue;
        if (entry.actionID)
            rewind.excludedActionIDs.push_back(*entry.actionID);
        if (entry.scene)
            rewind.excludedScenes.push_back(*entry.scene);
    }
    rewind.reason = std::move(why);
    activeIDs_.erase(position + 1, activeIDs_.end());
    rewinds_.push_back(rewind);
    pendingRestore_ = rewind;
    return rewind;
}

void RecordingCheckpoints::confirmRestoration(std::string_view evidence, std::string_view observationReference) {
    std::string text = trimmed(evidence);
    auto pending = pendingRestore_ ? std::find_if(rewinds_.begin(), rewinds_.end(),
                                                  [&](const CheckpointRewind& rewind) { return rewind.id == pendingRestore_->id; })
                                   : rewinds_.end();
    if (!pendingRestore_ || !lengthWithin(text, maximumReasonCharacters) ||
        !lengthWithin(observationReference, maximumObservationCharacters) || pending == rewinds_.end())
        throw RecordingError::invalid(
            "Checkpoint resumption requires pending restoration, fresh observation and explicit evidence.");
    pending->restorationEvidence = std::move(text);
    pending->restorationObservation = std::string(observationReference);
    pendingRestore_.reset();
}

std::map<std::int64_t, std::string> RecordingCheckpoints::supersededScenes() const {
    std::map<std::int64_t, std::string> scenes;
    for (const auto& rewind : rewinds_)
        for (std::int64_t scene : rewind.excludedScenes)
            scenes[scene] = rewind.id;
    return scenes;
}

std::vector<RecordedScene> RecordingCheckpoints::selecting(const std::vector<RecordedScene>& scenes) const {
    const auto superseded = supersededScenes();
    std::vector<RecordedScene> selected;
    selected.reserve(scenes.size());
    for (const auto& scene : scenes) {
        selected.push_back(scene);
        const auto rewind = superseded.find(scene.index());
        if (rewind != superseded.end()) {
            selected.back().accepted = false;
            selected.back().supersededByRewind = rewind->second;
        }
    }
    return selected;
}

std::int64_t RecordingCheckpoints::selectedDuration(const std::vector<RecordedScene>& scenes) {
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    std::int64_t total = 0;
    for (const auto& scene : scenes) {
        if (scene.supersededByRewind || scene.durationNanoseconds < 0)
            continue;
        if (scene.durationNanoseconds > largest - total)
            return largest;
        total += scene.durationNanoseconds;
    }
    return total;
}

RecordingCheckpoints RecordingCheckpoints::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    RecordingCheckpoints list;
    list.sessionID_ = reader.requiredString("sessionID");
    list.entries_ = reader.requiredRecords<RecordingCheckpoint>("entries");
    list.activeIDs_ = reader.requiredStrings("activeIDs");
    list.rewinds_ = reader.requiredRecords<CheckpointRewind>("rewinds");
    list.pendingRestore_ = reader.optionalRecord<CheckpointRewind>("pendingRestore");
    return list;
}

JSONValue RecordingCheckpoints::json() const {
    return RecordWriter()
        .set("sessionID", sessionID_)
        .set("entries", DodedaZid::makeJSON(entries_))
        .set("activeIDs", DodedaZid::makeJSON(activeIDs_))
        .set("rewinds", DodedaZid::makeJSON(rewinds_))
        .setIfPresent("pendingRestore", pendingRestore_);
}

} // namespace RecordingCore
