#pragma once
// Choosing an option of a single-choice select by typing its text: keys typed into a
// focused select choose the first enabled option whose text starts with them, so a text
// chooses an option only when no earlier option starts with it too. The same rule serves
// the browser's own popup list of a select.
#include "Recorder/RecordingCore/CDP/CDPJSON.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RecordingCore {

namespace CDPSelectField {

struct Option {
    std::string text;
    bool disabled = false;

    bool operator==(const Option&) const = default;
};

// A focused select: its selected index (-1 for none) and its options in document order.
struct Reading {
    std::int64_t selected = -1;
    std::vector<Option> options;

    bool operator==(const Reading&) const = default;
};

inline constexpr std::size_t maximumOptions = 500;

// The index of the option that typing the text chooses. Throws RecordingError invalid
// for an empty text or one that starts with white space, for a text that would choose
// an earlier option than the one it names, and for a text no enabled option starts with.
std::int64_t choice(std::string_view text, const std::vector<Option>& options);

// {"selected": number, "options": [{"text", "disabled"}]}; none for any other shape.
std::optional<Reading> parse(const CDPJSON& value);
// The select script's answer: as parse, but an option that is not an object reads as an
// empty, enabled option.
std::optional<Reading> answer(const CDPJSON& value);

// Lower-cased, white space runs made one space, ends trimmed.
std::string normalized(std::string_view text);

} // namespace CDPSelectField

} // namespace RecordingCore
