#include "DodedaZid/Model/Take.h"

#include <cstdio>
#include <ctime>

namespace DodedaZid {

CursorPoint CursorPoint::fromJSON(const JSONValue& json, const std::string& path) {
    JSONReader reader(json, path);
    CursorPoint point;
    point.x = reader.number("x");
    point.y = reader.number("y");
    point.space = reader.string("space");
    return point;
}

JSONValue CursorPoint::json() const {
    JSONObject object;
    object.set("x", x);
    object.set("y", y);
    object.set("space", space);
    return object;
}

CaptureEvent CaptureEvent::fromJSON(const JSONValue& json, const std::string& path) {
    JSONReader reader(json, path);
    CaptureEvent event;
    event.id = reader.string("id");
    event.seconds = reader.number("seconds");
    event.type = reader.string("type");
    event.label = reader.string("label");
    event.holdable = reader.boolean("holdable");
    event.cursor = reader.field("cursor", &CursorPoint::fromJSON);
    return event;
}

JSONValue CaptureEvent::json() const {
    JSONObject object;
    object.set("id", id);
    object.set("seconds", seconds);
    object.set("type", type);
    object.set("label", label);
    object.set("holdable", holdable);
    object.set("cursor", cursor);
    return object;
}

Take::Take(std::string sceneId, std::string id, std::string path, std::string capturedAt)
    : id(std::move(id)), sceneId(std::move(sceneId)), path(std::move(path)), capturedAt(std::move(capturedAt)) {}

Take Take::newTake(std::string sceneId, std::string id, std::string path,
                   std::chrono::system_clock::time_point capturedAt) {
    using namespace std::chrono;
    const auto milliseconds = floor<std::chrono::milliseconds>(capturedAt).time_since_epoch().count();
    const auto wholeSeconds = static_cast<std::time_t>(milliseconds >= 0 ? milliseconds / 1000 : (milliseconds - 999) / 1000);
    const int fraction = static_cast<int>(milliseconds - static_cast<long long>(wholeSeconds) * 1000);
    std::tm parts{};
    ::gmtime_r(&wholeSeconds, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, fraction);
    return Take(std::move(sceneId), std::move(id), std::move(path), text);
}

Take Take::fromJSON(const JSONValue& json, const std::string& path) {
    JSONReader reader(json, path);
    Take take;
    take.version = reader.integer("version");
    take.id = reader.string("id");
    take.sceneId = reader.string("sceneId");
    take.status = reader.string("status");
    take.path = reader.string("path");
    take.inputKey = reader.optionalString("inputKey");
    take.capturedAt = reader.string("capturedAt");
    take.timeline = reader.string("timeline");
    take.actionOnly = reader.boolean("actionOnly");
    take.openingReadySeconds = reader.optionalNumber("openingReadySeconds");
    take.resultReadySeconds = reader.optionalNumber("resultReadySeconds");
    take.startingState = reader.string("startingState");
    take.endingState = reader.string("endingState");
    take.events = reader.array("events", &CaptureEvent::fromJSON);
    take.notes = reader.string("notes");
    return take;
}

JSONValue Take::json() const {
    JSONObject object;
    object.set("version", JSONValue::integer(version));
    object.set("id", id);
    object.set("sceneId", sceneId);
    object.set("status", status);
    object.set("path", path);
    object.set("inputKey", inputKey);
    object.set("capturedAt", capturedAt);
    object.set("timeline", timeline);
    object.set("actionOnly", actionOnly);
    object.set("openingReadySeconds", openingReadySeconds);
    object.set("resultReadySeconds", resultReadySeconds);
    object.set("startingState", startingState);
    object.set("endingState", endingState);
    object.set("events", events);
    object.set("notes", notes);
    return object;
}

} // namespace DodedaZid
