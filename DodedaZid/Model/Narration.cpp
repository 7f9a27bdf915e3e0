#include "DodedaZid/Model/Narration.h"

#include "DodedaZid/Compiler/MediaMath.h"
#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/StudioError.h"

namespace DodedaZid {

namespace {

// A word and its occurrence as an event anchor or a cue states them: the occurrence made
// whole toward zero (1 when unset), the trimmed word not empty and the occurrence 1 or more.
AnchorWord readWord(const JSONReader& reader, std::string word) {
    const std::string message = reader.path() + ".word: a word of the part's text, and occurrence 1 or more.";
    std::int64_t occurrence = 1;
    if (const auto number = reader.optionalNumber("occurrence"))
        occurrence = MediaMath::truncatedCount(*number, message);
    if (jsTrimmed(word).empty() || occurrence < 1)
        throw StudioError(message);
    return AnchorWord{std::move(word), occurrence};
}

void writeWord(JSONObject& object, const AnchorWord& word) {
    object.set("word", word.text);
    if (word.occurrence != 1)
        object.set("occurrence", JSONValue::integer(word.occurrence));
}

} // namespace

Anchor Anchor::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    const std::string type = reader.string("type");
    if (type == "source")
        return Source{reader.number("seconds")};
    if (type == "output")
        return Output{reader.number("seconds")};
    if (type == "event") {
        std::optional<AnchorWord> word;
        if (auto text = reader.optionalString("word"))
            word = readWord(reader, std::move(*text));
        std::string eventId = reader.string("eventId");
        const double offset = reader.number("offsetSeconds");
        return Event{std::move(eventId), offset, std::move(word)};
    }
    throw StudioError(path + ": does not match an allowed value.");
}

JSONValue Anchor::json() const {
    JSONObject object;
    object.set("type", std::string(type()));
    if (const auto* source = asSource()) {
        object.set("seconds", source->seconds);
    } else if (const auto* output = asOutput()) {
        object.set("seconds", output->seconds);
    } else if (const auto* event = asEvent()) {
        object.set("eventId", event->eventId);
        object.set("offsetSeconds", event->offsetSeconds);
        if (event->word)
            writeWord(object, *event->word);
    }
    return object;
}

std::string_view Anchor::type() const {
    if (asSource())
        return "source";
    if (asOutput())
        return "output";
    return "event";
}

std::optional<AnchorWord> Anchor::word() const {
    if (const auto* event = asEvent())
        return event->word;
    return std::nullopt;
}

NarrationCue NarrationCue::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    NarrationCue cue;
    cue.eventId = reader.string("eventId");
    std::string word = reader.string("word");
    cue.word = readWord(reader, std::move(word));
    cue.offsetSeconds = reader.optionalNumber("offsetSeconds").value_or(0);
    return cue;
}

JSONValue NarrationCue::json() const {
    JSONObject object;
    object.set("eventId", eventId);
    writeWord(object, word);
    if (offsetSeconds != 0)
        object.set("offsetSeconds", offsetSeconds);
    return object;
}

Narration::Narration(std::string id, std::string text, std::optional<Anchor> anchor, bool removed,
                     std::optional<std::string> audioPath)
    : id(std::move(id)), text(std::move(text)), anchor(std::move(anchor)), removed(removed),
      audioPath(std::move(audioPath)) {}

Narration Narration::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    Narration line;
    line.id = reader.string("id");
    line.text = reader.string("text");
    if (const JSONValue* anchor = reader.get("anchor"); anchor && !anchor->isNull())
        line.anchor = Anchor::fromJSON(*anchor, reader.pathOf("anchor"));
    line.removed = reader.boolean("removed");
    line.holdsResult = reader.optionalBoolean("holdsResult").value_or(false);
    if (reader.get("cues"))
        line.cues = reader.array("cues", NarrationCue::fromJSON);
    line.audioPath = reader.optionalString("audioPath");
    line.voiceId = reader.field("voiceId", [](const JSONValue& value, const std::string& valuePath) {
        if (const std::string* text = value.stringValue())
            return *text;
        throw StudioError(valuePath + ": must be string.");
    });
    return line;
}

JSONValue Narration::json() const {
    JSONObject object;
    object.set("id", id);
    object.set("text", text);
    object.set("anchor", anchor);
    object.set("removed", removed);
    if (holdsResult)
        object.set("holdsResult", true);
    if (!cues.empty())
        object.set("cues", cues);
    object.set("audioPath", audioPath);
    object.set("voiceId", voiceId);
    return object;
}

} // namespace DodedaZid
