#include "StudioMedia/Picture/ActivityTimeline.h"

#include "DodedaZid/Capture/PythonCompat.h"
#include "PlatformKit/Hashing/SHA256.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace StudioMedia {

namespace {

constexpr std::int64_t longestMovie = 86'400'000'000'000; // 24 hours
constexpr std::size_t appEventsPerEntry = 128;
constexpr std::size_t appEventsKept = 200;
constexpr std::size_t labelScalars = 2000;

[[noreturn]] void fail(const std::string& message) { throw ActivityError(message); }

std::string sha256Prefix(std::string_view text) { return PlatformKit::sha256Hex(text).substr(0, 32); }

std::optional<std::int64_t> integer(const JSONValue* value) {
    return value ? value->exactIntegerValue() : std::nullopt;
}

bool present(const JSONValue* value) { return value && !value->isNull(); }

bool truthy(const JSONValue* value) { return value && DodedaZid::PythonCompat::truthy(*value); }

bool validEventType(std::string_view type) {
    const auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    if (type.empty() || type.size() > 64 || !alnum(type[0]))
        return false;
    return std::all_of(type.begin() + 1, type.end(), [&](char c) { return alnum(c) || c == '.' || c == '_' || c == '-'; });
}


const char* expectedInputKind(std::string_view tool) {
    if (tool == "click" || tool == "grab")
        return "pointer.down";
    if (tool == "drop")
        return "pointer.up";
    if (tool == "press" || tool == "type")
        return "key.down";
    return nullptr;
}

// A time given either as integer nanoseconds or as seconds.
std::int64_t recordedTime(const JSONValue& object, const char* nanosecondKey, const char* secondsKey,
                          const std::string& label, std::int64_t duration) {
    std::int64_t time = 0;
    if (const JSONValue* nanoseconds = object[nanosecondKey]; present(nanoseconds)) {
        const auto value = nanoseconds->exactIntegerValue();
        if (!value)
            fail(label + " must be integer nanoseconds");
        time = *value;
    } else {
        const JSONValue* seconds = object[secondsKey];
        const auto value = seconds ? seconds->numberValue() : std::nullopt;
        if (!value || !std::isfinite(*value))
            fail(label + " is missing or not finite");
        const double scaled = std::nearbyint(*value * 1e9); // halves to even
        if (!(std::fabs(scaled) < 9e18))
            fail(label + " outside movie");
        time = static_cast<std::int64_t>(scaled);
    }
    if (time < 0 || time >= duration)
        fail(label + " outside movie");
    return time;
}

} // namespace

const std::set<std::string, std::less<>>& ActivityTimeline::appEventTypes() {
    static const std::set<std::string, std::less<>> types = {
        "selection.changed", "page.changed", "page.saved", "undo.redo", "dragdrop.done", "ai.run.start",
        "ai.run.done", "ai.task.done", "content.workspace.changed", "page.loaded", "cms.mode.changed",
        "component.edit.done"};
    return types;
}

std::string ActivityTimeline::actionEventId(std::string_view actionId) { return "action-" + sha256Prefix(actionId); }

ActivityTimeline ActivityTimeline::read(std::string_view bytes) {
    JSONValue document;
    try {
        document = PythonJSON::parse(bytes);
    } catch (const JSONParseError& error) {
        fail(std::string("activity.json is not valid JSON: ") + error.what());
    }
    return fromDocument(document);
}

ActivityTimeline ActivityTimeline::fromDocument(const JSONValue& document) {
    const auto isText = [](const JSONValue* v, std::string_view text) { return v && v->isString() && *v->stringValue() == text; };
    if (integer(document["schemaVersion"]) != 1 || !isText(document["timebase"], "exported_video") ||
        !isText(document["video"], "tutorial.mov"))
        fail("Unsupported activity schema/timebase/video");
    const JSONValue* durationValue = document["durationNanoseconds"];
    if (!durationValue)
        fail("KeyError: 'durationNanoseconds'");
    const auto duration = durationValue->exactIntegerValue();
    if (!duration || *duration < 1 || *duration > longestMovie)
        fail("Invalid movie duration");
    const JSONValue* entriesValue = document["entries"];
    if (!entriesValue)
        fail("KeyError: 'entries'");
    if (!entriesValue->isArray())
        fail("TypeError: entries is not a list");

    ActivityTimeline timeline;
    timeline.durationNanoseconds = *duration;
    timeline.duration = static_cast<double>(*duration) / 1e9;
    std::set<std::string, std::less<>> actionIds;
    std::int64_t previousEnd = 0;
    std::optional<std::pair<std::int64_t, std::string>> lastSettle;

    for (const JSONValue& entry : *entriesValue->arrayValue()) {
        const JSONValue* actionValue = entry["actionID"];
        if (!actionValue)
            fail("KeyError: 'actionID'");
        if (!actionValue->isString() || actionValue->stringValue()->empty() ||
            actionIds.contains(*actionValue->stringValue()))
            fail("Missing/duplicate action identity");
        const std::string actionId = *actionValue->stringValue();
        actionIds.insert(actionId);

        const auto start = integer(entry["segmentStartNanoseconds"]);
        if (!start || *start < 0 || *start >= *duration)
            fail("Activity timestamp outside movie");
        const auto end = integer(entry["segmentEndNanoseconds"]);
        if (!end || *end < 0 || *end > *duration)
            fail("Activity timestamp outside movie");
        if (*start < previousEnd || *start >= *end)
            fail("Overlapping or invalid activity segments");

        std::vector<std::pair<std::int64_t, const JSONValue*>> moments; // time, the moment
        if (const JSONValue* list = entry["inputMoments"]) {
            if (!list->isArray())
                fail("TypeError: inputMoments is not a list");
            for (const JSONValue& moment : *list->arrayValue()) {
                const JSONValue* timeValue = moment["timeNanoseconds"];
                if (!timeValue)
                    fail("KeyError: 'timeNanoseconds'");
                const auto time = timeValue->exactIntegerValue();
                if (!time || *time < 0 || *time >= *duration)
                    fail("Activity timestamp outside movie");
                if (*time < *start || *time >= *end)
                    fail("Input moment outside action segment");
                moments.emplace_back(*time, &moment);
            }
        }
        for (const char* key : {"inputStartNanoseconds", "inputEndNanoseconds"}) {
            const JSONValue* value = entry[key];
            if (!present(value))
                continue;
            const auto time = value->exactIntegerValue();
            if (!time || *time < 0 || *time >= *duration)
                fail("Activity timestamp outside movie");
            if (*time < *start || *time >= *end)
                fail("Input range outside action segment");
        }
        const JSONValue* toolValue = entry["tool"];
        if (!toolValue || !toolValue->isString())
            fail("KeyError: 'tool'");
        const std::string tool = *toolValue->stringValue();
        const char* expected = expectedInputKind(tool);
        for (const auto& moment : moments)
            if (!moment.second->objectValue()->has("kind"))
                fail("KeyError: 'kind'");

        std::optional<std::int64_t> marker;
        for (const auto& moment : moments) {
            const JSONValue* kind = (*moment.second)["kind"];
            const bool matches = expected ? (kind->isString() && *kind->stringValue() == expected) : kind->isNull();
            if (matches && (!marker || moment.first < *marker))
                marker = moment.first;
        }
        const bool matched = marker.has_value();
        const auto inputStart = integer(entry["inputStartNanoseconds"]);
        if (!marker)
            marker = inputStart ? *inputStart : *start;

        const JSONValue* activity = entry["activity"];
        if (truthy(activity) && !activity->isObject())
            fail("AttributeError: activity is not an object");
        const JSONValue* descriptionValue = truthy(activity) ? (*activity)["description"] : nullptr;
        const JSONValue* purposeValue = truthy(activity) ? (*activity)["purpose"] : nullptr;
        std::string description = tool;
        if (truthy(descriptionValue)) {
            if (!descriptionValue->isString())
                fail("TypeError: description must be a string");
            description = *descriptionValue->stringValue();
        }
        std::string label = description;
        if (truthy(purposeValue)) {
            if (!purposeValue->isString())
                fail("TypeError: purpose must be a string");
            label += " \xE2\x80\x94 " + *purposeValue->stringValue();
        }

        const std::string eventId = actionEventId(actionId);
        timeline.events.push_back({eventId, static_cast<double>(*marker) / 1e9, "action", PythonString::prefix(label, labelScalars), false});

        Link link;
        link.actionId = actionId;
        link.eventId = eventId;
        link.stepId = entry["stepID"] ? *entry["stepID"] : JSONValue(nullptr);
        if (matched) {
            if (expected)
                link.anchorBasis = expected;
        } else {
            link.anchorBasis = present(entry["inputStartNanoseconds"]) ? "input-range-start" : "segment-start";
        }

        if (present(entry["settledNanoseconds"]) || present(entry["settledSeconds"])) {
            const std::int64_t settle =
                recordedTime(entry, "settledNanoseconds", "settledSeconds", "Settle time", *duration);
            if (settle < *start || settle > *end)
                fail("Settle time outside action segment");
            bool timedOut = false;
            if (const JSONValue* flag = entry["settleTimedOut"]) {
                if (!flag->isBool())
                    fail("settleTimedOut must be boolean");
                timedOut = *flag->boolValue();
            }
            const std::string settleId = "settle-" + sha256Prefix(actionId);
            const std::string prefix =
                timedOut ? "Screen still changing when settling timed out after: " : "Screen settled after: ";
            timeline.events.push_back({settleId, static_cast<double>(settle) / 1e9, "state",
                                       PythonString::prefix(prefix + description, labelScalars), !timedOut});
            link.settleEventId = settleId;
            link.settledSeconds = static_cast<double>(settle) / 1e9;
            link.settleTimedOut = timedOut;
            if (!timedOut && (!lastSettle || settle >= lastSettle->first))
                lastSettle = std::make_pair(settle, settleId);
        }

        if (const JSONValue* list = entry["appEvents"]; present(list)) {
            if (!list->isArray() || list->arrayValue()->size() > appEventsPerEntry)
                fail("appEvents must be a list of at most " + std::to_string(appEventsPerEntry) + " events");
            for (const JSONValue& element : *list->arrayValue()) {
                const JSONValue* type = element["type"];
                if (!type || !type->isString() || !validEventType(*type->stringValue()))
                    fail("Invalid app event type");
                const std::int64_t time = recordedTime(element, "timeNanoseconds", "seconds", "App event time", *duration);
                if (time < *start || time > *end)
                    fail("App event outside action segment");
                timeline.appEvents.push_back({*type->stringValue(), time, static_cast<double>(time) / 1e9, actionId, eventId});
            }
        }

        timeline.links.push_back(std::move(link));
        Span span;
        span.actionId = actionId;
        span.eventId = eventId;
        span.tool = tool;
        span.start = static_cast<double>(*start) / 1e9;
        span.end = static_cast<double>(*end) / 1e9;
        for (const auto& moment : moments)
            span.inputs.push_back(static_cast<double>(moment.first) / 1e9);
        std::sort(span.inputs.begin(), span.inputs.end());
        span.purpose = purposeValue && purposeValue->isString() ? PythonString::strip(*purposeValue->stringValue()) : "";
        span.description = PythonString::strip(description);
        timeline.spans.push_back(std::move(span));
        previousEnd = *end;
    }

    std::stable_sort(timeline.appEvents.begin(), timeline.appEvents.end(), [](const AppEvent& a, const AppEvent& b) {
        if (a.nanoseconds != b.nanoseconds)
            return a.nanoseconds < b.nanoseconds;
        if (a.actionId != b.actionId)
            return a.actionId < b.actionId; // UTF-8 bytes order as code points
        return a.type < b.type;
    });
    std::vector<std::pair<const AppEvent*, std::string>> kept;
    std::set<std::string, std::less<>> seen;
    AppEventMapping mapping;
    for (const AppEvent& event : timeline.appEvents) {
        if (!appEventTypes().contains(event.type)) {
            auto found = std::find_if(mapping.ignoredByType.begin(), mapping.ignoredByType.end(),
                                      [&](const auto& pair) { return pair.first == event.type; });
            if (found == mapping.ignoredByType.end())
                mapping.ignoredByType.emplace_back(event.type, 1);
            else
                ++found->second;
            continue;
        }
        std::string id = "app-" + sha256Prefix(event.actionId + event.type + PythonFloat::repr(event.seconds));
        if (seen.insert(id).second)
            kept.emplace_back(&event, std::move(id));
    }
    std::map<std::string, std::vector<std::string>, std::less<>> idsByAction;
    for (std::size_t i = 0; i < kept.size() && i < appEventsKept; ++i) {
        const AppEvent& event = *kept[i].first;
        timeline.events.push_back({kept[i].second, event.seconds, "state", "Fernhale: " + event.type, false});
        idsByAction[event.actionId].push_back(kept[i].second);
    }
    for (Link& link : timeline.links)
        if (const auto found = idsByAction.find(link.actionId); found != idsByAction.end())
            link.appEventIds = found->second;
    if (!timeline.appEvents.empty()) {
        mapping.recorded = static_cast<std::int64_t>(timeline.appEvents.size());
        mapping.kept = static_cast<std::int64_t>(std::min(kept.size(), appEventsKept));
        mapping.droppedOverCap = kept.size() > appEventsKept ? static_cast<std::int64_t>(kept.size() - appEventsKept) : 0;
        timeline.appEventMapping = std::move(mapping);
    }
    if (lastSettle)
        timeline.lastSettle = std::make_pair(static_cast<double>(lastSettle->first) / 1e9, lastSettle->second);
    return timeline;
}

} // namespace StudioMedia
