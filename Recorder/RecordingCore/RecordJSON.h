#pragma once
// How recorder records travel as JSON. A record is an object whose keys are its field
// names: a required key that is missing or null fails the read, an optional one that is
// missing or null reads as absent, unknown keys are ignored, and a value of the wrong
// type or a number outside its field's width fails the read of the whole document.
// Records are written by the platform encoder's forms of the JSON writer: keys sorted,
// compact or pretty with " : ", "/" written as "\/" unless a file says otherwise.
#include "DodedaZid/JSON/JSONValue.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RecordingCore {

using DodedaZid::JSONObject;
using DodedaZid::JSONValue;

// Integers travel as JSON numbers that keep every digit when they fit a signed 64-bit
// integer (nanosecond clocks and counters pass 2^53); larger unsigned ones keep only the
// nearest double.
inline JSONValue jsonInteger(std::int64_t value) { return JSONValue::integer(value); }
inline JSONValue jsonInteger(std::uint64_t value) { return JSONValue(value); }

// The case of an enumeration whose words stand in case order in the table.
template <class E, std::size_t N>
std::optional<E> caseOfWord(const std::array<std::string_view, N>& words, std::string_view word) {
    for (std::size_t i = 0; i < N; ++i)
        if (words[i] == word)
            return static_cast<E>(i);
    return std::nullopt;
}

// How a date travels: a number of seconds since 2001-01-01T00:00:00Z (the platform's
// date value, in journal lines and recovery tickets), or ISO 8601 text to the whole
// second (inside the take manifest). Dates are held as seconds since that reference.
enum class DateForm { referenceSeconds, iso8601 };
JSONValue jsonDate(double secondsSinceReference, DateForm form);

enum class Slashes { escaped, plain };
// The platform encoder's compact form with sorted keys (journal lines, queue records).
std::string encodeCompact(const JSONValue& value, Slashes slashes = Slashes::escaped);
// The platform encoder's pretty form with sorted keys: two-space indent, " : ", no final
// line feed (the manifest, activity.json, demo-copy.json).
std::string encodePretty(const JSONValue& value, Slashes slashes = Slashes::escaped);
// Parses JSON text; a failure is a RecordingError invalid that starts with the path. Text
// with a number beyond the doubles is refused, as the platform's decoder refuses it.
JSONValue parseRecordText(std::string_view text, const std::string& path);

// Typed access to the members of one record object, with messages that start with the
// member's JSON path. Every failure is a RecordingError invalid; a number beyond the
// doubles (read as an infinity) fails like a value of the wrong type.
class RecordReader {
public:
    RecordReader(const JSONValue& json, std::string path);

    const std::string& path() const { return path_; }
    std::string pathOf(std::string_view key) const { return path_ + "." + std::string(key); }
    const JSONObject& object() const { return *object_; }

    // The member when present and not null.
    const JSONValue* member(std::string_view key) const;
    const JSONValue& required(std::string_view key) const;

    std::string requiredString(std::string_view key) const;
    std::optional<std::string> optionalString(std::string_view key) const;
    bool requiredBool(std::string_view key) const;
    std::optional<bool> optionalBool(std::string_view key) const;
    double requiredNumber(std::string_view key) const;
    std::optional<double> optionalNumber(std::string_view key) const;
    std::int64_t requiredInt64(std::string_view key) const;
    std::optional<std::int64_t> optionalInt64(std::string_view key) const;
    std::optional<std::uint64_t> optionalUInt64(std::string_view key) const;
    std::uint64_t requiredUInt64(std::string_view key) const;
    std::int32_t requiredInt32(std::string_view key) const;
    std::optional<std::int32_t> optionalInt32(std::string_view key) const;
    std::uint32_t requiredUInt32(std::string_view key) const;
    std::optional<std::uint32_t> optionalUInt32(std::string_view key) const;
    // A date in the given form, as seconds since 2001-01-01T00:00:00Z.
    double requiredDate(std::string_view key, DateForm form) const;
    std::optional<double> optionalDate(std::string_view key, DateForm form) const;
    JSONObject requiredObject(std::string_view key) const;
    std::optional<JSONObject> optionalObject(std::string_view key) const;
    const JSONValue::Array& requiredArray(std::string_view key) const;
    const JSONValue::Array* optionalArray(std::string_view key) const;
    std::vector<std::string> requiredStrings(std::string_view key) const;
    std::optional<std::vector<std::string>> optionalStrings(std::string_view key) const;
    // An array of integers from 0 to 255.
    std::optional<std::vector<std::uint8_t>> optionalBytes(std::string_view key) const;

    // A word of an enumeration, read with its parse function.
    template <class E, class Parse>
    E requiredWord(std::string_view key, Parse parse) const {
        return word<E>(key, requiredString(key), parse);
    }
    template <class E, class Parse>
    std::optional<E> optionalWord(std::string_view key, Parse parse) const {
        auto text = optionalString(key);
        if (!text)
            return std::nullopt;
        return word<E>(key, *text, parse);
    }

    // Nested records, read by their own fromJSON(json, path).
    template <class T>
    T requiredRecord(std::string_view key) const {
        return T::fromJSON(required(key), pathOf(key));
    }
    template <class T>
    std::optional<T> optionalRecord(std::string_view key) const {
        const JSONValue* value = member(key);
        if (!value)
            return std::nullopt;
        return T::fromJSON(*value, pathOf(key));
    }
    template <class T>
    std::vector<T> requiredRecords(std::string_view key) const {
        return records<T>(requiredArray(key), pathOf(key));
    }
    template <class T>
    std::optional<std::vector<T>> optionalRecords(std::string_view key) const {
        const JSONValue::Array* array = optionalArray(key);
        if (!array)
            return std::nullopt;
        return records<T>(*array, pathOf(key));
    }
    std::optional<std::vector<JSONObject>> optionalObjects(std::string_view key) const;

private:
    template <class E, class Parse>
    E word(std::string_view key, const std::string& text, Parse parse) const {
        auto value = parse(text);
        if (!value)
            fail(key, "\"" + text + "\" is not one of its words.");
        return *value;
    }
    template <class T>
    static std::vector<T> records(const JSONValue::Array& array, const std::string& path) {
        std::vector<T> result;
        result.reserve(array.size());
        for (std::size_t i = 0; i < array.size(); ++i)
            result.push_back(T::fromJSON(array[i], path + "[" + std::to_string(i) + "]"));
        return result;
    }
    [[noreturn]] void fail(std::string_view key, const std::string& problem) const;

    std::string path_;
    const JSONObject* object_;
};

// Checked readings of a lone value, for list elements and values outside an object.
std::int64_t int64Of(const JSONValue& value, const std::string& path);
const JSONObject& objectOf(const JSONValue& value, const std::string& path);

// A list of bytes as an array of integers.
JSONValue jsonBytes(const std::vector<std::uint8_t>& bytes);

// Writes the members of a record in its field order; optional members only when present.
class RecordWriter {
public:
    RecordWriter& set(const std::string& key, JSONValue value);
    template <class T>
    RecordWriter& setIfPresent(const std::string& key, const std::optional<T>& value) {
        if (value)
            set(key, DodedaZid::makeJSON(*value));
        return *this;
    }
    JSONObject take() { return std::move(object_); }
    operator JSONValue() { return JSONValue(std::move(object_)); }

private:
    JSONObject object_;
};

} // namespace RecordingCore
