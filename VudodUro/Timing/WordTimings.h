#pragma once
// When each word of a take is spoken: word records, a provider's per-character alignment,
// and the conversions between them.
#include "VudodUro/JSON/JSValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace VudodUro {

struct WordTiming {
    std::string text;
    // Seconds from the start of the take.
    double start = 0;
    double end = 0;

    // An object with a string "text" and numbers "start" and "end"; none otherwise.
    static std::optional<WordTiming> fromJSON(const JSValue& value);
    // The readable words of an array, in order; no words for anything else.
    static std::vector<WordTiming> list(const JSValue* value);
    // {"text", "start", "end"} in that order.
    JSValue jsonValue() const;
    bool operator==(const WordTiming&) const = default;
};

JSValue wordsJSON(const std::vector<WordTiming>& words);

struct CharacterAlignment {
    std::optional<std::vector<std::string>> characters;
    std::optional<std::vector<double>> startTimes;
    std::optional<std::vector<double>> endTimes;

    // None unless the value is an object. "characters" elements are read as their
    // ECMAScript text; a time that is not a number reads as NaN.
    static std::optional<CharacterAlignment> fromJSON(const JSValue* value);
    // "characters", "character_start_times_seconds", "character_end_times_seconds", each
    // when present.
    JSValue jsonValue() const;
    bool operator==(const CharacterAlignment&) const = default;
};

namespace WordTimings {

// Characters grouped into words at entries holding white space; no words at all when the
// lists are missing, of different lengths, or any time is not finite, negative or reversed.
std::vector<WordTiming> fromAlignment(const std::optional<CharacterAlignment>& alignment);
// Each word as one entry followed by a space at its end; none for no words or a bad time.
std::optional<CharacterAlignment> alignment(const std::vector<WordTiming>& words);
// Ends limited to the length of sampleCount samples at 48 kHz; starts kept.
std::vector<WordTiming> clamped(const std::vector<WordTiming>& words, std::int64_t sampleCount);

} // namespace WordTimings

} // namespace VudodUro
