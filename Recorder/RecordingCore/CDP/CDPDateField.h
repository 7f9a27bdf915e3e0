#pragma once
// HTML date, time and date-and-time inputs, which take keys one segment at a time in
// the order the browser shows them: the text of such a field as HTML writes its value,
// the segments the browser's accessibility tree describes and what each of them is, the
// keys that fill each segment, and whether the field's value after typing is the text.
#include "Recorder/RecordingCore/CDP/CDPJSON.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RecordingCore {

namespace CDPDateField {

enum class Kind { date, time, datetimeLocal };
std::string_view toString(Kind);
// The input type in lower case: "date", "time" or "datetime-local".
std::optional<Kind> parseKind(std::string_view);

enum class Part { year, month, week, day, hour, minute, second, millisecond, dayPeriod, unknown };
std::string_view toString(Part);
std::optional<Part> parsePart(std::string_view);

// One segment as the accessibility tree describes it.
struct RawPart {
    std::string name;
    std::optional<double> min;
    std::optional<double> max;
    bool focused = false;

    bool operator==(const RawPart&) const = default;
};

// A parsed field text; a field is absent when the text does not give it.
struct Value {
    std::optional<std::int64_t> year;
    std::optional<std::int64_t> month;
    std::optional<std::int64_t> week;
    std::optional<std::int64_t> day;
    std::optional<std::int64_t> hour;
    std::optional<std::int64_t> minute;
    std::optional<std::int64_t> second;
    std::optional<std::int64_t> millisecond;

    // The characters typed into a segment of that part; none when the value does not
    // give it.
    std::optional<std::string> keys(Part part, bool twelveHour) const;

    bool operator==(const Value&) const = default;
};

// How the take types a text into one field: a label and its keys per segment, in the
// field's order, and the segment the field's focus stands on.
struct Plan {
    Value value;
    std::vector<Part> labels;
    std::vector<std::string> keys;
    bool twelveHour = false;
    std::size_t start = 0;

    bool operator==(const Plan&) const = default;
};

extern const std::string_view formMessage;

// The text without horizontal white space at its ends, as HTML writes the kind's value.
// Throws RecordingError invalid with formMessage.
Value parse(std::string_view text, Kind kind);
// One part per segment, by name first, then by the segments' bounds around the minutes.
std::vector<Part> classify(const std::vector<RawPart>& parts, Kind kind);
// Whether a field's text gives the value: seconds and milliseconds absent count as 0.
bool matches(std::string_view text, const Value& value, Kind kind);
// The segments of an "Accessibility.queryAXTree" result, in order; ignored nodes dropped.
std::vector<RawPart> rawParts(const CDPJSON& result);
// Parses the text, labels the segments and gives each its keys; throws the refusals that
// come before any key is sent.
Plan plan(std::string_view text, const std::vector<RawPart>& parts, Kind kind);

} // namespace CDPDateField

} // namespace RecordingCore
