#include "DodedaZid/Publication/PublicationDocument.h"

#include "DodedaZid/Documents/ProjectDisk.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Project/ProjectFiles.h"
#include "DodedaZid/Project/ProjectWriter.h"
#include "PlatformKit/System/ISO8601.h"

#include <cerrno>
#include <sys/stat.h>

namespace DodedaZid {

using Document = PublicationDocument;

Document::Part Document::Part::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.string("id"), r.string("title"), r.optionalString("intro")};
}
JSONValue Document::Part::json() const {
    JSONObject o;
    o.set("id", id);
    o.set("title", title);
    o.setIfPresent("intro", intro);
    return o;
}

Document::PictureChoice Document::PictureChoice::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    PictureChoice choice;
    choice.hidden = r.optionalBoolean("hidden");
    choice.image = r.optionalString("image");
    choice.crop = r.optionalRecord("crop", Publication::Rect::fromJSON);
    choice.annotations = r.optionalRecord("annotations", RawJSON::fromJSON);
    choice.alt = r.optionalString("alt");
    choice.caption = r.optionalString("caption");
    choice.result = r.optionalBoolean("result");
    choice.show = r.optionalString("show");
    return choice;
}
JSONValue Document::PictureChoice::json() const {
    JSONObject o;
    o.setIfPresent("hidden", hidden);
    o.setIfPresent("image", image);
    o.setIfPresent("crop", crop);
    o.setIfPresent("annotations", annotations);
    o.setIfPresent("alt", alt);
    o.setIfPresent("caption", caption);
    o.setIfPresent("result", result);
    o.setIfPresent("show", show);
    return o;
}

Document::BeatText Document::BeatText::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    BeatText beat;
    beat.source = r.optionalString("source");
    beat.kind = r.optionalString("kind");
    beat.text = r.string("text");
    beat.input = r.optionalRecord("input", Publication::Beat::Input::fromJSON);
    beat.wait = r.optionalBoolean("wait");
    beat.picture = r.optionalString("picture");
    beat.targetBounds = r.optionalRecord("targetBounds", Publication::Rect::fromJSON);
    return beat;
}
JSONValue Document::BeatText::json() const {
    JSONObject o;
    o.setIfPresent("source", source);
    o.setIfPresent("kind", kind);
    o.set("text", text);
    o.setIfPresent("input", input);
    o.setIfPresent("wait", wait);
    o.setIfPresent("picture", picture);
    o.setIfPresent("targetBounds", targetBounds);
    return o;
}

Document::StepText Document::StepText::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    StepText step;
    step.id = r.string("id");
    step.source = r.optionalString("source");
    step.chapter = r.optionalString("chapter");
    step.title = r.string("title");
    step.text = r.optionalString("text");
    step.expect = r.optionalString("expect");
    step.note = r.optionalString("note");
    step.label = r.optionalString("label");
    step.picture = r.optionalRecord("picture", PictureChoice::fromJSON);
    step.beats = r.optionalArray("beats", BeatText::fromJSON);
    return step;
}
JSONValue Document::StepText::json() const {
    JSONObject o;
    o.set("id", id);
    o.setIfPresent("source", source);
    o.setIfPresent("chapter", chapter);
    o.set("title", title);
    o.setIfPresent("text", text);
    o.setIfPresent("expect", expect);
    o.setIfPresent("note", note);
    o.setIfPresent("label", label);
    o.setIfPresent("picture", picture);
    o.setIfPresent("beats", beats);
    return o;
}

Document::Online Document::Online::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    Online online;
    online.publicationId = r.string("publicationId");
    online.linkId = r.string("linkId");
    online.url = r.string("url");
    online.status = r.string("status");
    online.version = r.optionalInteger("version");
    online.publishedAt = r.optionalString("publishedAt");
    online.package = r.optionalString("package");
    online.packageKey = r.optionalString("packageKey");
    online.server = r.optionalString("server");
    online.visibility = r.optionalString("visibility");
    return online;
}
JSONValue Document::Online::json() const {
    JSONObject o;
    o.set("publicationId", publicationId);
    o.set("linkId", linkId);
    o.set("url", url);
    o.set("status", status);
    if (version)
        o.set("version", JSONValue::integer(*version));
    o.setIfPresent("publishedAt", publishedAt);
    o.setIfPresent("package", package);
    o.setIfPresent("packageKey", packageKey);
    o.setIfPresent("server", server);
    o.setIfPresent("visibility", visibility);
    return o;
}

Document Document::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    Document d;
    d.version = r.integer("version");
    d.revision = r.optionalInteger("revision");
    d.title = r.optionalString("title");
    d.summary = r.optionalString("summary");
    d.language = r.optionalString("language");
    d.app = r.optionalRecord("app", Publication::App::fromJSON);
    d.before = r.optionalString("before");
    d.prerequisites = r.optionalStrings("prerequisites");
    d.start = r.optionalRecord("start", Publication::StartLink::fromJSON);
    d.parts = r.optionalArray("parts", Part::fromJSON);
    d.steps = r.optionalArray("steps", StepText::fromJSON);
    d.automatic = r.optionalStrings("automatic");
    d.notCovered = r.optionalStrings("notCovered");
    d.agentNotes = r.optionalString("agentNotes");
    d.related = r.optionalArray("related", Publication::Link::fromJSON);
    d.options = r.optionalRecord("options", Publication::Options::fromJSON);
    d.exampleContent = r.optionalBoolean("exampleContent");
    d.online = r.optionalRecord("online", Online::fromJSON);
    d.updatedAt = r.optionalString("updatedAt");
    return d;
}

JSONValue Document::json() const {
    JSONObject o;
    o.set("version", JSONValue::integer(version));
    if (revision)
        o.set("revision", JSONValue::integer(*revision));
    o.setIfPresent("title", title);
    o.setIfPresent("summary", summary);
    o.setIfPresent("language", language);
    o.setIfPresent("app", app);
    o.setIfPresent("before", before);
    o.setIfPresent("prerequisites", prerequisites);
    o.setIfPresent("start", start);
    o.setIfPresent("parts", parts);
    o.setIfPresent("steps", steps);
    o.setIfPresent("automatic", automatic);
    o.setIfPresent("notCovered", notCovered);
    o.setIfPresent("agentNotes", agentNotes);
    o.setIfPresent("related", related);
    o.setIfPresent("options", options);
    o.setIfPresent("exampleContent", exampleContent);
    o.setIfPresent("online", online);
    o.setIfPresent("updatedAt", updatedAt);
    return o;
}

std::string Document::encoded() const { return PublicationJSON::encode(json()); }

std::optional<Document> Document::load(const std::string& project) {
    // No entry at all (the folder included) means no document; everything else must read.
    struct stat info {};
    if (::lstat((project + "/" + std::string(path)).c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR))
        return std::nullopt;
    try {
        const ProjectFiles files(project);
        const auto file = files.optionalFile(path);
        if (!file)
            return std::nullopt;
        return fromJSON(JSONParser::parse(ProjectFiles::text(*file)), "$");
    } catch (const std::exception& error) {
        throw StudioError(std::string(path) + " could not be read: " + error.what());
    }
}

Document Document::save(const std::string& project, std::optional<std::int64_t> expectedRevision) const {
    // One save at a time, from reading the current revision to the rename, in whichever
    // process it runs; a lock of its own, so a caller holding the project lock can save.
    const ProjectDisk::Lock held = ProjectDisk::lock(
        project, ProjectDisk::lockTimeoutSeconds,
        {lockPath, "the publication",
         "Another save of publication/publication.json holds its lock (.production/publication.lock); retry when "
         "it is finished."});

    const auto current = load(project);
    const std::int64_t currentRevision = current && current->revision ? *current->revision : 0;
    if (expectedRevision && *expectedRevision != currentRevision)
        throw StudioError(std::string(path) + " changed since revision " + std::to_string(*expectedRevision) +
                          " (it is at revision " + std::to_string(currentRevision) +
                          " now). Read it again and redo the change.");
    if (currentRevision > lastRevision)
        throw StudioError(std::string(path) + " is at revision " + std::to_string(currentRevision) +
                          ", the last one it can hold; no further revision can be saved.");

    Document written = *this;
    written.revision = currentRevision + 1;
    written.updatedAt = PlatformKit::iso8601Text(std::chrono::system_clock::now());
    const std::string bytes = written.encoded();
    ProjectWriter::write(ProjectFiles(project), path, bytes, false);
    return written;
}

} // namespace DodedaZid
