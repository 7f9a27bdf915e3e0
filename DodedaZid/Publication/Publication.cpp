#include "DodedaZid/Publication/Publication.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Publication/PublicationFields.h"

#include <algorithm>

namespace DodedaZid {

using namespace PublicationFields;

namespace {

template <class Enum, std::size_t N>
std::string_view wordOf(Enum value, const std::string_view (&words)[N]) {
    return words[static_cast<std::size_t>(value)];
}

template <class Enum, std::size_t N>
std::optional<Enum> enumOf(std::string_view word, const std::string_view (&words)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        if (words[i] == word)
            return static_cast<Enum>(i);
    return std::nullopt;
}

constexpr std::string_view kindWords[] = {"video", "documentation"};
constexpr std::string_view documentKindWords[] = {"guide", "feature", "bug"};
constexpr std::string_view highlightKindWords[] = {"outline", "verticalSpan", "insertion", "drag"};

void addOnce(std::vector<std::string>& names, const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}

} // namespace

std::string_view toString(Publication::Kind kind) { return wordOf(kind, kindWords); }
std::optional<Publication::Kind> parsePublicationKind(std::string_view word) {
    return enumOf<Publication::Kind>(word, kindWords);
}
std::string_view toString(Publication::DocumentKind kind) { return wordOf(kind, documentKindWords); }
std::optional<Publication::DocumentKind> parsePublicationDocumentKind(std::string_view word) {
    return enumOf<Publication::DocumentKind>(word, documentKindWords);
}
std::string_view toString(Publication::HighlightKind kind) { return wordOf(kind, highlightKindWords); }
std::optional<Publication::HighlightKind> parseHighlightKind(std::string_view word) {
    return enumOf<Publication::HighlightKind>(word, highlightKindWords);
}

std::string PublicationJSON::encode(const JSONValue& value) {
    return JSONWriter::encode(value, {.sortedKeys = true, .prettyPrinted = true, .escapeSlashes = false});
}

// --- Small records ---------------------------------------------------------------------

Publication::Fact Publication::Fact::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.string("label"), r.string("value")};
}
JSONValue Publication::Fact::json() const { return JSONObject{{"label", label}, {"value", value}}; }

Publication::Link Publication::Link::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.string("title"), r.string("url")};
}
JSONValue Publication::Link::json() const { return JSONObject{{"title", title}, {"url", url}}; }

Publication::Options Publication::Options::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.optionalBoolean("videoDownload"), r.optionalBoolean("article"), r.optionalBoolean("agents")};
}
JSONValue Publication::Options::json() const {
    JSONObject o;
    o.setIfPresent("videoDownload", videoDownload);
    o.setIfPresent("article", article);
    o.setIfPresent("agents", agents);
    return o;
}
Publication::Options Publication::Options::merging(const Options& other) const {
    return {other.videoDownload ? other.videoDownload : videoDownload, other.article ? other.article : article,
            other.agents ? other.agents : agents};
}

Publication::Article Publication::Article::fromJSON(const JSONValue& json, const std::string& path) {
    return {JSONReader(json, path).string("markdown")};
}
JSONValue Publication::Article::json() const { return JSONObject{{"markdown", markdown}}; }

// --- The manifest ------------------------------------------------------------------------

Publication::Publication(Kind kind, std::string title, MadeWith madeWith, Brand brand)
    : kind(kind), title(std::move(title)), madeWith(std::move(madeWith)), brand(std::move(brand)) {}

Publication Publication::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    Publication p;
    p.formatWord = r.string("format");
    p.schema = r.integer("schemaVersion");
    p.kind = word(r, "kind", parsePublicationKind, "\"video\" or \"documentation\"");
    p.documentKind = optionalWord(r, "documentKind", parsePublicationDocumentKind,
                                  "\"guide\", \"feature\" or \"bug\"");
    p.title = r.string("title");
    p.summary = r.optionalString("summary");
    p.language = r.optionalString("language");
    p.app = r.optionalRecord("app", App::fromJSON);
    p.facts = r.optionalArray("facts", Fact::fromJSON);
    p.checked = r.optionalRecord("checked", Checked::fromJSON);
    p.madeWith = r.record("madeWith", MadeWith::fromJSON);
    p.brand = r.record("brand", Brand::fromJSON);
    p.thumbnail = r.optionalRecord("thumbnail", Image::fromJSON);
    p.guideImage = r.optionalRecord("guideImage", Image::fromJSON);
    p.video = r.optionalRecord("video", Video::fromJSON);
    p.chapters = r.array("chapters", Chapter::fromJSON);
    p.transcript = r.array("transcript", TranscriptLine::fromJSON);
    p.before = r.optionalRecord("before", Before::fromJSON);
    p.steps = r.array("steps", Step::fromJSON);
    p.blocks = r.optionalArray("blocks", DocumentBlock::fromJSON);
    p.questions = r.optionalStrings("questions");
    p.pictures = r.members("pictures", Picture::fromJSON);
    p.recordings = r.optionalMembers("recordings", Recording::fromJSON);
    p.article = r.optionalRecord("article", Article::fromJSON);
    p.automatic = r.optionalStrings("automatic");
    p.notCovered = r.optionalStrings("notCovered");
    p.agentNotes = r.optionalString("agentNotes");
    p.related = r.optionalArray("related", Link::fromJSON);
    p.options = r.optionalRecord("options", Options::fromJSON);
    p.agentSheets = r.optionalArray("agentSheets", AgentSheet::fromJSON);
    return p;
}

JSONValue Publication::json() const {
    JSONObject o;
    o.set("format", formatWord);
    o.set("schemaVersion", JSONValue::integer(schema));
    o.set("kind", toString(kind));
    if (documentKind)
        o.set("documentKind", toString(*documentKind));
    o.set("title", title);
    o.setIfPresent("summary", summary);
    o.setIfPresent("language", language);
    o.setIfPresent("app", app);
    o.setIfPresent("facts", facts);
    o.setIfPresent("checked", checked);
    o.set("madeWith", madeWith);
    o.set("brand", brand);
    o.setIfPresent("thumbnail", thumbnail);
    o.setIfPresent("guideImage", guideImage);
    o.setIfPresent("video", video);
    o.set("chapters", chapters);
    o.set("transcript", transcript);
    o.setIfPresent("before", before);
    o.set("steps", steps);
    o.setIfPresent("blocks", blocks);
    o.setIfPresent("questions", questions);
    o.set("pictures", membersJSON(pictures));
    if (recordings)
        o.set("recordings", membersJSON(*recordings));
    o.setIfPresent("article", article);
    o.setIfPresent("automatic", automatic);
    o.setIfPresent("notCovered", notCovered);
    o.setIfPresent("agentNotes", agentNotes);
    o.setIfPresent("related", related);
    o.setIfPresent("options", options);
    o.setIfPresent("agentSheets", agentSheets);
    return o;
}

std::string Publication::encoded() const { return PublicationJSON::encode(json()); }

Publication Publication::decode(std::string_view bytes) {
    Publication publication = fromJSON(JSONParser::parse(bytes), "$");
    if (publication.formatWord != format)
        throw StudioError("This is not a Wendlorin publication (format " + publication.formatWord + ").");
    if (publication.schema > schemaVersion)
        throw StudioError("This publication uses schema version " + std::to_string(publication.schema) +
                          "; this Wendlorin reads up to " + std::to_string(schemaVersion) + ".");
    return publication;
}

std::vector<std::string> Publication::contentFileNames() const {
    std::vector<std::string> names;
    if (thumbnail)
        addOnce(names, thumbnail->file);
    if (guideImage)
        addOnce(names, guideImage->file);
    if (video) {
        addOnce(names, video->file);
        if (video->poster)
            addOnce(names, *video->poster);
        for (const auto& captions : video->captions)
            addOnce(names, captions.file);
    }
    for (const auto& [key, picture] : pictures) {
        if (picture.annotated)
            addOnce(names, picture.annotated->file);
        addOnce(names, picture.clean.file);
        if (picture.controls)
            addOnce(names, *picture.controls);
        if (picture.agent) {
            if (picture.agent->marked)
                addOnce(names, picture.agent->marked->file);
            if (picture.agent->closeUp)
                addOnce(names, picture.agent->closeUp->file);
        }
    }
    if (recordings)
        for (const auto& [key, recording] : *recordings)
            addOnce(names, recording.file);
    if (agentSheets)
        for (const auto& sheet : *agentSheets)
            addOnce(names, sheet.file);
    return names;
}

std::vector<std::string> Publication::fileNames() const {
    std::vector<std::string> names = brand.fileNames();
    for (const auto& name : contentFileNames())
        addOnce(names, name);
    return names;
}

std::vector<std::string> Publication::brandOnlyFileNames() const {
    const std::vector<std::string> content = contentFileNames();
    std::vector<std::string> names;
    for (auto& name : brand.fileNames())
        if (std::find(content.begin(), content.end(), name) == content.end())
            names.push_back(std::move(name));
    return names;
}

std::vector<std::string> Publication::Brand::fileNames() const {
    std::vector<std::string> names;
    const auto add = [&](const std::optional<std::string>& name) {
        if (name)
            addOnce(names, *name);
    };
    const auto fontFile = [&](const std::optional<Font>& font) {
        return font ? font->file : std::nullopt;
    };
    const auto imageFile = [](const std::optional<Image>& image) {
        return image ? std::optional(image->file) : std::nullopt;
    };
    if (fonts) {
        add(fontFile(fonts->title));
        add(fontFile(fonts->body));
    }
    add(imageFile(logo));
    add(imageFile(logoOnLight));
    add(imageFile(icon));
    add(imageFile(banner));
    return names;
}

} // namespace DodedaZid
