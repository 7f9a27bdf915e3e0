#include "DodedaZid/Capture/ActivityTimeline.h"

#include "DodedaZid/Capture/PythonCompat.h"
#include "DodedaZid/JSON/Hashing.h"
#include "DodedaZid/JSON/StudioError.h"
#include "PlatformKit/Text/UTF16.h"
#include "PlatformKit/Text/WhiteSpace.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace DodedaZid {

namespace {

constexpr std::int64_t longestMovie = 86'400'000'000'000; // 24 hours
constexpr std::size_t labelScalars = 2000;
constexpr std::size_t appLabelCharacters = 160;
constexpr std::size_t statusCharacters = 32;

[[noreturn]] void fail(const std::string& message) { throw StudioError(message); }

std::string digest32(std::string_view text) { return sha256Hex(text).substr(0, 32); }

bool present(const JSONValue* value) { return value && !value->isNull(); }
bool truthy(const JSONValue* value) { return value && PythonCompat::truthy(*value); }
bool isText(const JSONValue* value, std::string_view text) {
    return value && value->isString() && *value->stringValue() == text;
}

std::size_t scalarCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++count)
        PlatformKit::decodeUTF8(text, at);
    return count;
}

// Spaces of any width and tabs: the white space that is not a line break.
bool isSpaceNotBreak(char32_t c) {
    return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::string trimmingSpaces(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = begin;
        if (!isSpaceNotBreak(PlatformKit::decodeUTF8(text, next)))
            break;
        begin = next;
    }
    std::size_t end = begin;
    for (std::size_t at = begin; at < text.size();)
        if (!isSpaceNotBreak(PlatformKit::decodeUTF8(text, at)))
            end = at;
    return std::string(text.substr(begin, end - begin));
}

// An app event's label when it is usable: trimmed, not empty, at most 160 characters and
// free of control characters.
std::optional<std::string> cleanLabel(const JSONValue* value) {
    if (!value || !value->isString())
        return std::nullopt;
    std::string label = PlatformKit::trimmingWhitespaceAndNewlines(*value->stringValue());
    if (label.empty() || scalarCount(label) > appLabelCharacters)
        return std::nullopt;
    for (std::size_t at = 0; at < label.size();) {
        const char32_t c = PlatformKit::decodeUTF8(label, at);
        if (c < 0x20 || c == 0x7F)
            return std::nullopt;
    }
    return label;
}

std::optional<std::string> cleanStatus(const JSONValue* value) {
    if (!value || !value->isString() || value->stringValue()->size() > statusCharacters ||
        !AppEventMarkers::isValidType(*value->stringValue()))
        return std::nullopt;
    return *value->stringValue();
}

const char* inputKind(std::string_view tool) {
    if (tool == "click" || tool == "grab")
        return "pointer.down";
    if (tool == "drop")
        return "pointer.up";
    if (tool == "press" || tool == "type")
        return "key.down";
    return nullptr;
}

double seconds(std::int64_t nanoseconds) { return static_cast<double>(nanoseconds) / 1e9; }

} // namespace

AppEventMarkers::AppEventMarkers(std::string label, const std::vector<std::string>& types)
    : label(std::move(label)), types(types.begin(), types.end()) {}

const AppEventMarkers AppEventMarkers::none{};
const AppEventMarkers AppEventMarkers::fromRecordedApp = [] {
    AppEventMarkers markers;
    markers.fromTake = true;
    return markers;
}();
const AppEventMarkers AppEventMarkers::fernhale(
    "Fernhale", {"selection.changed", "page.changed", "page.saved", "undo.redo", "dragdrop.done", "ai.run.start",
                 "ai.run.done", "ai.task.done", "content.workspace.changed", "page.loaded", "cms.mode.changed",
                 "component.edit.done"});

bool AppEventMarkers::isValidType(std::string_view type) {
    const auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    if (type.empty() || type.size() > 64 || !alnum(type[0]))
        return false;
    return std::all_of(type.begin() + 1, type.end(), [&](char c) { return alnum(c) || c == '.' || c == '-' || c == '_'; });
}

std::pair<AppEventMarkers, std::string> AppEventMarkers::resolved(const JSONObject& manifest) const {
    if (!fromTake)
        return {*this, "argument"};
    const JSONValue* cdp = manifest.get("cdp");
    const JSONValue* bridge = cdp ? (*cdp)["bridge"] : nullptr;
    if (!bridge || !bridge->isObject())
        return {none, "none"};
    if (const JSONValue* present = (*bridge)["present"]; present && present->boolValue() == true) {
        AppEventMarkers markers;
        if (const JSONValue* events = (*bridge)["events"]; events && events->isArray())
            for (const JSONValue& event : *events->arrayValue()) {
                const JSONValue* marker = event["marker"];
                const JSONValue* type = event["type"];
                if (marker && marker->boolValue() == true && type && type->isString() && isValidType(*type->stringValue()))
                    markers.types.insert(*type->stringValue());
            }
        const JSONValue* app = (*bridge)["app"];
        const JSONValue* name = app ? (*app)["name"] : nullptr;
        if (name && name->isString()) {
            std::string trimmed = trimmingSpaces(*name->stringValue());
            if (!trimmed.empty() && scalarCount(trimmed) <= 64)
                markers.label = std::move(trimmed);
        }
        return {std::move(markers), "bridge"};
    }
    if (const JSONValue* legacy = (*bridge)["legacyFernhale"]; legacy && legacy->boolValue() == true)
        return {fernhale, "fernhale"};
    return {none, "none"};
}

std::string ActivityTimeline::actionEventId(std::string_view actionId) { return "action-" + digest32(actionId); }

std::optional<std::int64_t> ActivityTimeline::integer(const JSONValue* value) {
    return value ? value->safeIntegerValue() : std::nullopt;
}

std::int64_t ActivityTimeline::nanoseconds(const JSONValue* value, std::int64_t limit, bool end) {
    const auto whole = integer(value);
    if (!whole || *whole < 0 || *whole > limit || (!end && *whole == limit))
        fail("Activity timestamp outside movie");
    return *whole;
}

std::int64_t ActivityTimeline::recordedTime(const JSONValue& object, std::string_view nanosecondsKey,
                                            std::string_view secondsKey, std::int64_t limit, const std::string& name) {
    std::int64_t time = 0;
    if (const JSONValue* given = object[nanosecondsKey]; present(given)) {
        const auto whole = integer(given);
        if (!whole)
            fail(name + " must be integer nanoseconds");
        time = *whole;
    } else {
        const JSONValue* secondsValue = object[secondsKey];
        const auto value = secondsValue ? secondsValue->numberValue() : std::nullopt;
        if (!value || !std::isfinite(*value))
            fail(name + " is missing or not finite");
        const double rounded = PythonCompat::round(*value * 1e9);
        if (!(std::fabs(rounded) < 9.2e18))
            fail(name + " outside movie");
        time = static_cast<std::int64_t>(rounded);
    }
    if (time < 0 || time >= limit)
        fail(name + " outside movie");
    return time;
}

ActivityTimeline::ActivityTimeline(const JSONValue& document, const AppEventMarkers& markers) {
    if (!document.isObject() || integer(document["schemaVersion"]) != 1 ||
        !isText(document["timebase"], "exported_video") || !isText(document["video"], "tutorial.mov"))
        fail("Unsupported activity schema/timebase/video");
    const auto duration = integer(document["durationNanoseconds"]);
    if (!duration || *duration < 1 || *duration > longestMovie)
        fail("Invalid movie duration");
    const JSONValue* entries = document["entries"];
    if (!entries || !entries->isArray())
        fail("Activity has no entries list");
    const std::int64_t limit = *duration;
    durationNanoseconds = limit;
    durationSeconds = seconds(limit);

    std::set<std::string, std::less<>> actionIds;
    std::int64_t previousEnd = 0;
    std::optional<std::pair<std::int64_t, std::string>> latestSettle;
    std::vector<AppEvent> collected;

    for (const JSONValue& entry : *entries->arrayValue()) {
        if (!entry.isObject())
            fail("Activity entries must be objects");
        const JSONValue* actionValue = entry["actionID"];
        if (!actionValue || !actionValue->isString() || actionValue->stringValue()->empty() ||
            actionIds.contains(*actionValue->stringValue()))
            fail("Missing/duplicate action identity");
        const std::string actionId = *actionValue->stringValue();
        actionIds.insert(actionId);

        const std::int64_t start = nanoseconds(entry["segmentStartNanoseconds"], limit, false);
        const std::int64_t end = nanoseconds(entry["segmentEndNanoseconds"], limit, true);
        if (start < previousEnd || start >= end)
            fail("Overlapping or invalid activity segments");

        std::vector<const JSONValue*> moments;
        if (const JSONValue* list = entry["inputMoments"]) {
            if (!list->isArray())
                fail("inputMoments must be a list");
            for (const JSONValue& moment : *list->arrayValue()) {
                if (!moment.isObject())
                    fail("Input moments must be objects");
                moments.push_back(&moment);
            }
        }
        std::vector<std::int64_t> momentTimes;
        for (const JSONValue* moment : moments) {
            const std::int64_t t = nanoseconds((*moment)["timeNanoseconds"], limit, false);
            if (t < start || t >= end)
                fail("Input moment outside action segment");
            momentTimes.push_back(t);
        }
        std::optional<std::int64_t> inputStart;
        for (const char* key : {"inputStartNanoseconds", "inputEndNanoseconds"}) {
            const JSONValue* value = entry[key];
            if (!present(value))
                continue;
            const std::int64_t t = nanoseconds(value, limit, false);
            if (t < start || t >= end)
                fail("Input range outside action segment");
            if (!inputStart && std::string_view(key) == "inputStartNanoseconds")
                inputStart = t;
        }
        const JSONValue* toolValue = entry["tool"];
        if (!toolValue || !toolValue->isString())
            fail("Activity entry " + actionId + " has no tool");
        const std::string tool = *toolValue->stringValue();

        const char* kind = inputKind(tool);
        std::optional<std::int64_t> matched;
        for (std::size_t i = 0; i < moments.size(); ++i) {
            const JSONValue* momentKind = (*moments[i])["kind"];
            if (!momentKind)
                fail("Input moment has no kind");
            const bool matches = kind ? isText(momentKind, kind) : momentKind->isNull();
            if (matches && (!matched || momentTimes[i] < *matched))
                matched = momentTimes[i];
        }
        JSONValue anchorBasis;
        std::int64_t anchor = start;
        if (matched) {
            anchor = *matched;
            anchorBasis = kind ? JSONValue(kind) : JSONValue(nullptr);
        } else if (inputStart) {
            anchor = *inputStart;
            anchorBasis = "input-range-start";
        } else {
            anchorBasis = "segment-start";
        }

        const JSONValue* activityValue = entry["activity"];
        const JSONValue* activity = nullptr;
        if (truthy(activityValue)) {
            if (!activityValue->isObject())
                fail("Activity entry " + actionId + " has an invalid activity description");
            activity = activityValue;
        }
        std::string description = tool;
        const JSONValue* descriptionValue = activity ? (*activity)["description"] : nullptr;
        if (truthy(descriptionValue)) {
            if (!descriptionValue->isString())
                fail("Activity entry " + actionId + " has an invalid description");
            description = *descriptionValue->stringValue();
        }
        const JSONValue* purposeValue = activity ? (*activity)["purpose"] : nullptr;
        std::string label = description;
        if (truthy(purposeValue)) {
            if (!purposeValue->isString())
                fail("Activity entry " + actionId + " has an invalid purpose");
            label += " \xE2\x80\x94 " + *purposeValue->stringValue();
        }

        const std::string eventId = actionEventId(actionId);
        JSONObject actionEvent;
        actionEvent.set("id", eventId);
        actionEvent.set("seconds", seconds(anchor));
        actionEvent.set("type", "action");
        actionEvent.set("label", PythonCompat::prefix(label, labelScalars));
        actionEvent.set("holdable", false);
        events.push_back(std::move(actionEvent));

        JSONObject link;
        link.set("actionId", actionId);
        link.set("eventId", eventId);
        const JSONValue* stepId = activity ? (*activity)["stepID"] : nullptr;
        link.set("stepId", stepId ? *stepId : JSONValue(nullptr));
        link.set("anchorBasis", anchorBasis);

        if (present(entry["settledNanoseconds"]) || present(entry["settledSeconds"])) {
            const std::int64_t t = recordedTime(entry, "settledNanoseconds", "settledSeconds", limit, "Settle time");
            if (t < start || t > end)
                fail("Settle time outside action segment");
            bool timedOut = false;
            if (const JSONValue* flag = entry["settleTimedOut"]) {
                if (!flag->isBool())
                    fail("settleTimedOut must be boolean");
                timedOut = *flag->boolValue();
            }
            const std::string settleId = "settle-" + digest32(actionId);
            JSONObject settle;
            settle.set("id", settleId);
            settle.set("seconds", seconds(t));
            settle.set("type", "state");
            settle.set("label", PythonCompat::prefix((timedOut ? "Screen still changing when settling timed out after: "
                                                               : "Screen settled after: ") +
                                                         description,
                                                     labelScalars));
            settle.set("holdable", !timedOut);
            events.push_back(std::move(settle));
            link.set("settleEventId", settleId);
            link.set("settledSeconds", seconds(t));
            link.set("settleTimedOut", timedOut);
            if (!timedOut && (!latestSettle || t >= latestSettle->first))
                latestSettle = std::make_pair(t, settleId);
        }

        if (const JSONValue* list = entry["appEvents"]; present(list)) {
            if (!list->isArray() || list->arrayValue()->size() > AppEventMarkers::maxPerAction)
                fail("appEvents must be a list of at most " + std::to_string(AppEventMarkers::maxPerAction) + " events");
            for (const JSONValue& element : *list->arrayValue()) {
                const JSONValue* type = element["type"];
                if (!type || !type->isString() || !AppEventMarkers::isValidType(*type->stringValue()))
                    fail("Invalid app event type");
                const std::int64_t t = recordedTime(element, "timeNanoseconds", "seconds", limit, "App event time");
                if (t < start || t > end)
                    fail("App event outside action segment");
                collected.push_back({*type->stringValue(), t, seconds(t), actionId, eventId, cleanLabel(element["label"]),
                                     cleanStatus(element["status"])});
            }
        }

        links.push_back(std::move(link));
        Span span{actionId, eventId, tool, seconds(start), seconds(end), {}, ""};
        std::sort(momentTimes.begin(), momentTimes.end());
        for (const std::int64_t t : momentTimes)
            span.inputs.push_back(seconds(t));
        if (purposeValue && purposeValue->isString())
            span.purpose = PythonCompat::strip(*purposeValue->stringValue());
        spans.push_back(std::move(span));
        previousEnd = end;
    }

    std::stable_sort(collected.begin(), collected.end(), [](const AppEvent& a, const AppEvent& b) {
        if (a.nanoseconds != b.nanoseconds)
            return a.nanoseconds < b.nanoseconds;
        if (a.actionId != b.actionId)
            return PythonCompat::less(a.actionId, b.actionId);
        return PythonCompat::less(a.type, b.type);
    });
    appEvents = std::move(collected);

    if (!appEvents.empty()) {
        std::vector<std::pair<const AppEvent*, std::string>> kept;
        std::set<std::string, std::less<>> seen;
        JSONObject ignoredByType = JSONObject::keepingInsertionOrder();
        for (const AppEvent& event : appEvents) {
            if (!markers.types.contains(event.type)) {
                const JSONValue* count = ignoredByType.get(event.type);
                ignoredByType.set(event.type, (count ? *count->integerValue() : 0) + 1);
                continue;
            }
            std::string id = "app-" + digest32(event.actionId + event.type + PythonCompat::floatRepr(event.seconds));
            if (seen.insert(id).second)
                kept.emplace_back(&event, std::move(id));
        }
        const std::size_t shown = std::min(kept.size(), AppEventMarkers::maxPerTake);
        JSONObject mapping;
        mapping.set("recorded", static_cast<std::int64_t>(appEvents.size()));
        mapping.set("kept", static_cast<std::int64_t>(shown));
        mapping.set("droppedOverCap", static_cast<std::int64_t>(kept.size() - shown));
        mapping.set("ignoredByType", JSONValue(std::move(ignoredByType)));
        appEventMapping = std::move(mapping);

        std::map<std::string, JSONValue::Array, std::less<>> idsByAction;
        for (std::size_t i = 0; i < shown; ++i) {
            const AppEvent& event = *kept[i].first;
            std::string text = markers.label + ": " + event.label.value_or(event.type);
            if (event.status && *event.status != "ok")
                text += " (" + *event.status + ")";
            JSONObject state;
            state.set("id", kept[i].second);
            state.set("seconds", event.seconds);
            state.set("type", "state");
            state.set("label", text);
            state.set("holdable", false);
            events.push_back(std::move(state));
            idsByAction[event.actionId].push_back(kept[i].second);
        }
        for (JSONObject& link : links)
            if (const auto found = idsByAction.find(*link.get("actionId")->stringValue()); found != idsByAction.end())
                link.set("appEventIds", JSONValue(found->second));
    }
    if (latestSettle)
        lastSettle = Settle{seconds(latestSettle->first), latestSettle->second};
}

} // namespace DodedaZid
