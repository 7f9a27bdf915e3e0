#include "DodedaZid/Compiler/FramingFacts.h"

#include "DodedaZid/Compiler/BoundedCache.h"
#include "DodedaZid/Compiler/CaretEstimate.h"
#include "DodedaZid/Compiler/FramingCompiler.h"
#include "DodedaZid/Compiler/KeyPresses.h"
#include "DodedaZid/Compiler/MediaFacts.h"
#include "DodedaZid/Compiler/TargetPresence.h"
#include "DodedaZid/Compiler/VideoGeometry.h"
#include "DodedaZid/Project/ProjectFiles.h"
#include "DodedaZid/Project/Sidecars.h"
#include "PlatformKit/Hashing/SHA256.h"


#include "DodedaZid/JSON/JSNumbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace DodedaZid {

std::pair<double, double> TakeFraming::Action::span() const {
    const double start = inputStart.value_or(segmentStart);
    const double end = settled ? *settled : inputEnd.value_or(segmentEnd);
    return {start, std::max(start, end)};
}

bool TakeFraming::Notice::shows(double t) const {
    if (std::isnan(t))
        return false;
    return t >= appears - 0.000001 && (!gone || t < *gone - 0.000001);
}

namespace {

// The number of leading entries whose seconds are at or before t (a comparison with a value
// that is not a number counts as later).
template <class T>
std::size_t countAtOrBefore(const std::vector<T>& entries, double t) {
    std::size_t lo = 0;
    std::size_t hi = entries.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (entries[mid].seconds <= t)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

} // namespace

const TakeFraming::Action* TakeFraming::action(std::string_view eventId) const {
    for (const auto& action : actions)
        if (action.eventId == eventId || (action.settleEventId && *action.settleEventId == eventId))
            return &action;
    return nullptr;
}

std::optional<TakeFraming::Point> TakeFraming::cursorAt(double t) const {
    if (cursor.empty())
        return std::nullopt;
    const std::size_t lo = countAtOrBefore(cursor, t);
    return lo == 0 ? cursor.front() : cursor[lo - 1];
}

std::vector<TakeFraming::Point> TakeFraming::cursorPath(double a, double b) const {
    std::size_t lo = 0;
    std::size_t hi = cursor.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (cursor[mid].seconds < a)
            lo = mid + 1;
        else
            hi = mid;
    }
    std::vector<Point> path;
    if (lo > 0)
        path.push_back(cursor[lo - 1]);
    for (std::size_t i = lo; i < cursor.size() && cursor[i].seconds <= b; ++i)
        path.push_back(cursor[i]);
    return path;
}

std::optional<TakeFraming::WindowState::Window> TakeFraming::windowAt(double t) const {
    if (windows.empty())
        return std::nullopt;
    const std::size_t lo = countAtOrBefore(windows, t);
    const WindowState& state = lo > 0 ? windows[lo - 1] : windows.front();
    if (const auto point = cursorAt(t))
        for (const auto& window : state.windows)
            if (window.rect.contains(point->x, point->y))
                return window;
    if (state.frontApplication)
        for (const auto& window : state.windows)
            if (window.application && *window.application == *state.frontApplication)
                return window;
    return std::nullopt;
}

std::optional<double> TakeFraming::seconds(const JSONValue* nanoseconds) {
    const auto whole = nanoseconds ? nanoseconds->safeIntegerValue() : std::nullopt;
    if (!whole)
        return std::nullopt;
    return static_cast<double>(*whole) / 1000000000.0;
}

std::optional<TakeFraming::MenuRange> TakeFraming::menuShown(const std::vector<JSONValue>& moments,
                                                             std::optional<double> inputEnd) {
    const auto times = [&](std::string_view kind) {
        std::vector<double> found;
        for (const auto& moment : moments) {
            const JSONValue* word = moment["kind"];
            if (!word || !word->isString() || *word->stringValue() != kind)
                continue;
            if (const auto t = seconds(moment["timeNanoseconds"]))
                found.push_back(*t);
        }
        return found;
    };
    const auto opened = times("cursor.menu");
    if (opened.empty())
        return std::nullopt;
    const double start = *std::min_element(opened.begin(), opened.end());
    double lastPress = -std::numeric_limits<double>::infinity();
    bool pressed = false;
    for (double press : times("accessibility.menu-press"))
        if (press >= start) {
            lastPress = pressed ? std::max(lastPress, press) : press;
            pressed = true;
        }
    double end = std::numeric_limits<double>::infinity();
    if (pressed)
        end = lastPress + menuFadeSeconds;
    else if (inputEnd && *inputEnd >= start)
        end = *inputEnd + menuFadeSeconds;
    end = std::min((start + menuLongestSeconds) + menuFadeSeconds, end);
    return MenuRange{start, std::max(end, start)};
}

} // namespace DodedaZid

// --- Reading the facts from a take's side files

namespace DodedaZid {

namespace {

const std::string* stringAt(const JSONValue* value) {
    return value ? value->stringValue() : nullptr;
}

std::optional<double> numberAt(const JSONValue* value) {
    return value ? value->numberValue() : std::nullopt;
}

const JSONValue::Array* arrayAt(const JSONValue* value) {
    return value ? value->arrayValue() : nullptr;
}

// An object's "x", "y", "width" and "height" when all are numbers and the size is above 0.
std::optional<FrameRect> rectAt(const JSONValue* value) {
    if (!value || !value->isObject())
        return std::nullopt;
    const auto x = numberAt((*value)["x"]);
    const auto y = numberAt((*value)["y"]);
    const auto w = numberAt((*value)["width"]);
    const auto h = numberAt((*value)["height"]);
    if (!x || !y || !w || !h || !(*w > 0) || !(*h > 0))
        return std::nullopt;
    return FrameRect{*x, *y, *w, *h};
}

const JSONValue* at(const JSONValue* value, std::string_view key) {
    return value ? (*value)[key] : nullptr;
}

std::optional<JSONValue> sideFile(const ProjectFiles& files, const std::string& path) {
    try {
        if (auto file = Sidecars::jsonFile(files, path))
            return std::move(file->value);
    } catch (...) {
    }
    return std::nullopt;
}

std::vector<double> momentTimes(const JSONValue::Array* moments, std::string_view kind) {
    std::vector<double> times;
    if (!moments)
        return times;
    for (const auto& moment : *moments) {
        const auto* word = moment.isObject() ? stringAt(moment["kind"]) : nullptr;
        if (word && *word == kind)
            if (const auto t = TakeFraming::seconds(moment["timeNanoseconds"]))
                times.push_back(*t);
    }
    std::sort(times.begin(), times.end());
    return times;
}

struct ReadAction {
    TakeFraming::Action action;
    EntryMechanics::Item item;
    bool estimateCaret = false;
};

std::optional<ReadAction> readAction(const JSONValue& entry) {
    const auto* object = entry.objectValue();
    if (!object || object->isEmpty())
        return std::nullopt;
    const auto* actionId = stringAt(entry["actionID"]);
    const auto segmentStart = TakeFraming::seconds(entry["segmentStartNanoseconds"]);
    const auto segmentEnd = TakeFraming::seconds(entry["segmentEndNanoseconds"]);
    if (!actionId || !segmentStart || !segmentEnd)
        return std::nullopt;

    ReadAction read;
    auto& action = read.action;
    const std::string digest = PlatformKit::sha256Hex(*actionId).substr(0, 32);
    action.eventId = "action-" + digest;
    action.settled = TakeFraming::seconds(entry["settledNanoseconds"]);
    if (action.settled)
        action.settleEventId = "settle-" + digest;
    const auto* tool = stringAt(entry["tool"]);
    action.tool = tool ? *tool : "";
    const JSONValue* activity = entry["activity"];
    if (const auto* description = stringAt(at(activity, "description")))
        action.description = *description;
    else
        action.description = action.tool;
    action.segmentStart = *segmentStart;
    action.segmentEnd = *segmentEnd;
    action.inputStart = TakeFraming::seconds(entry["inputStartNanoseconds"]);
    action.inputEnd = TakeFraming::seconds(entry["inputEndNanoseconds"]);
    if (const JSONValue* target = entry["target"]) {
        action.target = rectAt((*target)["rect"]);
        if (const auto* role = stringAt((*target)["role"]))
            action.targetRole = *role;
        if (const auto* label = stringAt((*target)["label"]))
            action.targetLabel = *label;
        const auto points = numberAt((*target)["textPoints"]);
        if (points && std::isfinite(*points) && *points > 0 && *points < 1000)
            action.textPoints = points;
    }
    action.changed = rectAt(entry["changed"]);
    if (const auto* parts = arrayAt(entry["changedParts"]))
        for (const auto& part : *parts)
            if (const auto rect = rectAt(&part))
                action.changedParts.push_back(*rect);
    if (const auto* opened = arrayAt(entry["opened"]))
        for (const auto& item : *opened)
            if (item.isObject())
                if (const auto rect = rectAt(item["rect"])) {
                    const auto* kind = stringAt(item["kind"]);
                    action.opened.push_back({*rect, kind ? *kind : "window"});
                }
    if (const auto* carets = arrayAt(entry["caret"])) {
        for (const auto& caret : *carets) {
            if (!caret.isObject())
                continue;
            const auto t = TakeFraming::seconds(caret["timeNanoseconds"]);
            const auto rect = rectAt(caret["rect"]);
            if (t && rect)
                action.caret.push_back({*t, rect->x + rect->width * 0.5, rect->height * 0.5 + rect->y, rect->height});
        }
        std::stable_sort(action.caret.begin(), action.caret.end(),
                         [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
    }
    if (const auto* purpose = stringAt(at(activity, "purpose")))
        action.purpose = *purpose;
    if (const JSONValue* step = at(activity, "sceneStep"))
        action.sceneStep = step->safeIntegerValue();
    if (const auto* stepId = stringAt(at(activity, "stepID")))
        action.stepId = *stepId;
    if (const JSONValue* timedOut = entry["settleTimedOut"])
        action.settleTimedOut = timedOut->boolValue().value_or(false);
    const auto* moments = arrayAt(entry["inputMoments"]);
    action.pointerDowns = momentTimes(moments, "pointer.down");
    action.menuShown = TakeFraming::menuShown(moments ? *moments : JSONValue::Array{}, action.inputEnd);

    const JSONValue* input = entry["input"];
    const auto* source = stringAt(at(input, "source"));
    const JSONValue* prepared = at(input, "prepared");
    const bool pastedPrepared =
        source && *source == "pasted" && (!prepared || !prepared->isBool() || prepared->boolValue() == true);
    const JSONValue* withheld = at(input, "withheld");
    const auto* keys = stringAt(at(input, "keys"));
    if (input && !(withheld && withheld->boolValue() == true) && !pastedPrepared && keys && !keys->empty()) {
        action.keys = *keys;
        const JSONValue* count = at(input, "count");
        const std::int64_t pressed = count ? count->safeIntegerValue().value_or(1) : 1;
        action.keyCount = pressed > 1 ? pressed : 1;
        action.keyDowns = momentTimes(moments, "key.down");
    }
    read.item = EntryMechanics::Item{action.tool, keys ? std::optional<std::string>(*keys) : std::nullopt,
                                     pastedPrepared || action.tool == "type" || action.tool == "edit_field"};
    read.estimateCaret = action.caret.empty() && action.tool == "type";
    return read;
}

void readManifest(const ProjectFiles& files, const std::string& folder, TakeFraming& facts) {
    std::optional<JSONValue> manifest;
    try {
        manifest = files.readJSON(folder + "manifest.json");
    } catch (...) {
    }
    if (!manifest)
        return;
    facts.pixelsPerPoint = TakeFacts::pixelsPerPoint(*manifest);
    facts.windowCorners = TakeFacts::hasWindowCorners(*manifest);
    const auto edges = TakeFacts::windowCornerEdges(*manifest);
    facts.windowTopCorners = edges.top;
    facts.windowBottomCorners = edges.bottom;
    if (const auto* session = stringAt((*manifest)["sessionID"]))
        facts.recorderTake = *session;
    const auto* target = stringAt(at((*manifest)["cdp"], "targetID"));
    if (const JSONValue* windowId = (*manifest)["windowID"]; windowId && windowId->safeIntegerValue()) {
        const JSONValue* process = (*manifest)["processID"];
        const auto processId = process ? process->safeIntegerValue() : std::nullopt;
        facts.window = (processId ? std::to_string(*processId) : std::string("-")) + "/" +
                       std::to_string(*windowId->safeIntegerValue());
    } else if (target) {
        facts.window = "cdp:" + *target;
    }
    if (const auto* continues = stringAt(at((*manifest)["cursorStart"], "take")))
        facts.continuesTake = *continues;
    facts.page = target != nullptr;
    facts.pageZoom = TakeFacts::pageZoom(*manifest);
}

void readPointerTrack(const ProjectFiles& files, const std::string& folder, TakeFraming& facts) {
    const auto track = sideFile(files, folder + "cursor-track.json");
    const auto* events = track ? arrayAt((*track)["events"]) : nullptr;
    if (!events)
        return;
    facts.cursorTrack = folder + "cursor-track.json";
    facts.cursorSize = numberAt((*track)["cursorSize"]);
    for (const auto& event : *events) {
        if (!event.isObject())
            continue;
        const JSONValue* nanoseconds = event["timeNanoseconds"];
        const JSONValue* point = event["point"];
        const auto t = TakeFraming::seconds(nanoseconds);
        const auto x = numberAt(at(point, "x"));
        const auto y = numberAt(at(point, "y"));
        if (!t || !point || !point->isObject() || !x || !y)
            continue;
        if (!facts.cursor.empty() && *t - facts.cursor.back().seconds < 1.0 / 60) {
            const auto* kind = stringAt(event["kind"]);
            if (!kind || !kind->starts_with("pointer.down"))
                continue;
        }
        facts.cursor.push_back({*t, *x, *y});
    }
}

void readWindows(const ProjectFiles& files, const std::string& folder, TakeFraming& facts) {
    const auto layout = sideFile(files, folder + "windows.json");
    const auto* states = layout ? arrayAt((*layout)["states"]) : nullptr;
    if (!states)
        return;
    for (const auto& state : *states) {
        const auto seconds = state.isObject() ? numberAt(state["seconds"]) : std::nullopt;
        if (!seconds)
            continue;
        TakeFraming::WindowState read;
        read.seconds = *seconds;
        if (const auto* front = stringAt(state["frontApplication"]))
            read.frontApplication = *front;
        if (const auto* windows = arrayAt(state["windows"]))
            for (const auto& window : *windows) {
                const auto frame = window.isObject() ? rectAt(window["frame"]) : std::nullopt;
                if (!frame)
                    continue;
                const auto* application = stringAt(window["application"]);
                read.windows.push_back(
                    {application ? std::optional<std::string>(*application) : std::nullopt, *frame});
            }
        facts.windows.push_back(std::move(read));
    }
    std::stable_sort(facts.windows.begin(), facts.windows.end(),
                     [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
}

void readNotices(const ProjectFiles& files, const std::string& folder, const JSONValue::Array& entries,
                 TakeFraming& facts) {
    const auto document = sideFile(files, folder + "notices.json");
    const auto* notices = document ? arrayAt((*document)["notices"]) : nullptr;
    if (!notices)
        return;
    std::vector<double> pageTimes;
    for (const auto& entry : entries)
        if (const auto* changes = entry.isObject() ? arrayAt(entry["pageChanges"]) : nullptr)
            for (const auto& change : *changes)
                if (const auto seconds = change.isObject() ? numberAt(change["seconds"]) : std::nullopt)
                    pageTimes.push_back(*seconds);
    using Notice = TakeFraming::Notice;
    for (const auto& element : *notices) {
        if (!element.isObject())
            continue;
        const auto appears = numberAt(element["appearsSeconds"]);
        const auto rect = rectAt(element["rect"]);
        if (!appears || !std::isfinite(*appears) || *appears < Notice::startSeconds || !rect)
            continue;
        Notice notice;
        notice.appears = *appears;
        notice.rect = *rect;
        if (const auto gone = numberAt(element["goneSeconds"]); gone && std::isfinite(*gone) && *gone > *appears)
            notice.gone = gone;
        notice.withPage = std::any_of(pageTimes.begin(), pageTimes.end(), [&](double v) {
            return v - 0.05 <= notice.appears && notice.appears - v <= Notice::pageSeconds;
        });
        if (notice.gone)
            for (auto v = pageTimes.rbegin(); v != pageTimes.rend(); ++v)
                if (*v > notice.appears && *v - 0.05 <= *notice.gone && *notice.gone - *v <= Notice::pageSeconds) {
                    notice.gone = *v;
                    notice.goneWithPage = true;
                    break;
                }
        if (const auto* text = stringAt(element["text"]))
            notice.text = *text;
        facts.notices.push_back(std::move(notice));
    }
    std::stable_sort(facts.notices.begin(), facts.notices.end(),
                     [](const Notice& a, const Notice& b) { return a.appears < b.appears; });
}

std::string takeFolder(const Take& take) {
    return TargetPresenceFile::prefix(take);
}

std::optional<std::int64_t> sourceSide(const std::optional<JSONValue>& side) {
    return side ? side->safeIntegerValue() : std::nullopt;
}

// The framing facts already read, by the versions of a take's side files.
BoundedCache<std::optional<TakeFraming>>& takeFramingCache() {
    static auto* shared = new BoundedCache<std::optional<TakeFraming>>(256);
    return *shared;
}

} // namespace

std::optional<TakeFraming> Sidecars::readTakeFraming(const ProjectFiles& files, const Take& take,
                                                     const SourceMedia& source) {
    try {
        const auto width = sourceSide(source.width());
        const auto height = sourceSide(source.height());
        if (!width || !height)
            return std::nullopt;
        const std::string folder = takeFolder(take);
        const auto activity = jsonFile(files, folder + "activity.json");
        if (!activity)
            return std::nullopt;
        const auto* entries = arrayAt(activity->value["entries"]);
        if (!entries)
            return std::nullopt;

        std::vector<TakeFraming::Action> actions;
        std::vector<EntryMechanics::Item> items;
        std::vector<std::pair<std::size_t, Typing>> typings;
        for (const auto& entry : *entries) {
            auto read = readAction(entry);
            if (!read)
                continue;
            if (read->estimateCaret)
                typings.emplace_back(actions.size(), Typing(entry));
            actions.push_back(std::move(read->action));
            items.push_back(std::move(read->item));
        }
        for (const auto index : EntryMechanics::partOfEntry(items)) {
            actions[index].keys.reset();
            actions[index].keyCount = 1;
            actions[index].keyDowns.clear();
        }
        if (const auto presence = TargetPresenceFile::load(files, take, actions); !presence.empty())
            for (auto& action : actions) {
                const auto found = presence.find(action.eventId);
                action.presence = found == presence.end() ? std::nullopt : std::optional(found->second);
            }

        TakeFraming facts(*width, *height, std::nullopt, std::nullopt, std::nullopt, std::move(actions), {});
        readManifest(files, folder, facts);
        readPointerTrack(files, folder, facts);
        readWindows(files, folder, facts);
        readNotices(files, folder, *entries, facts);

        // Estimated in activity order, each against the carets estimated before it.
        for (const auto& [index, typing] : typings) {
            auto& action = facts.actions[index];
            std::optional<std::vector<FrameRect>> worked;
            if (!action.target)
                worked = FramingCompiler::ownChanges(action, facts);
            auto carets = CaretEstimate::path(action, typing, facts.pixelsPerPoint.value_or(2), facts.pageZoom, worked);
            if (!carets.empty()) {
                action.caret = std::move(carets);
                action.caretEstimated = true;
            }
        }
        return facts;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<TakeFraming> Sidecars::loadTakeFraming(const ProjectFiles& files, const Take& take,
                                                     const SourceMedia& source) {
    const std::string folder = takeFolder(take);
    std::string key;
    for (const char* name :
         {"activity.json", "cursor-track.json", "manifest.json", "windows.json", "target-presence.json", "notices.json"}) {
        std::string piece = "-";
        try {
            if (const auto file = files.optionalFile(folder + name))
                piece = file->absolutePath + ":" + std::to_string(file->size) + ":" +
                        std::to_string(file->lastModified);
        } catch (...) {
        }
        key += piece + "|";
    }
    key += folder + "|" + std::to_string(sourceSide(source.width()).value_or(0)) + "x" +
           std::to_string(sourceSide(source.height()).value_or(0));
    if (auto hit = takeFramingCache().find(key))
        return *hit;
    return takeFramingCache().store(key, readTakeFraming(files, take, source));
}

} // namespace DodedaZid
