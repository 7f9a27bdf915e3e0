#include "Recorder/RecordingCore/CDP/CDPBridgeDescriptor.h"

#include "Recorder/RecordingCore/CDP/CDPAppEvent.h"
#include "Recorder/RecordingCore/CDP/CDPConfiguration.h"
#include "Recorder/RecordingCore/CDP/CDPLocateFields.h"
#include "Recorder/RecordingCore/CDP/CDPPageElements.h"
#include "Recorder/RecordingCore/RecorderText.h"

#include <algorithm>
#include <set>

namespace RecordingCore {

const std::string CDPBridgeDescriptor::expression = R"JS((function () {
  "use strict";
  var bridge = null, legacy = false;
  try { bridge = window.bramelBridge; } catch (e) { bridge = null; }
  try { legacy = !!(window.fernhale && window.fernhale.tutorial); } catch (e) { legacy = false; }
  if (!bridge || typeof bridge !== "object") return { present: false, legacy: legacy };
  function copy(value, level) {
    if (value === null || typeof value === "number" || typeof value === "boolean") return value;
    if (typeof value === "string") return value.length > 1024 ? value.slice(0, 1024) : value;
    if (typeof value !== "object" || level >= 4) return null;
    if (Array.isArray(value)) {
      var list = [], count = Math.min(value.length, 200);
      for (var i = 0; i < count; i++) {
        var element = null;
        try { element = copy(value[i], level + 1); } catch (e) { element = null; }
        list.push(element);
      }
      return list;
    }
    var out = {}, kept = 0, keys = Object.keys(value);
    for (var k = 0; k < keys.length && kept < 32; k++) {
      var member;
      try { member = value[keys[k]]; } catch (e) { continue; }
      if (typeof member === "function") continue;
      out[keys[k]] = copy(member, level + 1);
      kept++;
    }
    return out;
  }
  function member(name) {
    try { return copy(bridge[name], 1); } catch (e) { return null; }
  }
  var functions = [];
  ["locate", "describeAt", "listTargets", "state", "prepare", "reset"].forEach(function (name) {
    try { if (typeof bridge[name] === "function") functions.push(name); } catch (e) {}
  });
  return {
    present: true, legacy: legacy, protocol: member("protocol"), app: member("app"),
    targetAttribute: member("targetAttribute"), surfaces: member("surfaces"), events: member("events"),
    functions: functions
  };
})())JS";

const std::string CDPBridgeDescriptor::stateExpression = R"JS((function () {
  "use strict";
  var bridge = null, state = null;
  try { bridge = window.bramelBridge; state = bridge && typeof bridge === "object" ? bridge.state : null; } catch (e) { bridge = null; }
  if (!bridge || typeof bridge !== "object" || typeof state !== "function") return { available: false };
  var value = bridge.state();
  if (value && typeof value.then === "function") return { available: true, asynchronous: true };
  return { available: true, state: value === undefined ? null : value };
})())JS";

namespace {

bool validAppID(std::string_view id) {
    const auto allowed = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    };
    if (id.empty() || id.size() > 128 || !allowed(id[0]))
        return false;
    return std::all_of(id.begin() + 1, id.end(), [&](char c) { return allowed(c) || c == '.' || c == '_' || c == '-'; });
}

std::string at(const char* prefix, std::size_t i, const char* suffix) {
    return prefix + std::to_string(i) + suffix;
}

} // namespace

std::optional<std::string> CDPBridgeDescriptor::text(const CDPJSON& value, std::int64_t maximum,
                                                     const std::string& label, std::vector<std::string>& problems) {
    if (value.isNull())
        return std::nullopt;
    const std::string* raw = value.stringValue();
    if (!raw) {
        problems.push_back(label + " must be text");
        return std::nullopt;
    }
    std::string cleaned = trimmingSpaceSeparators(removingControlCharacters(*raw), true);
    if (maximum >= 0 && characterCount(cleaned) > static_cast<std::size_t>(maximum)) {
        problems.push_back(label + " is longer than " + std::to_string(maximum) + " characters");
        cleaned = characterPrefix(cleaned, static_cast<std::size_t>(maximum));
    }
    if (cleaned.empty())
        return std::nullopt;
    return cleaned;
}

CDPBridgeDescriptor CDPBridgeDescriptor::absent(bool legacyFernhale, std::optional<std::string> problem) {
    CDPBridgeDescriptor descriptor;
    descriptor.legacyFernhale = legacyFernhale;
    if (problem)
        descriptor.problems.push_back(std::move(*problem));
    return descriptor;
}

CDPBridgeDescriptor CDPBridgeDescriptor::parse(const CDPJSON& answer) {
    CDPBridgeDescriptor d;
    if (!answer.isObject() || answer.objectValue()->isEmpty())
        return d;
    d.legacyFernhale = cdpMember(answer, "legacy").boolValue() == std::optional<bool>(true);
    if (cdpMember(answer, "present").boolValue() != std::optional<bool>(true))
        return d;
    d.present = true;
    auto& problems = d.problems;

    if (cdpMember(answer, "protocol").numberValue() == std::optional<double>(1.0))
        d.protocolVersion = 1;
    else
        problems.emplace_back("protocol must be 1");

    const CDPJSON& app = cdpMember(answer, "app");
    if (app.isObject()) {
        App identity;
        if (const std::string* id = cdpMember(app, "id").stringValue()) {
            if (validAppID(*id))
                identity.id = *id;
            else
                problems.emplace_back("app.id must match ^[A-Za-z0-9][A-Za-z0-9._-]{0,127}$");
        }
        identity.name = text(cdpMember(app, "name"), 64, "app.name", problems);
        identity.version = text(cdpMember(app, "version"), 32, "app.version", problems);
        d.app = identity;
    } else if (!app.isNull()) {
        problems.emplace_back("app must be an object {id, name, version}");
    }

    const CDPJSON& attribute = cdpMember(answer, "targetAttribute");
    if (const std::string* name = attribute.stringValue(); name && CDPConfiguration::validAttribute(*name))
        d.targetAttribute = *name;
    else if (!attribute.isNull())
        problems.emplace_back("targetAttribute must be an attribute name matching ^[a-z][a-z0-9_.:-]{0,63}$");

    const CDPJSON& functionsValue = cdpMember(answer, "functions");
    bool hasLocate = false;
    if (const auto* names = functionsValue.arrayValue())
        for (const auto& name : *names)
            if (const std::string* text = name.stringValue()) {
                if (*text == "locate")
                    hasLocate = true;
                if (std::find(functionNames.begin(), functionNames.end(), *text) != functionNames.end())
                    d.functions.push_back(*text);
            }

    const CDPJSON& surfaces = cdpMember(answer, "surfaces");
    if (const auto* list = surfaces.arrayValue()) {
        if (list->size() > maximumSurfaces)
            problems.emplace_back("only the first 16 surfaces are used");
        for (std::size_t i = 0; i < std::min(list->size(), maximumSurfaces); ++i) {
            const CDPJSON& element = (*list)[i];
            const std::string* id = cdpMember(element, "id").stringValue();
            if (!element.isObject() || element.objectValue()->isEmpty() || !id || !CDPDOMQuery::validSurface(*id)) {
                problems.push_back(at("surfaces[", i, "].id must match ^[a-z][a-z0-9_-]{0,31}$"));
                continue;
            }
            Surface surface{*id, std::nullopt, std::nullopt};
            const CDPJSON& frame = cdpMember(element, "frame");
            if (!frame.isNull()) {
                const std::string* selector = frame.stringValue();
                if (!selector || selector->empty() || characterCount(*selector) > 512) {
                    problems.push_back(at("surfaces[", i, "].frame must be a CSS selector of the surface's iframes"));
                    continue;
                }
                surface.frame = *selector;
            } else if (!hasLocate) {
                problems.push_back(at("surfaces[", i,
                                      "] has no frame and the bridge has no locate, so nothing can find elements in it"));
            }
            surface.description = text(cdpMember(element, "description"), 200, at("surfaces[", i, "].description"), problems);
            d.surfaces.push_back(std::move(surface));
        }
    } else if (!surfaces.isNull()) {
        problems.emplace_back("surfaces must be a list");
    }

    const CDPJSON& events = cdpMember(answer, "events");
    if (const auto* list = events.arrayValue()) {
        if (list->size() > maximumEvents)
            problems.emplace_back("only the first 128 events are used");
        std::set<std::string> types;
        for (std::size_t i = 0; i < std::min(list->size(), maximumEvents); ++i) {
            const CDPJSON& element = (*list)[i];
            const std::string* type = cdpMember(element, "type").stringValue();
            if (!element.isObject() || element.objectValue()->isEmpty() || !type || !CDPAppEvent::validType(*type)) {
                problems.push_back(at("events[", i, "].type must match ^[a-z][a-z0-9._-]{0,63}$"));
                continue;
            }
            if (!types.insert(*type).second) {
                problems.push_back("events lists " + *type + " twice");
                continue;
            }
            Event event{*type, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
            const CDPJSON& wait = cdpMember(element, "wait");
            if (isWholeNumberWithin(wait, 100, 300000))
                event.wait = static_cast<std::int64_t>(*wait.numberValue());
            else if (!wait.isNull())
                problems.push_back(at("events[", i, "].wait must be 100–300000 milliseconds"));
            const CDPJSON& startedBy = cdpMember(element, "startedBy");
            if (const std::string* starter = startedBy.stringValue(); starter && CDPAppEvent::validType(*starter))
                event.startedBy = *starter;
            else if (!startedBy.isNull())
                problems.push_back(at("events[", i, "].startedBy must be an event type"));
            event.description = text(cdpMember(element, "description"), 200, at("events[", i, "].description"), problems);
            event.marker = cdpMember(element, "marker").boolValue();
            d.events.push_back(std::move(event));
        }
        for (const auto& event : d.events)
            if (event.startedBy && !types.count(*event.startedBy))
                problems.push_back(event.type + ".startedBy names " + *event.startedBy + ", which events does not list");
    } else if (!events.isNull()) {
        problems.emplace_back("events must be a list");
    }

    if (problems.size() > maximumProblems)
        problems.resize(maximumProblems);
    return d;
}

std::vector<std::string> CDPBridgeDescriptor::markerTypes() const {
    std::vector<std::string> types;
    for (const auto& event : events)
        if (event.marker == std::optional<bool>(true))
            types.push_back(event.type);
    return types;
}

namespace {

JSONValue strings(const std::vector<std::string>& list) {
    JSONValue::Array array;
    for (const auto& text : list)
        array.emplace_back(text);
    return JSONValue(std::move(array));
}

std::vector<std::string> stringsOf(const RecordReader& reader, std::string_view key) { return reader.requiredStrings(key); }

} // namespace

CDPBridgeDescriptor CDPBridgeDescriptor::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    CDPBridgeDescriptor d;
    d.present = reader.requiredBool("present");
    d.legacyFernhale = reader.requiredBool("legacyFernhale");
    d.protocolVersion = reader.optionalInt64("protocolVersion");
    if (const JSONValue* app = reader.member("app")) {
        const RecordReader appReader(*app, reader.pathOf("app"));
        d.app = App{appReader.optionalString("id"), appReader.optionalString("name"), appReader.optionalString("version")};
    }
    d.targetAttribute = reader.optionalString("targetAttribute");
    const auto& surfaces = reader.requiredArray("surfaces");
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
        const RecordReader item(surfaces[i], reader.pathOf("surfaces") + "[" + std::to_string(i) + "]");
        d.surfaces.push_back({item.requiredString("id"), item.optionalString("description"), item.optionalString("frame")});
    }
    const auto& events = reader.requiredArray("events");
    for (std::size_t i = 0; i < events.size(); ++i) {
        const RecordReader item(events[i], reader.pathOf("events") + "[" + std::to_string(i) + "]");
        d.events.push_back({item.requiredString("type"), item.optionalString("description"), item.optionalInt64("wait"),
                            item.optionalBool("marker"), item.optionalString("startedBy")});
    }
    d.functions = stringsOf(reader, "functions");
    d.problems = stringsOf(reader, "problems");
    return d;
}

JSONValue CDPBridgeDescriptor::json() const {
    RecordWriter writer;
    writer.set("present", present).set("legacyFernhale", legacyFernhale);
    if (protocolVersion)
        writer.set("protocolVersion", jsonInteger(*protocolVersion));
    if (app)
        writer.set("app", RecordWriter().setIfPresent("id", app->id).setIfPresent("name", app->name).setIfPresent("version", app->version));
    writer.setIfPresent("targetAttribute", targetAttribute);
    JSONValue::Array surfaceList;
    for (const auto& surface : surfaces)
        surfaceList.push_back(RecordWriter().set("id", surface.id).setIfPresent("description", surface.description).setIfPresent("frame", surface.frame));
    JSONValue::Array eventList;
    for (const auto& event : events) {
        RecordWriter item;
        item.set("type", event.type).setIfPresent("description", event.description);
        if (event.wait)
            item.set("wait", jsonInteger(*event.wait));
        eventList.push_back(item.setIfPresent("marker", event.marker).setIfPresent("startedBy", event.startedBy));
    }
    return writer.set("surfaces", JSONValue(std::move(surfaceList)))
        .set("events", JSONValue(std::move(eventList)))
        .set("functions", strings(functions))
        .set("problems", strings(problems));
}

} // namespace RecordingCore
