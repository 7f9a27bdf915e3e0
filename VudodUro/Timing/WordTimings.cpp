#include "VudodUro/Timing/WordTimings.h"

#include "DodedaZid/JSON/JSNumbers.h"
#include "VudodUro/JSON/JSText.h"

#include <cmath>
#include <limits>

namespace VudodUro {

std::optional<WordTiming> WordTiming::fromJSON(const JSValue& value) {
    const JSValue* text = value["text"];
    const JSValue* start = value["start"];
    const JSValue* end = value["end"];
    if (!value.isObject() || !text || !text->isString() || !start || !start->isNumber() || !end || !end->isNumber())
        return std::nullopt;
    return WordTiming{*text->stringValue(), *start->numberValue(), *end->numberValue()};
}

std::vector<WordTiming> WordTiming::list(const JSValue* value) {
    std::vector<WordTiming> words;
    if (!value || !value->isArray())
        return words;
    for (const auto& element : *value->arrayValue())
        if (auto word = fromJSON(element))
            words.push_back(std::move(*word));
    return words;
}

JSValue WordTiming::jsonValue() const { return JSValue::object({{"text", text}, {"start", start}, {"end", end}}); }

JSValue wordsJSON(const std::vector<WordTiming>& words) {
    JSValue::Array array;
    array.reserve(words.size());
    for (const auto& word : words)
        array.push_back(word.jsonValue());
    return array;
}

std::optional<CharacterAlignment> CharacterAlignment::fromJSON(const JSValue* value) {
    if (!value || !value->isObject())
        return std::nullopt;
    CharacterAlignment alignment;
    if (const JSValue* characters = (*value)["characters"]; characters && characters->isArray()) {
        alignment.characters.emplace();
        for (const auto& element : *characters->arrayValue())
            alignment.characters->push_back(DodedaZid::jsString(element));
    }
    const auto times = [&](const char* key) -> std::optional<std::vector<double>> {
        const JSValue* member = (*value)[key];
        if (!member || !member->isArray())
            return std::nullopt;
        std::vector<double> out;
        for (const auto& element : *member->arrayValue())
            out.push_back(element.numberValue().value_or(std::numeric_limits<double>::quiet_NaN()));
        return out;
    };
    alignment.startTimes = times("character_start_times_seconds");
    alignment.endTimes = times("character_end_times_seconds");
    return alignment;
}

JSValue CharacterAlignment::jsonValue() const {
    JSObject object;
    const auto numbers = [](const std::vector<double>& values) {
        JSValue::Array array(values.begin(), values.end());
        return JSValue(std::move(array));
    };
    if (characters)
        object.set("characters", JSValue(JSValue::Array(characters->begin(), characters->end())));
    if (startTimes)
        object.set("character_start_times_seconds", numbers(*startTimes));
    if (endTimes)
        object.set("character_end_times_seconds", numbers(*endTimes));
    return object;
}

namespace WordTimings {

std::vector<WordTiming> fromAlignment(const std::optional<CharacterAlignment>& alignment) {
    if (!alignment || !alignment->characters || !alignment->startTimes || !alignment->endTimes)
        return {};
    const auto& characters = *alignment->characters;
    const auto& starts = *alignment->startTimes;
    const auto& ends = *alignment->endTimes;
    if (characters.size() != starts.size() || characters.size() != ends.size())
        return {};
    std::vector<WordTiming> words;
    WordTiming current;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const double start = starts[i], end = ends[i];
        if (!std::isfinite(start) || !std::isfinite(end) || start < 0 || start > end)
            return {};
        if (JSText::containsWhitespace(characters[i])) {
            if (!current.text.empty())
                words.push_back(std::exchange(current, WordTiming{}));
            continue;
        }
        if (current.text.empty())
            current.start = start;
        current.text += characters[i];
        current.end = end;
    }
    if (!current.text.empty())
        words.push_back(std::move(current));
    return words;
}

std::optional<CharacterAlignment> alignment(const std::vector<WordTiming>& words) {
    if (words.empty())
        return std::nullopt;
    CharacterAlignment out{std::vector<std::string>{}, std::vector<double>{}, std::vector<double>{}};
    for (const auto& word : words) {
        if (!std::isfinite(word.start) || !std::isfinite(word.end) || word.start < 0 || word.start > word.end)
            return std::nullopt;
        out.characters->push_back(word.text);
        out.startTimes->push_back(word.start);
        out.endTimes->push_back(word.end);
        out.characters->push_back(" ");
        out.startTimes->push_back(word.end);
        out.endTimes->push_back(word.end);
    }
    return out;
}

std::vector<WordTiming> clamped(const std::vector<WordTiming>& words, std::int64_t sampleCount) {
    const double duration = static_cast<double>(sampleCount) / 48000.0;
    std::vector<WordTiming> out = words;
    for (auto& word : out) {
        // IEEE minimum: NaN stays NaN; of two zeros the negative one.
        if (std::isnan(word.end))
            continue;
        if (word.end == duration)
            word.end = std::signbit(word.end) ? word.end : duration;
        else
            word.end = std::min(word.end, duration);
    }
    return out;
}

} // namespace WordTimings

} // namespace VudodUro
