#include "Recorder/RecordingCore/CDP/CDPDateField.h"

#include "Recorder/RecordingCore/CDP/CDPLocateFields.h"
#include "Recorder/RecordingCore/RecordJSON.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <array>

namespace RecordingCore {

namespace CDPDateField {

namespace {

constexpr std::array<std::string_view, 3> kindWords = {"date", "time", "datetime-local"};
constexpr std::array<std::string_view, 10> partWords = {"year",   "month",       "week",      "day",    "hour",
                                                         "minute", "second", "millisecond", "dayPeriod", "unknown"};

// Reads the text left to right; every step either consumes what it expects or fails.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    bool atEnd() const { return at_ == text_.size(); }
    // Between least and most ASCII digits, as many as stand there.
    std::optional<std::int64_t> digits(std::size_t least, std::size_t most) {
        std::size_t count = 0;
        std::int64_t value = 0;
        while (count < most && at_ + count < text_.size() && text_[at_ + count] >= '0' && text_[at_ + count] <= '9') {
            value = value * 10 + (text_[at_ + count] - '0');
            ++count;
        }
        if (count < least)
            return std::nullopt;
        at_ += count;
        lastCount_ = count;
        return value;
    }
    bool literal(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // How many digits the last successful digits() read.
    std::size_t lastCount() const { return lastCount_; }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t lastCount_ = 0;
};

bool scanDate(Scanner& scanner, Value& value) {
    value.year = scanner.digits(4, 6);
    if (!value.year || !scanner.literal('-'))
        return false;
    value.month = scanner.digits(2, 2);
    if (!value.month || !scanner.literal('-'))
        return false;
    value.day = scanner.digits(2, 2);
    return value.day.has_value();
}

// hh:mm[:ss[.f{1,3}]]; the fraction is a decimal fraction of a second.
bool scanTime(Scanner& scanner, Value& value) {
    value.hour = scanner.digits(2, 2);
    if (!value.hour || !scanner.literal(':'))
        return false;
    value.minute = scanner.digits(2, 2);
    if (!value.minute)
        return false;
    if (scanner.literal(':')) {
        value.second = scanner.digits(2, 2);
        if (!value.second)
            return false;
        if (scanner.literal('.')) {
            auto millisecond = scanner.digits(1, 3);
            if (!millisecond)
                return false;
            // A decimal fraction: ".5" is 500 ms and ".05" is 50.
            for (std::size_t i = scanner.lastCount(); i < 3; ++i)
                *millisecond *= 10;
            value.millisecond = millisecond;
        }
    }
    return true;
}

bool inRange(const std::optional<std::int64_t>& value, std::int64_t lowest, std::int64_t highest) {
    return !value || (*value >= lowest && *value <= highest);
}

std::optional<Value> tryParse(std::string_view raw, Kind kind) {
    const std::string text = trimmingSpaceSeparators(raw, true);
    Scanner scanner(text);
    Value value;
    bool read = false;
    switch (kind) {
    case Kind::date:
        read = scanDate(scanner, value);
        break;
    case Kind::time:
        read = scanTime(scanner, value);
        break;
    case Kind::datetimeLocal:
        read = scanDate(scanner, value) && (scanner.literal('T') || scanner.literal(' ')) && scanTime(scanner, value);
        break;
    }
    if (!read || !scanner.atEnd())
        return std::nullopt;
    if (!inRange(value.hour, 0, 23) || !inRange(value.minute, 0, 59) || !inRange(value.second, 0, 59) ||
        !inRange(value.month, 1, 12) || !inRange(value.day, 1, 31) || !inRange(value.week, 1, 53))
        return std::nullopt;
    return value;
}

std::string padded(std::int64_t value, std::size_t width) {
    std::string digits = std::to_string(value);
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    return digits;
}

Part byName(const std::string& name) {
    std::string lower;
    for (char c : name)
        lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    const auto has = [&](std::string_view word) { return lower.find(word) != std::string::npos; };
    if (has("millisec"))
        return Part::millisecond;
    if (has("second"))
        return Part::second;
    if (has("minute"))
        return Part::minute;
    if (has("hour"))
        return Part::hour;
    if (has("am/pm") || has("meridiem") || lower == "am" || lower == "pm")
        return Part::dayPeriod;
    if (has("year"))
        return Part::year;
    if (has("month"))
        return Part::month;
    if (has("week"))
        return Part::week;
    if (has("day"))
        return Part::day;
    return Part::unknown;
}

} // namespace

const std::string_view formMessage =
    "Write a date or time field's text as HTML writes its value: 2026-11-16 for a date, 09:30 for a time, "
    "2026-11-16T09:30 for a date and time. The take types it in the order the field shows its parts.";

std::string_view toString(Kind kind) { return kindWords[static_cast<std::size_t>(kind)]; }
std::optional<Kind> parseKind(std::string_view word) { return caseOfWord<Kind>(kindWords, word); }
std::string_view toString(Part part) { return partWords[static_cast<std::size_t>(part)]; }
std::optional<Part> parsePart(std::string_view word) { return caseOfWord<Part>(partWords, word); }

std::optional<std::string> Value::keys(Part part, bool twelveHour) const {
    const auto timeUnit = [&](const std::optional<std::int64_t>& unit, std::size_t width) -> std::optional<std::string> {
        if (unit)
            return padded(*unit, width);
        if (hour)
            return padded(0, width);
        return std::nullopt;
    };
    switch (part) {
    case Part::year:
        if (year)
            return std::to_string(*year);
        return std::nullopt;
    case Part::month:
    case Part::week:
    case Part::day: {
        const auto& unit = part == Part::month ? month : part == Part::week ? week : day;
        if (unit)
            return padded(*unit, 2);
        return std::nullopt;
    }
    case Part::hour:
        if (!hour)
            return std::nullopt;
        if (twelveHour)
            return padded(*hour % 12 == 0 ? 12 : *hour % 12, 2);
        return padded(*hour, 2);
    case Part::minute:
        return timeUnit(minute, 2);
    case Part::second:
        return timeUnit(second, 2);
    case Part::millisecond:
        return timeUnit(millisecond, 3);
    case Part::dayPeriod:
        if (!hour)
            return std::nullopt;
        return std::string(*hour < 12 ? "a" : "p");
    case Part::unknown:
        break;
    }
    return std::nullopt;
}

Value parse(std::string_view text, Kind kind) {
    auto value = tryParse(text, kind);
    if (!value)
        throw RecordingError::invalid(std::string(formMessage));
    return *value;
}

std::vector<Part> classify(const std::vector<RawPart>& parts, Kind kind) {
    std::vector<Part> labels;
    labels.reserve(parts.size());
    for (const auto& part : parts)
        labels.push_back(byName(part.name));
    std::optional<std::size_t> anchor;
    for (std::size_t i = 0; i < labels.size() && !anchor; ++i)
        if (labels[i] == Part::minute)
            anchor = i;
    for (std::size_t i = 0; i < parts.size() && !anchor; ++i)
        if (parts[i].max == 59.0)
            anchor = i;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (labels[i] != Part::unknown)
            continue;
        const double most = parts[i].max.value_or(0);
        if (anchor && i == *anchor)
            labels[i] = Part::minute;
        else if (anchor && i + 1 == *anchor)
            labels[i] = Part::hour;
        else if (most == 59)
            labels[i] = Part::second;
        else if (most == 999)
            labels[i] = Part::millisecond;
        else if (most >= 9999)
            labels[i] = Part::year;
        else if (most == 31)
            labels[i] = Part::day;
        else if (most == 12 && parts[i].min == 1.0)
            labels[i] = kind == Kind::time ? Part::hour : Part::month;
        else if (most <= 2 && anchor && *anchor < i)
            labels[i] = Part::dayPeriod;
    }
    return labels;
}

bool matches(std::string_view text, const Value& value, Kind kind) {
    const auto shown = tryParse(text, kind);
    if (!shown)
        return false;
    return shown->year == value.year && shown->month == value.month && shown->week == value.week &&
           shown->day == value.day && shown->hour == value.hour && shown->minute == value.minute &&
           shown->second.value_or(0) == value.second.value_or(0) &&
           shown->millisecond.value_or(0) == value.millisecond.value_or(0);
}

std::vector<RawPart> rawParts(const CDPJSON& result) {
    std::vector<RawPart> parts;
    const auto* nodes = cdpMember(result, "nodes").arrayValue();
    if (!nodes)
        return parts;
    for (const auto& node : *nodes) {
        if (!node.isObject()) {
            parts.emplace_back();
            continue;
        }
        if (cdpMember(node, "ignored").boolValue() == true)
            continue;
        RawPart part;
        if (const std::string* name = cdpMember(cdpMember(node, "name"), "value").stringValue())
            part.name = *name;
        if (const auto* properties = cdpMember(node, "properties").arrayValue()) {
            for (const auto& property : *properties) {
                const std::string* key = cdpMember(property, "name").stringValue();
                if (!key)
                    continue;
                const CDPJSON& value = cdpMember(cdpMember(property, "value"), "value");
                if (*key == "valuemin")
                    part.min = value.numberValue();
                else if (*key == "valuemax")
                    part.max = value.numberValue();
                else if (*key == "focused")
                    part.focused = value.boolValue().value_or(false);
            }
        }
        parts.push_back(std::move(part));
    }
    return parts;
}

Plan plan(std::string_view text, const std::vector<RawPart>& parts, Kind kind) {
    Plan result;
    result.value = parse(text, kind);
    result.labels = classify(parts, kind);
    bool unknown = result.labels.empty();
    for (const Part label : result.labels)
        unknown = unknown || label == Part::unknown;
    if (unknown)
        throw RecordingError::interrupted("Chrome did not describe the parts of this " + std::string(toString(kind)) +
                                          " field, so the take cannot type into it. Nothing was typed.");
    for (const Part label : result.labels)
        result.twelveHour = result.twelveHour || label == Part::dayPeriod;
    for (const Part label : result.labels) {
        auto keys = result.value.keys(label, result.twelveHour);
        if (!keys)
            throw RecordingError::invalid("This field shows a " + std::string(toString(label)) + " part that \u201C" +
                                          std::string(text) + "\u201D does not give. " + std::string(formMessage));
        result.keys.push_back(std::move(*keys));
    }
    result.start = parts.size() - 1;
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (parts[i].focused) {
            result.start = i;
            break;
        }
    return result;
}

} // namespace CDPDateField

} // namespace RecordingCore
