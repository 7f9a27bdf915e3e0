#pragma once
// The spoken parts of a scene ("narration" in scene.json): each line's words, where it
// sits in time, whether it is left out, the words that later moments of the take wait
// for, and its audio and voice choice.
#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/JSON/JSONValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace DodedaZid {

// A word of a line and which time the line says it (1 is the first). It is written as the
// keys "word" and "occurrence" of the object that holds it.
struct AnchorWord {
    std::string text;
    std::int64_t occurrence = 1;

    bool operator==(const AnchorWord&) const = default;
};

// Where a narration line sits in time: at seconds of the take, at seconds of the scene's
// video, or at an event of the selected take (placing the line's start, or its word).
class Anchor {
public:
    struct Source {
        double seconds = 0;
        bool operator==(const Source&) const = default;
    };
    struct Output {
        double seconds = 0;
        bool operator==(const Output&) const = default;
    };
    struct Event {
        std::string eventId;
        double offsetSeconds = 0;
        std::optional<AnchorWord> word;
        bool operator==(const Event&) const = default;
    };

    Anchor(Source source) : value_(source) {}
    Anchor(Output output) : value_(output) {}
    Anchor(Event event) : value_(std::move(event)) {}
    static Anchor source(double seconds) { return Source{seconds}; }
    static Anchor output(double seconds) { return Output{seconds}; }
    static Anchor event(std::string eventId, double offsetSeconds, std::optional<AnchorWord> word = {}) {
        return Event{std::move(eventId), offsetSeconds, std::move(word)};
    }

    static Anchor fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    // "source", "output" or "event".
    std::string_view type() const;
    // The word of an event anchor that has one.
    std::optional<AnchorWord> word() const;

    const Source* asSource() const { return std::get_if<Source>(&value_); }
    const Output* asOutput() const { return std::get_if<Output>(&value_); }
    const Event* asEvent() const { return std::get_if<Event>(&value_); }

    bool operator==(const Anchor&) const = default;

private:
    std::variant<Source, Output, Event> value_;
};

// A further word of a line, tied to a moment of the selected take: in a fitted scene the
// picture waits before the event's action until the word has been said.
struct NarrationCue {
    std::string eventId;
    AnchorWord word;
    double offsetSeconds = 0;

    static NarrationCue fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
    bool operator==(const NarrationCue&) const = default;
};

// One spoken part of a scene.
struct Narration {
    std::string id;
    // The one spoken script of the part; it may hold language marks.
    std::string text;
    std::optional<Anchor> anchor;
    // True: the part stays in the document but is left out of the video.
    bool removed = false;
    // True: the part describes its action's result, and the next action waits for it.
    bool holdsResult = false;
    std::vector<NarrationCue> cues;
    std::optional<std::string> audioPath;
    // Missing, null and a value stay apart through reading and writing.
    JSONField<std::string> voiceId = JSONField<std::string>::absent();

    Narration() = default;
    Narration(std::string id, std::string text, std::optional<Anchor> anchor = {}, bool removed = false,
              std::optional<std::string> audioPath = {});

    static Narration fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
    bool operator==(const Narration&) const = default;
};

} // namespace DodedaZid
