// The media of a publication (images, video, captions, chapters, transcript) and what a
// reader does and reads (the section before the steps, steps, options, blocks).
#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/Publication/Publication.h"

namespace DodedaZid {

Publication::Image Publication::Image::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.string("file"), r.optionalNumber("width"), r.optionalNumber("height"), r.optionalBoolean("titled")};
}
JSONValue Publication::Image::json() const {
    JSONObject o;
    o.set("file", file);
    o.setIfPresent("width", width);
    o.setIfPresent("height", height);
    o.setIfPresent("titled", titled);
    return o;
}

Publication::Video::Captions Publication::Video::Captions::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.string("language"), r.string("label"), r.string("file")};
}
JSONValue Publication::Video::Captions::json() const {
    return JSONObject{{"language", language}, {"label", label}, {"file", file}};
}

Publication::Video Publication::Video::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    Video video;
    video.file = r.string("file");
    video.width = r.number("width");
    video.height = r.number("height");
    video.duration = r.number("duration");
    video.poster = r.optionalString("poster");
    video.captions = r.array("captions", Captions::fromJSON);
    video.madeWithMark = r.optionalBoolean("madeWithMark");
    return video;
}
JSONValue Publication::Video::json() const {
    JSONObject o;
    o.set("file", file);
    o.set("width", width);
    o.set("height", height);
    o.set("duration", duration);
    o.setIfPresent("poster", poster);
    o.set("captions", captions);
    o.setIfPresent("madeWithMark", madeWithMark);
    return o;
}

Publication::Chapter Publication::Chapter::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.string("id"), r.string("title"), r.optionalString("intro"), r.number("start")};
}
JSONValue Publication::Chapter::json() const {
    JSONObject o;
    o.set("id", id);
    o.set("title", title);
    o.setIfPresent("intro", intro);
    o.set("start", start);
    return o;
}

Publication::TranscriptLine Publication::TranscriptLine::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.number("start"), r.number("end"), r.string("text"), r.optionalString("chapter")};
}
JSONValue Publication::TranscriptLine::json() const {
    JSONObject o;
    o.set("start", start);
    o.set("end", end);
    o.set("text", text);
    o.setIfPresent("chapter", chapter);
    return o;
}

Publication::StartLink Publication::StartLink::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.string("label"), r.string("url")};
}
JSONValue Publication::StartLink::json() const { return JSONObject{{"label", label}, {"url", url}}; }

Publication::Before Publication::Before::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.optionalString("text"), r.optionalStrings("prerequisites"), r.optionalRecord("start", StartLink::fromJSON)};
}
JSONValue Publication::Before::json() const {
    JSONObject o;
    o.setIfPresent("text", text);
    o.setIfPresent("prerequisites", prerequisites);
    o.setIfPresent("start", start);
    return o;
}

Publication::StepOption Publication::StepOption::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.string("label"),           r.string("text"),
            r.optionalString("expect"),  r.optionalString("note"),
            r.optionalString("picture"), r.optionalStrings("pictures")};
}
JSONValue Publication::StepOption::json() const {
    JSONObject o;
    o.set("label", label);
    o.set("text", text);
    o.setIfPresent("expect", expect);
    o.setIfPresent("note", note);
    o.setIfPresent("picture", picture);
    o.setIfPresent("pictures", pictures);
    return o;
}

Publication::Step Publication::Step::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    Step step;
    step.id = r.string("id");
    step.chapter = r.optionalString("chapter");
    step.title = r.string("title");
    step.text = r.optionalString("text");
    step.expect = r.optionalString("expect");
    step.note = r.optionalString("note");
    step.action = r.optionalRecord("action", Action::fromJSON);
    step.target = r.optionalRecord("target", Target::fromJSON);
    step.video = r.optionalRecord("video", TimeRange::fromJSON);
    step.picture = r.optionalString("picture");
    step.result = r.optionalString("result");
    step.pictures = r.optionalStrings("pictures");
    step.options = r.optionalArray("options", StepOption::fromJSON);
    step.show = r.optionalString("show");
    step.beats = r.optionalArray("beats", Beat::fromJSON);
    return step;
}
JSONValue Publication::Step::json() const {
    JSONObject o;
    o.set("id", id);
    o.setIfPresent("chapter", chapter);
    o.set("title", title);
    o.setIfPresent("text", text);
    o.setIfPresent("expect", expect);
    o.setIfPresent("note", note);
    o.setIfPresent("action", action);
    o.setIfPresent("target", target);
    o.setIfPresent("video", video);
    o.setIfPresent("picture", picture);
    o.setIfPresent("result", result);
    o.setIfPresent("pictures", pictures);
    o.setIfPresent("options", options);
    o.setIfPresent("show", show);
    o.setIfPresent("beats", beats);
    return o;
}

Publication::Arrangement Publication::Arrangement::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.string("label"), r.array("rows", JSONReader::stringsAt), r.optionalString("moving")};
}
JSONValue Publication::Arrangement::json() const {
    JSONObject o;
    o.set("label", label);
    o.set("rows", rows);
    o.setIfPresent("moving", moving);
    return o;
}

Publication::DocumentBlock Publication::DocumentBlock::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    DocumentBlock block;
    block.group = r.optionalString("group");
    block.heading = r.optionalString("heading");
    block.text = r.string("text");
    block.expect = r.optionalString("expect");
    block.note = r.optionalString("note");
    block.check = r.optionalString("check");
    block.picture = r.optionalString("picture");
    block.pictures = r.optionalStrings("pictures");
    block.arrangements = r.optionalArray("arrangements", Arrangement::fromJSON);
    return block;
}
JSONValue Publication::DocumentBlock::json() const {
    JSONObject o;
    o.setIfPresent("group", group);
    o.setIfPresent("heading", heading);
    o.set("text", text);
    o.setIfPresent("expect", expect);
    o.setIfPresent("note", note);
    o.setIfPresent("check", check);
    o.setIfPresent("picture", picture);
    o.setIfPresent("pictures", pictures);
    o.setIfPresent("arrangements", arrangements);
    return o;
}

} // namespace DodedaZid
