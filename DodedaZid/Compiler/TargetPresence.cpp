#include "DodedaZid/Compiler/TargetPresence.h"

#include "DodedaZid/Compiler/BoundedCache.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/SceneRules.h"
#include "DodedaZid/Project/Project.h"
#include "DodedaZid/Project/ProjectWriter.h"
#include "PlatformKit/Hashing/SHA256.h"

#include <cmath>

namespace DodedaZid::TargetPresenceFile {

namespace {

// The outcomes already settled, by staleness key, for the life of the process.
BoundedCache<Outcome>& settled() {
    static auto* shared = new BoundedCache<Outcome>(1024);
    return *shared;
}

std::optional<ProjectFiles::FileInfo> lookUp(const ProjectFiles& files, const std::string& path) {
    try {
        return files.optionalFile(path);
    } catch (...) {
        return std::nullopt;
    }
}

std::string stamp(const ProjectFiles& files, const std::string& path) {
    const auto file = lookUp(files, path);
    return file ? std::to_string(file->size) + ":" + std::to_string(file->lastModified) : "-";
}

std::optional<JSONValue> readJSONText(const ProjectFiles& files, const std::string& path) {
    try {
        const auto file = files.optionalFile(path);
        if (!file)
            return std::nullopt;
        return JSONParser::parse(ProjectFiles::text(*file));
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<double> finiteNumber(const JSONValue* value) {
    const auto number = value ? value->numberValue() : std::nullopt;
    return number && std::isfinite(*number) ? number : std::nullopt;
}

const std::string* stringAt(const JSONValue* value) {
    return value ? value->stringValue() : nullptr;
}

// The number elements of an array when there are exactly four.
std::optional<std::array<double, 4>> fourNumbers(const JSONValue* value) {
    const auto* array = value ? value->arrayValue() : nullptr;
    if (!array)
        return std::nullopt;
    std::array<double, 4> out{};
    std::size_t count = 0;
    for (const auto& element : *array)
        if (const auto number = element.numberValue()) {
            if (count == 4)
                return std::nullopt;
            out[count++] = *number;
        }
    return count == 4 ? std::optional(out) : std::nullopt;
}

JSONValue milliseconds(const std::optional<double>& seconds) {
    if (!seconds || !std::isfinite(*seconds))
        return JSONValue();
    return JSONValue(std::round(*seconds * 1000) / 1000);
}

std::string eventIdOf(const std::string& actionId) {
    return "action-" + PlatformKit::sha256Hex(actionId).substr(0, 32);
}

} // namespace

const std::set<std::string, std::less<>>& staysRoles() {
    static const auto roles = [] {
        auto all = textFieldRoles;
        all.insert(toggleRoles.begin(), toggleRoles.end());
        return all;
    }();
    return roles;
}

JSONValue Outcome::json() const {
    switch (kind) {
    case Kind::written:
        return JSONValue::object({{"status", "written"}, {"targets", JSONValue::integer(targets)}});
    case Kind::failed:
        return JSONValue::object({{"status", "failed"}, {"error", message}});
    case Kind::nothing:
        return JSONValue::object({{"status", "none"}});
    case Kind::current:
        return JSONValue::object({{"status", "current"}});
    }
    return JSONValue::object({{"status", "none"}});
}

std::string prefix(const Take& take) {
    const auto slash = take.path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string() : take.path.substr(0, slash) + "/";
}

std::string path(const Take& take) {
    return prefix(take) + std::string(name);
}

std::optional<ProjectFiles::FileInfo> movie(const ProjectFiles& files, const Take& take) {
    const std::string folder = prefix(take);
    for (const auto& candidate : {folder + "tutorial.mov", folder + "tutorial-with-cursor.mov", take.path})
        if (auto file = lookUp(files, candidate))
            return file;
    return std::nullopt;
}

std::vector<Target> targets(const JSONValue& activity, const std::vector<CaptureEvent>& events) {
    std::vector<Candidate> candidates;
    if (const JSONValue* entries = activity["entries"])
        if (const auto* array = entries->arrayValue())
            for (const auto& entry : *array) {
                const auto* actionId = stringAt(entry["actionID"]);
                const JSONValue* start = entry["segmentStartNanoseconds"];
                const JSONValue* end = entry["segmentEndNanoseconds"];
                if (!actionId || !start || !start->safeIntegerValue() || !end || !end->safeIntegerValue())
                    continue;
                Candidate candidate;
                candidate.eventId = eventIdOf(*actionId);
                const auto* tool = stringAt(entry["tool"]);
                candidate.tool = tool ? *tool : "";
                const JSONValue* target = entry["target"];
                if (const JSONValue* rect = target ? (*target)["rect"] : nullptr) {
                    const auto x = (*rect)["x"] ? (*rect)["x"]->numberValue() : std::nullopt;
                    const auto y = (*rect)["y"] ? (*rect)["y"]->numberValue() : std::nullopt;
                    const auto w = (*rect)["width"] ? (*rect)["width"]->numberValue() : std::nullopt;
                    const auto h = (*rect)["height"] ? (*rect)["height"]->numberValue() : std::nullopt;
                    if (x && y && w && h && *w > 0 && *h > 0)
                        candidate.target = FrameRect{*x, *y, *w, *h};
                }
                if (const auto* role = stringAt(target ? (*target)["role"] : nullptr))
                    candidate.role = *role;
                candidates.push_back(std::move(candidate));
            }
    return targets(candidates, events);
}

std::vector<Target> targets(const std::vector<TakeFraming::Action>& actions, const std::vector<CaptureEvent>& events) {
    std::vector<Candidate> candidates;
    candidates.reserve(actions.size());
    for (const auto& action : actions)
        candidates.push_back(Candidate{action.eventId, action.tool, action.target, action.targetRole});
    return targets(candidates, events);
}

std::vector<Target> targets(const std::vector<Candidate>& candidates, const std::vector<CaptureEvent>& events) {
    std::vector<Target> out;
    std::set<std::string, std::less<>> taken;
    for (const auto& candidate : candidates) {
        if (!clickTools.contains(candidate.tool) || !candidate.target ||
            staysRoles().contains(candidate.role.value_or("")))
            continue;
        const auto event = std::find_if(events.begin(), events.end(),
                                        [&](const CaptureEvent& e) { return e.id == candidate.eventId; });
        if (event == events.end() || !std::isfinite(event->seconds))
            continue;
        if (!taken.insert(candidate.eventId).second)
            continue;
        out.push_back(Target{candidate.eventId, *candidate.target, event->seconds});
    }
    return out;
}

std::optional<std::map<std::string, Reading>> readings(const ProjectFiles& files, const Take& take,
                                                       const std::vector<Target>& wanted) {
    const auto document = readJSONText(files, path(take));
    if (!document)
        return std::nullopt;
    const JSONValue* version = (*document)["version"];
    const auto* kind = stringAt((*document)["kind"]);
    if (!version || version->numberValue() != 1.0 || !kind || *kind != "target-presence")
        return std::nullopt;
    const auto measured = movie(files, take);
    if (!measured)
        return std::nullopt;
    const JSONValue* movieObject = (*document)["movie"];
    const auto* movieName = stringAt(movieObject ? (*movieObject)["name"] : nullptr);
    const JSONValue* movieSize = movieObject ? (*movieObject)["size"] : nullptr;
    if (!movieName || *movieName != measured->name() || !movieSize ||
        movieSize->safeIntegerValue() != std::optional<std::int64_t>(measured->size))
        return std::nullopt;
    const JSONValue* list = (*document)["targets"];
    const auto* elements = list ? list->arrayValue() : nullptr;
    if (!elements)
        return std::nullopt;

    std::map<std::string, Reading> found;
    for (const auto& target : wanted) {
        const auto element = std::find_if(elements->begin(), elements->end(), [&](const JSONValue& e) {
            const auto* id = e.isObject() ? stringAt(e["eventId"]) : nullptr;
            return id && *id == target.eventId;
        });
        if (element == elements->end())
            continue;
        const auto rect = fourNumbers((*element)["rect"]);
        const JSONValue* seconds = (*element)["eventSeconds"];
        const auto eventSeconds = seconds ? seconds->numberValue() : std::nullopt;
        const auto* status = stringAt((*element)["status"]);
        const auto near = [](double a, double b) { return std::abs(a - b) < 0.000001; };
        if (!rect || !near((*rect)[0], target.rect.x) || !near((*rect)[1], target.rect.y) ||
            !near((*rect)[2], target.rect.width) || !near((*rect)[3], target.rect.height) || !eventSeconds ||
            !near(*eventSeconds, target.eventSeconds) || !status)
            continue;
        found[target.eventId] =
            Reading{*status, finiteNumber((*element)["appearsSeconds"]), finiteNumber((*element)["goneSeconds"])};
    }
    return found;
}

std::set<std::string> staying(const std::vector<TakeFraming::Action>& actions) {
    std::vector<const TakeFraming::Action*> active;
    for (const auto& action : actions)
        if (!passiveTools.contains(action.tool))
            active.push_back(&action);
    std::set<std::string> out;
    for (std::size_t i = 0; i + 1 < active.size(); ++i) {
        const auto& a = *active[i];
        const auto& b = *active[i + 1];
        if (!clickTools.contains(a.tool) || !a.target || !b.target)
            continue;
        const FrameRect& ra = *a.target;
        const FrameRect& rb = *b.target;
        if (!(ra.width > 0 && ra.height > 0 && rb.width > 0 && rb.height > 0))
            continue;
        const double overlap = ra.overlap(rb);
        const bool overlaps = overlap >= 0.6 * std::max(ra.area(), rb.area());
        bool stays = overlaps;
        if (keyboardTools.contains(b.tool))
            stays = rb.contains(ra.midX(), ra.midY()) || ra.contains(rb.midX(), rb.midY()) || overlaps;
        if (stays)
            out.insert(a.eventId);
    }
    return out;
}

std::map<std::string, TargetPresence> load(const ProjectFiles& files, const Take& take,
                                           const std::vector<TakeFraming::Action>& actions) {
    const auto wanted = targets(actions, take.events);
    if (wanted.empty())
        return {};
    const auto found = readings(files, take, wanted);
    if (!found)
        return {};
    const auto stays = staying(actions);
    std::map<std::string, TargetPresence> out;
    for (const auto& [eventId, reading] : *found) {
        if (reading.status != "judged")
            continue;
        out[eventId] = TargetPresence{reading.appearsSeconds,
                                      stays.contains(eventId) ? std::nullopt : reading.goneSeconds};
    }
    return out;
}

Outcome ensure(const ProjectFiles& files, const Take& take, TakePresenceReader& reader) {
    try {
        const auto measured = movie(files, take);
        if (!measured)
            return Outcome::nothing();
        const std::string folder = prefix(take);
        const std::string key = files.root() + "|" + folder + "|" + take.id + "|" +
                                stamp(files, folder + "activity.json") + "|" + stamp(files, path(take)) + "|" +
                                measured->name() + ":" + std::to_string(measured->size) + ":" +
                                std::to_string(measured->lastModified);
        if (auto known = settled().find(key))
            return *known;
        const auto activity = readJSONText(files, folder + "activity.json");
        if (!activity)
            return settled().store(key, Outcome::nothing());
        const auto wanted = targets(*activity, take.events);
        if (wanted.empty())
            return settled().store(key, Outcome::nothing());
        if (const auto found = readings(files, take, wanted);
            found && std::all_of(wanted.begin(), wanted.end(),
                                 [&](const Target& target) { return found->contains(target.eventId); }))
            return settled().store(key, Outcome::current());

        std::optional<std::vector<Reading>> measuredReadings;
        try {
            measuredReadings = reader.read(measured->absolutePath, wanted);
        } catch (...) {
            measuredReadings.reset();
        }
        if (!measuredReadings || measuredReadings->size() != wanted.size())
            return settled().store(key, Outcome::failed("The take's movie could not be read (" + folder +
                                                         measured->name() + ")."));
        JSONValue::Array list;
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            const auto& target = wanted[i];
            const auto& reading = (*measuredReadings)[i];
            JSONObject element;
            element.set("eventId", JSONValue(target.eventId));
            element.set("rect", JSONValue::array({target.rect.x, target.rect.y, target.rect.width, target.rect.height}));
            element.set("eventSeconds", JSONValue(target.eventSeconds));
            element.set("status", JSONValue(reading.status));
            element.set("appearsSeconds", milliseconds(reading.appearsSeconds));
            element.set("goneSeconds", milliseconds(reading.goneSeconds));
            list.push_back(JSONValue(std::move(element)));
        }
        JSONObject document;
        document.set("version", JSONValue::integer(version));
        document.set("kind", JSONValue("target-presence"));
        document.set("clock", JSONValue("take-events"));
        document.set("movie", JSONValue::object({{"name", measured->name()},
                                                 {"size", JSONValue::integer(measured->size)}}));
        document.set("generator", JSONValue(reader.generator()));
        document.set("targets", JSONValue(std::move(list)));
        try {
            ProjectWriter::writeJSON(files, path(take), JSONValue(std::move(document)), false);
        } catch (const StudioError& error) {
            return settled().store(key, Outcome::failed(path(take) + " could not be written: " + error.message()));
        } catch (const std::exception& error) {
            return settled().store(key, Outcome::failed(path(take) + " could not be written: " + error.what()));
        }
        return Outcome::written(static_cast<std::int64_t>(wanted.size()));
    } catch (...) {
        return Outcome::nothing();
    }
}

namespace {

void ensureWanted(const Project& project, const std::string& sceneId, const std::set<std::string>& wanted,
                  TakePresenceReader& reader) {
    const auto takes = project.takes.find(sceneId);
    if (takes == project.takes.end())
        return;
    for (const auto& take : takes->second)
        if (wanted.contains(take.id) && take.status == "complete")
            ensure(project.files, take, reader);
}

std::vector<Take> takesOf(const Project& project, const std::string& sceneId) {
    const auto found = project.takes.find(sceneId);
    return found == project.takes.end() ? std::vector<Take>{} : found->second;
}

} // namespace

void ensureForScene(const Project& project, const std::string& sceneId, TakePresenceReader& reader) {
    const auto scene = project.scenes.find(sceneId);
    if (scene == project.scenes.end() || scene->second.isTitleScene())
        return;
    std::set<std::string> wanted;
    for (const auto& shot : scene->second.edit.shots)
        if (shot.take)
            wanted.insert(*shot.take);
    if (const auto used = Domain::sceneTake(takesOf(project, sceneId), scene->second))
        wanted.insert(used->id);
    ensureWanted(project, sceneId, wanted, reader);
}

void ensureForAnnotations(const Project& project, TakePresenceReader& reader) {
    for (const auto& sceneId : project.tutorial.sceneOrder) {
        const auto scene = project.scenes.find(sceneId);
        if (scene == project.scenes.end() || !scene->second.enabled || !scene->second.annotations ||
            scene->second.annotations->empty())
            continue;
        const auto used = Domain::sceneTake(takesOf(project, sceneId), scene->second);
        std::set<std::string> wanted;
        for (const auto& annotation : *scene->second.annotations)
            if (const auto* action = annotation.target.asAction()) {
                if (action->take)
                    wanted.insert(*action->take);
                else if (used)
                    wanted.insert(used->id);
            }
        ensureWanted(project, sceneId, wanted, reader);
    }
}

} // namespace DodedaZid::TargetPresenceFile
