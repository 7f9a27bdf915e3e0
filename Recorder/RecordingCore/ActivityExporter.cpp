#include "Recorder/RecordingCore/ActivityExporter.h"

#include "PlatformKit/Files/FileDescriptor.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/SystemError.h"
#include "Recorder/RecordingCore/RecorderText.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <unistd.h>
#include <unordered_map>

namespace RecordingCore::ActivityExporter {

namespace {

constexpr std::size_t journalReadSize = 65'536;

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool isInputKind(std::string_view kind) {
    return startsWith(kind, "pointer.") || startsWith(kind, "key.") || kind == "text.inserted" ||
           kind == "cursor.menu" || kind == "accessibility.menu-press";
}

bool isAppEventKind(std::string_view kind) { return startsWith(kind, "app.") && kind.size() > 4; }


struct MappedEvent {
    const JournalEvent* event;
    std::int64_t time;
};

void sortByTime(std::vector<MappedEvent>& events) {
    std::stable_sort(events.begin(), events.end(), [](const MappedEvent& a, const MappedEvent& b) { return a.time < b.time; });
}

std::vector<MappedEvent> mappedOfKind(const std::vector<MappedEvent>& mapped, bool (*wanted)(std::string_view)) {
    std::vector<MappedEvent> result;
    for (const auto& item : mapped)
        if (wanted(item.event->kind))
            result.push_back(item);
    sortByTime(result);
    return result;
}

std::optional<ActivityEntry> entryFor(const RecordedAction& action, const std::vector<const JournalEvent*>& events,
                                      const CursorExportMap& map) {
    if (!action.scene() || map.spans().empty())
        return std::nullopt;
    const std::int64_t scene = *action.scene();
    const CursorExportSpan* span = map.span(scene);
    if (!span)
        return std::nullopt;

    ActivityEntry entry;
    entry.segmentStartNanoseconds = span->exportStart;
    entry.segmentEndNanoseconds = span->exportStart + span->duration;
    entry.segmentStartSeconds = static_cast<double>(entry.segmentStartNanoseconds) / 1e9;
    entry.segmentEndSeconds = static_cast<double>(entry.segmentEndNanoseconds) / 1e9;

    // Only events of the action's own scene with a time that survived the cut count.
    std::vector<MappedEvent> mapped;
    for (const JournalEvent* event : events) {
        if (event->scene != scene || !event->videoNanoseconds)
            continue;
        if (const auto time = map.map(scene, *event->videoNanoseconds))
            mapped.push_back({event, *time});
    }

    std::vector<ActivityMoment> moments;
    for (const auto& item : mapped)
        if (isInputKind(item.event->kind))
            moments.emplace_back(item.event->kind, item.time);
    std::stable_sort(moments.begin(), moments.end(),
                     [](const ActivityMoment& a, const ActivityMoment& b) { return a.timeNanoseconds < b.timeNanoseconds; });
    if (!moments.empty()) {
        entry.inputStartNanoseconds = moments.front().timeNanoseconds;
        entry.inputEndNanoseconds = moments.back().timeNanoseconds;
    }
    for (auto& moment : moments)
        if (moment.kind.find("move") == std::string::npos && moment.kind.find("drag") == std::string::npos)
            entry.inputMoments.push_back(std::move(moment));

    const MappedEvent* settled = nullptr;
    for (const auto& item : mapped)
        if (item.event->kind == "ui.settled" && (!settled || item.time > settled->time))
            settled = &item;
    if (settled) {
        entry.settledNanoseconds = settled->time;
        entry.settledSeconds = static_cast<double>(settled->time) / 1e9;
        const JSONValue detail = detailObject(settled->event->details);
        const JSONValue* timedOut = detail["timedOut"];
        entry.settleTimedOut = timedOut && timedOut->boolValue() ? *timedOut->boolValue() : false;
    }

    std::vector<ActivityAppEvent> appEvents;
    for (const auto& item : mappedOfKind(mapped, isAppEventKind)) {
        if (appEvents.size() == maximumAppEventsPerEntry)
            break;
        appEvents.emplace_back(item.event->kind.substr(4), detailObject(item.event->details), item.time, item.event->app);
    }
    if (!appEvents.empty())
        entry.appEvents = std::move(appEvents);

    std::vector<ActivityCaretSample> caret;
    for (const auto& item : mappedOfKind(mapped, [](std::string_view kind) { return kind == CaretTrack::journalKind; }))
        if (const auto rect = CaretTrack::rect(item.event->details))
            caret.emplace_back(item.time, *rect);
    if (!caret.empty())
        entry.caret = CaretTrack::thinned(caret, CaretTrack::maximumSamplesPerEntry);

    std::vector<ActivityPageChange> pageChanges;
    const auto loads = mappedOfKind(mapped, [](std::string_view kind) { return kind == "cdp.page-loaded"; });
    for (std::size_t i = 0; i < loads.size() && i < pageLoadsLookedAt; ++i) {
        const JSONValue detail = detailObject(loads[i].event->details);
        const JSONValue* from = detail["from"];
        const JSONValue* to = detail["to"];
        if (!from || !to || !from->stringValue() || !to->stringValue())
            continue;
        const JSONValue* loaded = detail["loaded"];
        pageChanges.emplace_back(*from->stringValue(), *to->stringValue(),
                                 loaded && loaded->boolValue() ? *loaded->boolValue() : true, loads[i].time);
    }
    if (!pageChanges.empty())
        entry.pageChanges = std::move(pageChanges);

    entry.actionID = action.id();
    entry.tool = action.name();
    entry.scene = scene;
    entry.activity = action.activity;
    entry.observations = action.observations.value_or(std::vector<std::string>{});
    entry.assessment = action.assessment;
    entry.effectivePacing = action.effectivePacing;
    entry.domTarget = action.domTarget;
    entry.target = action.target;
    entry.changed = action.changed;
    entry.changedParts = action.changedParts;
    entry.opened = action.opened;
    entry.targetElement = action.targetElement;
    entry.input = action.input;
    entry.physical = action.physical;
    entry.completion = action.completion;
    return entry;
}

} // namespace

JSONValue detailObject(const std::optional<std::string>& details) {
    if (!details || details->size() > maximumDetailBytes)
        return JSONObject();
    try {
        JSONValue value = parseRecordText(*details, "details");
        if (value.isObject())
            return value;
    } catch (const RecordingError&) {
    }
    return JSONObject();
}

std::vector<JournalEvent> journal(const std::filesystem::path& directory) {
    const auto path = directory / "events.jsonl";
    PlatformKit::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.isOpen())
        throw PlatformKit::SystemError("Could not read " + path.string(), errno);
    std::vector<JournalEvent> events;
    std::string buffer;
    std::size_t start = 0; // the first byte of buffer not yet taken as a line
    std::string piece(journalReadSize, '\0');
    for (;;) {
        const ssize_t count = ::read(file.get(), piece.data(), piece.size());
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw PlatformKit::SystemError("Could not read " + path.string(), errno);
        }
        if (count == 0)
            break;
        buffer.append(piece.data(), static_cast<std::size_t>(count));
        for (std::size_t end = buffer.find('\n', start); end != std::string::npos; end = buffer.find('\n', start)) {
            const std::string_view line(buffer.data() + start, end - start);
            start = end + 1;
            if (line.empty())
                continue;
            const std::string linePath = "events.jsonl line " + std::to_string(events.size() + 1);
            events.push_back(JournalEvent::fromJSON(parseRecordText(line, linePath), linePath));
            if (events.size() > maximumJournalEvents)
                throw RecordingError::invalid("Activity journal exceeds supported event count.");
        }
        buffer.erase(0, start);
        start = 0;
        if (buffer.size() > maximumJournalLineBytes)
            throw RecordingError::invalid("Oversized activity journal line.");
    }
    if (!buffer.empty())
        throw RecordingError::io("Incomplete activity journal; original footage retained.");
    return events;
}

CursorExportMap exportMap(const std::filesystem::path& directory) {
    const std::string text = PlatformKit::readFile(directory / "export-map.json");
    const JSONValue value = parseRecordText(text, "export-map.json");
    const JSONValue::Array* array = value.arrayValue();
    if (!array)
        throw RecordingError::invalid("export-map.json: must be an array of objects whose values are strings.");
    std::vector<CursorExportSpan> spans;
    spans.reserve(array->size());
    for (std::size_t i = 0; i < array->size(); ++i) {
        const std::string path = "export-map.json[" + std::to_string(i) + "]";
        const JSONObject& object = objectOf((*array)[i], path);
        for (const auto& [key, member] : object)
            if (!member.isString())
                throw RecordingError::invalid(path + "." + key + ": must be a string.");
        auto integer = [&](std::string_view key) {
            const JSONValue* member = object.get(key);
            const auto number = member ? decimalInteger(*member->stringValue()) : std::nullopt;
            if (!number)
                throw RecordingError::invalid("Malformed activity export map.");
            return *number;
        };
        spans.push_back({integer("scene"), integer("recordingStartNs"), integer("exportStartNs"), integer("durationNs")});
    }
    return CursorExportMap(std::move(spans));
}

ActivityDocument document(const std::vector<RecordedAction>& actions, const std::vector<JournalEvent>& events,
                          const CursorExportMap& map) {
    std::unordered_map<std::string, std::vector<const JournalEvent*>> byAction;
    for (const auto& event : events)
        if (event.actionID)
            byAction[*event.actionID].push_back(&event);
    static const std::vector<const JournalEvent*> none;

    ActivityDocument document;
    document.durationNanoseconds = map.durationNanoseconds();
    for (const auto& action : actions) {
        const auto group = byAction.find(action.id());
        if (auto entry = entryFor(action, group == byAction.end() ? none : group->second, map))
            document.entries.push_back(std::move(*entry));
    }
    std::stable_sort(document.entries.begin(), document.entries.end(),
                     [](const ActivityEntry& a, const ActivityEntry& b) {
                         return a.segmentStartNanoseconds < b.segmentStartNanoseconds;
                     });
    return document;
}

std::string exportActivity(const std::filesystem::path& directory, const std::vector<RecordedAction>& actions) {
    const auto events = journal(directory);
    const auto map = exportMap(directory);
    const std::string bytes = encodePretty(document(actions, events, map).json());
    // Created 0600 from the start: the file is never readable by others, not even briefly.
    PlatformKit::writeFileAtomically(directory / "activity.json", bytes, 0600);
    return "activity.json";
}

} // namespace RecordingCore::ActivityExporter
