#include "DodedaZid/Compiler/ResolvedFraming.h"

#include "DodedaZid/Compiler/NumberLists.h"
#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/JSON/StudioError.h"

namespace DodedaZid {

namespace {

double r3(double value) {
    return roundedToDecimals(value, 3);
}

double r1(double value) {
    return roundedToDecimals(value, 1);
}

JSONValue spanJSON(const ResolvedFraming::Span& span) {
    return JSONValue::array({r3(span.start), r3(span.end)});
}

template <class T, class Write>
JSONValue arrayOf(const std::vector<T>& elements, Write&& write) {
    JSONValue::Array array;
    array.reserve(elements.size());
    for (const auto& element : elements)
        array.push_back(write(element));
    return array;
}

JSONValue keyJSON(const ResolvedFraming::Key& key) {
    JSONObject object;
    object.set("frame", JSONValue::integer(key.frame));
    object.set("sourceId", key.sourceId);
    object.set("view", key.view.json());
    object.set("move", toString(key.move));
    object.set("frames", JSONValue::integer(key.frames));
    if (key.follow) {
        if (key.following == FramingFollow::cursor)
            object.set("follow", true);
        else
            object.set("follow", toString(key.following));
    }
    if (key.shot)
        object.set("shot", JSONValue::integer(*key.shot));
    return object;
}

JSONValue caretRunJSON(const ResolvedFraming::CaretRun& run) {
    JSONObject object;
    object.set("start", r3(run.start));
    object.set("end", r3(run.end));
    object.set("points", arrayOf(run.points, [](const TakeFraming::Caret& point) {
                   return JSONValue::array({r3(point.seconds), r1(point.x), r1(point.y), r1(point.height)});
               }));
    return object;
}

JSONValue sourceJSON(const ResolvedFraming::Source& source) {
    JSONObject object;
    object.set("sourceId", source.sourceId);
    object.set("width", JSONValue::integer(source.width));
    object.set("height", JSONValue::integer(source.height));
    object.set("pixelsPerPoint", source.pixelsPerPoint);
    object.set("cornerRadius", roundedToHundredths(source.cornerRadius));
    object.set("cursorTrack", source.cursorTrack);
    if (source.pageZoom != 1)
        object.set("pageZoom", source.pageZoom);
    if (source.bottomCornerRadius)
        object.set("bottomCornerRadius", roundedToHundredths(*source.bottomCornerRadius));
    if (!source.ownCorners.empty())
        object.set("ownCorners", source.ownCorners);
    if (!source.caret.empty())
        object.set("caret", arrayOf(source.caret, caretRunJSON));
    if (!source.typing.empty())
        object.set("typing", arrayOf(source.typing, spanJSON));
    if (!source.pointing.empty())
        object.set("pointing", arrayOf(source.pointing, spanJSON));
    return object;
}

JSONValue annotationJSON(const ResolvedFraming::Annotation& annotation) {
    JSONObject object;
    object.set("id", annotation.id);
    object.set("type", annotation.type);
    object.set("sourceId", annotation.sourceId);
    object.set("target", annotation.target.json());
    object.set("start", JSONValue::integer(annotation.start));
    object.set("land", JSONValue::integer(annotation.land));
    object.set("until", JSONValue::integer(annotation.until));
    object.set("end", JSONValue::integer(annotation.end));
    if (!annotation.text.empty())
        object.set("text", annotation.text);
    object.setIfPresent("from", annotation.from);
    object.setIfPresent("label", annotation.label);
    object.setIfPresent("side", annotation.side);
    object.setIfPresent("color", annotation.color);
    object.setIfPresent("fontSize", annotation.fontSize);
    if (annotation.movieSeconds)
        object.set("movieSeconds", r3(*annotation.movieSeconds));
    if (!annotation.controls.empty())
        object.set("controls", arrayOf(annotation.controls, [](const FrameRect& rect) { return rect.json(); }));
    if (annotation.dim)
        object.set("dim", true);
    return object;
}

ResolvedFraming::Key readKey(const JSONValue& json, const std::string& at) {
    const JSONReader reader(json, at);
    ResolvedFraming::Key key;
    const auto move = parseFramingMove(reader.string("move"));
    if (!move)
        throw StudioError(reader.pathOf("move") + ": unknown move.");
    key.move = *move;
    if (const JSONValue* follow = reader.get("follow")) {
        if (const std::string* word = follow->stringValue()) {
            if (const auto following = parseFramingFollow(*word)) {
                key.follow = true;
                key.following = *following;
            }
        } else if (const auto flag = follow->boolValue()) {
            key.follow = *flag;
        }
    }
    key.frame = reader.integer("frame");
    key.sourceId = reader.string("sourceId");
    const JSONValue* view = reader.get("view");
    key.view = FrameRect::fromJSON(view ? *view : JSONValue(nullptr), reader.pathOf("view"));
    key.frames = reader.integer("frames");
    key.shot = reader.optionalInteger("shot");
    return key;
}

// Each element of an array value that read gives a record for; others are skipped.
template <class T, class Read>
std::vector<T> lenientList(const JSONValue* value, Read&& read) {
    std::vector<T> list;
    if (!value || !value->isArray())
        return list;
    for (const auto& element : *value->arrayValue())
        if (auto record = read(element))
            list.push_back(std::move(*record));
    return list;
}

std::optional<ResolvedFraming::Span> readSpan(const JSONValue& element) {
    const auto numbers = exactNumbers<2>(&element);
    if (!numbers)
        return std::nullopt;
    return ResolvedFraming::Span{(*numbers)[0], (*numbers)[1]};
}

std::optional<ResolvedFraming::CaretRun> readCaretRun(const JSONValue& element) {
    const JSONValue* start = element["start"];
    const JSONValue* end = element["end"];
    if (!start || !start->isNumber() || !end || !end->isNumber())
        return std::nullopt;
    ResolvedFraming::CaretRun run{*start->numberValue(), *end->numberValue(), {}};
    run.points = lenientList<TakeFraming::Caret>(element["points"], [](const JSONValue& point) {
        const auto numbers = exactNumbers<4>(&point);
        return numbers ? std::optional(TakeFraming::Caret{(*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]})
                       : std::nullopt;
    });
    if (run.points.empty())
        return std::nullopt;
    return run;
}

ResolvedFraming::Source readSource(const JSONValue& json, const std::string& at) {
    const JSONReader reader(json, at);
    ResolvedFraming::Source source;
    source.sourceId = reader.string("sourceId");
    source.width = reader.integer("width");
    source.height = reader.integer("height");
    source.pixelsPerPoint = reader.number("pixelsPerPoint");
    source.cursorTrack = reader.optionalString("cursorTrack");
    source.cornerRadius = reader.number("cornerRadius");
    source.bottomCornerRadius = reader.optionalNumber("bottomCornerRadius");
    source.pageZoom = reader.optionalNumber("pageZoom").value_or(1);
    source.ownCorners = lenientList<std::string>(reader.get("ownCorners"), [](const JSONValue& element) {
        const std::string* word = element.stringValue();
        return word ? std::optional(*word) : std::nullopt;
    });
    source.caret = lenientList<ResolvedFraming::CaretRun>(reader.get("caret"), readCaretRun);
    source.typing = lenientList<ResolvedFraming::Span>(reader.get("typing"), readSpan);
    source.pointing = lenientList<ResolvedFraming::Span>(reader.get("pointing"), readSpan);
    return source;
}

std::optional<std::vector<double>> numberList(const JSONValue* value) {
    if (!value || !value->isArray())
        return std::nullopt;
    return numberElements(value);
}

ResolvedFraming::Annotation readAnnotation(const JSONValue& json, const std::string& at) {
    const JSONReader reader(json, at);
    ResolvedFraming::Annotation annotation;
    annotation.id = reader.string("id");
    annotation.type = reader.string("type");
    annotation.text = reader.optionalString("text").value_or("");
    annotation.sourceId = reader.string("sourceId");
    const JSONValue* target = reader.get("target");
    annotation.target = FrameRect::fromJSON(target ? *target : JSONValue(nullptr), reader.pathOf("target"));
    annotation.from = numberList(reader.get("from"));
    annotation.label = numberList(reader.get("label"));
    annotation.side = reader.optionalString("side");
    annotation.color = reader.optionalString("color");
    annotation.fontSize = reader.optionalNumber("fontSize");
    annotation.start = reader.integer("start");
    annotation.land = reader.integer("land");
    annotation.until = reader.integer("until");
    annotation.end = reader.integer("end");
    annotation.movieSeconds = reader.optionalNumber("movieSeconds");
    if (const JSONValue* controls = reader.get("controls"); controls && controls->isArray()) {
        const std::string listPath = reader.pathOf("controls");
        const auto& elements = *controls->arrayValue();
        for (std::size_t j = 0; j < elements.size(); ++j)
            annotation.controls.push_back(FrameRect::fromJSON(elements[j], JSONReader::elementPath(listPath, j)));
    }
    annotation.dim = reader.optionalBoolean("dim").value_or(false);
    return annotation;
}

// Each element of an array under key read with its path; a value that is not an array
// gives none.
template <class Read>
auto strictElements(const JSONReader& reader, std::string_view key, Read&& read) {
    using T = std::remove_cvref_t<std::invoke_result_t<Read&, const JSONValue&, const std::string&>>;
    std::vector<T> list;
    const JSONValue* value = reader.get(key);
    if (!value || !value->isArray())
        return list;
    const std::string listPath = reader.pathOf(key);
    const auto& elements = *value->arrayValue();
    list.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i)
        list.push_back(read(elements[i], JSONReader::elementPath(listPath, i)));
    return list;
}

} // namespace

ResolvedFraming ResolvedFraming::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    ResolvedFraming framing;
    framing.sceneId = reader.string("sceneId");
    if (const auto word = reader.optionalString("style"))
        framing.style = parseFramingStyle(*word);
    framing.startFrame = reader.optionalInteger("startFrame").value_or(0);
    framing.frames = reader.optionalInteger("frames").value_or(0);
    framing.source = reader.optionalString("source");
    if (const JSONValue* automatic = reader.get("automatic"); automatic && !automatic->isNull())
        framing.automatic = Framing::fromJSON(*automatic, reader.pathOf("automatic"));
    if (const JSONValue* canvas = reader.get("canvas"); canvas && canvas->isObject())
        framing.canvas = *canvas->objectValue();
    if (const JSONValue* cursor = reader.get("cursor"); cursor && cursor->isObject())
        framing.cursor = *cursor->objectValue();
    const JSONValue* videoValue = reader.get("video");
    const JSONValue video = videoValue ? *videoValue : JSONValue(JSONObject());
    const JSONReader videoReader(video, reader.pathOf("video"));
    framing.video.width = videoReader.integer("width");
    framing.video.height = videoReader.integer("height");
    framing.keys = strictElements(reader, "keys", readKey);
    framing.sources = strictElements(reader, "sources", readSource);
    framing.annotations = strictElements(reader, "annotations", readAnnotation);
    if (const JSONValue* style = reader.get("annotationStyle"); style && style->isObject())
        framing.annotationStyle = *style->objectValue();
    framing.annotationsOff = strictElements(reader, "annotationsOff", readAnnotation);
    return framing;
}

JSONValue ResolvedFraming::json() const {
    JSONObject object;
    object.set("sceneId", sceneId);
    object.set("startFrame", JSONValue::integer(startFrame));
    object.set("frames", JSONValue::integer(frames));
    object.setIfPresent("source", source);
    object.setIfPresent("automatic", automatic);
    if (style)
        object.set("style", toString(*style));
    object.set("canvas", canvas);
    object.set("cursor", cursor);
    object.set("video",
               JSONObject{{"width", JSONValue::integer(video.width)}, {"height", JSONValue::integer(video.height)}});
    object.set("keys", arrayOf(keys, keyJSON));
    object.set("sources", arrayOf(sources, sourceJSON));
    if (!annotations.empty()) {
        object.set("annotations", arrayOf(annotations, annotationJSON));
        object.setIfPresent("annotationStyle", annotationStyle);
    }
    if (!annotationsOff.empty())
        object.set("annotationsOff", arrayOf(annotationsOff, annotationJSON));
    return object;
}

bool ResolvedFraming::operator==(const ResolvedFraming& other) const {
    return sceneId == other.sceneId && canvas == other.canvas && cursor == other.cursor && video == other.video &&
           keys == other.keys && sources == other.sources && startFrame == other.startFrame &&
           frames == other.frames && source == other.source && automatic == other.automatic &&
           shotOrigins == other.shotOrigins && zooms == other.zooms && annotations == other.annotations &&
           annotationStyle == other.annotationStyle && annotationsOff == other.annotationsOff && style == other.style;
}

} // namespace DodedaZid
