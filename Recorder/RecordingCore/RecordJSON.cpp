#include "Recorder/RecordingCore/RecordJSON.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/JSON/StudioError.h"
#include "PlatformKit/System/ISO8601.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace RecordingCore {

namespace {

// 2001-01-01T00:00:00Z, the platform's reference date, in seconds since 1970.
constexpr double referenceDateOffset = 978307200.0;

std::string encode(const JSONValue& value, bool pretty, Slashes slashes) {
    DodedaZid::JSONWriter::EncoderOptions options;
    options.prettyPrinted = pretty;
    options.escapeSlashes = slashes == Slashes::escaped;
    try {
        return DodedaZid::JSONWriter::encode(value, options);
    } catch (const DodedaZid::StudioError& error) {
        throw RecordingError::invalid(error.message());
    }
}

} // namespace

JSONValue jsonDate(double secondsSinceReference, DateForm form) {
    if (form == DateForm::referenceSeconds)
        return secondsSinceReference;
    const double unixSeconds = std::floor(secondsSinceReference + referenceDateOffset);
    const auto time = std::chrono::system_clock::time_point(
        std::chrono::seconds(static_cast<std::int64_t>(std::isfinite(unixSeconds) ? unixSeconds : 0)));
    return PlatformKit::iso8601Text(time);
}

std::string encodeCompact(const JSONValue& value, Slashes slashes) { return encode(value, false, slashes); }

std::string encodePretty(const JSONValue& value, Slashes slashes) { return encode(value, true, slashes); }

namespace {

// Whether every number in the value is finite: the parser reads a number beyond the
// doubles as an infinity, which no record, nor an object a record carries whole, could be
// written with again.
bool allNumbersFinite(const JSONValue& value) {
    if (const auto number = value.numberValue())
        return std::isfinite(*number);
    if (const auto* array = value.arrayValue())
        return std::all_of(array->begin(), array->end(), allNumbersFinite);
    if (const auto* object = value.objectValue()) {
        for (const auto& [key, member] : *object)
            if (!allNumbersFinite(member))
                return false;
    }
    return true;
}

} // namespace

JSONValue parseRecordText(std::string_view text, const std::string& path) {
    JSONValue value;
    try {
        value = DodedaZid::JSONParser::parse(text);
    } catch (const DodedaZid::StudioError& error) {
        throw RecordingError::invalid(path + ": " + error.message());
    }
    if (!allNumbersFinite(value))
        throw RecordingError::invalid(path + ": a number is beyond the range of doubles.");
    return value;
}

namespace {

const JSONObject& objectAt(const JSONValue& json, const std::string& path) {
    const JSONObject* object = json.objectValue();
    if (!object)
        throw RecordingError::invalid(path + ": must be an object.");
    return *object;
}

std::optional<std::int64_t> wholeNumber(const JSONValue& value) { return value.integerValue(); }

} // namespace

std::int64_t int64Of(const JSONValue& value, const std::string& path) {
    auto number = wholeNumber(value);
    if (!number)
        throw RecordingError::invalid(path + ": must be an integer that fits 64 bits.");
    return *number;
}

const JSONObject& objectOf(const JSONValue& value, const std::string& path) { return objectAt(value, path); }

RecordReader::RecordReader(const JSONValue& json, std::string path)
    : path_(std::move(path)), object_(&objectAt(json, path_)) {}

void RecordReader::fail(std::string_view key, const std::string& problem) const {
    throw RecordingError::invalid(pathOf(key) + ": " + problem);
}

const JSONValue* RecordReader::member(std::string_view key) const {
    const JSONValue* value = object_->get(key);
    if (!value || value->isNull())
        return nullptr;
    return value;
}

const JSONValue& RecordReader::required(std::string_view key) const {
    const JSONValue* value = member(key);
    if (!value)
        fail(key, "is required.");
    return *value;
}

std::string RecordReader::requiredString(std::string_view key) const {
    const std::string* text = required(key).stringValue();
    if (!text)
        fail(key, "must be a string.");
    return *text;
}

std::optional<std::string> RecordReader::optionalString(std::string_view key) const {
    if (!member(key))
        return std::nullopt;
    return requiredString(key);
}

bool RecordReader::requiredBool(std::string_view key) const {
    const auto flag = required(key).boolValue();
    if (!flag)
        fail(key, "must be true or false.");
    return *flag;
}

std::optional<bool> RecordReader::optionalBool(std::string_view key) const {
    if (!member(key))
        return std::nullopt;
    return requiredBool(key);
}

double RecordReader::requiredNumber(std::string_view key) const {
    const auto number = required(key).numberValue();
    if (!number)
        fail(key, "must be a number.");
    // The parser reads a number beyond the doubles as an infinity, which no record can
    // hold: it could never be written again.
    if (!std::isfinite(*number))
        fail(key, "must be a number that fits a double.");
    return *number;
}

std::optional<double> RecordReader::optionalNumber(std::string_view key) const {
    if (!member(key))
        return std::nullopt;
    return requiredNumber(key);
}

std::int64_t RecordReader::requiredInt64(std::string_view key) const { return int64Of(required(key), pathOf(key)); }

std::optional<std::int64_t> RecordReader::optionalInt64(std::string_view key) const {
    if (!member(key))
        return std::nullopt;
    return requiredInt64(key);
}

std::uint64_t RecordReader::requiredUInt64(std::string_view key) const {
    const auto number = wholeNumber(required(key));
    if (!number || *number < 0)
        fail(key, "must be an integer that fits 64 bits without a sign.");
    return static_cast<std::uint64_t>(*number);
}

std::optional<std::uint64_t> RecordReader::optionalUInt64(std::string_view key) const {
    if (!member(key))
        return std::nullopt;
    return requiredUInt64(key);
}

std::int32_t RecordReader::requiredInt32(std::string_view key) const {
    const auto number = wholeNumber(required(key));
    if (!number || *number < std::numeric_limits<std::int32_t>::min() ||
        *number > std::numeric_limits<std::int32_t>::max())
        fail(key, "must be an integer that fits 32 bits.");
    return static_cast<std::int32_t>(*number);
}

std::optional<std::int32_t> RecordReader::optionalInt32(std::string_view key) const {
    if (!member(key))
        return std::nullopt;
    return requiredInt32(key);
}

std::uint32_t RecordReader::requiredUInt32(std::string_view key) const {
    const auto number = wholeNumber(required(key));
    if (!number || *number < 0 || *number > std::numeric_limits<std::uint32_t>::max())
        fail(key, "must be an integer that fits 32 bits without a sign.");
    return static_cast<std::uint32_t>(*number);
}

std::optional<std::uint32_t> RecordReader::optionalUInt32(std::string_view key) const {
    if (!member(key))
        return std::nullopt;
    return requiredUInt32(key);
}

double RecordReader::requiredDate(std::string_view key, DateForm form) const {
    if (form == DateForm::referenceSeconds)
        return requiredNumber(key);
    const auto time = PlatformKit::parseISO8601(requiredString(key));
    if (!time)
        fail(key, "must be an ISO 8601 date.");
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time->time_since_epoch()).count();
    return static_cast<double>(seconds) - referenceDateOffset;
}

std::optional<double> RecordReader::optionalDate(std::string_view key, DateForm form) const {
    if (!member(key))
        return std::nullopt;
    return requiredDate(key, form);
}

JSONObject RecordReader::requiredObject(std::string_view key) const { return objectAt(required(key), pathOf(key)); }

std::optional<JSONObject> RecordReader::optionalObject(std::string_view key) const {
    if (!member(key))
        return std::nullopt;
    return requiredObject(key);
}

const JSONValue::Array& RecordReader::requiredArray(std::string_view key) const {
    const JSONValue::Array* array = required(key).arrayValue();
    if (!array)
        fail(key, "must be an array.");
    return *array;
}

const JSONValue::Array* RecordReader::optionalArray(std::string_view key) const {
    if (!member(key))
        return nullptr;
    return &requiredArray(key);
}

std::vector<std::string> RecordReader::requiredStrings(std::string_view key) const {
    const auto& array = requiredArray(key);
    std::vector<std::string> texts;
    texts.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i) {
        const std::string* text = array[i].stringValue();
        if (!text)
            throw RecordingError::invalid(pathOf(key) + "[" + std::to_string(i) + "]: must be a string.");
        texts.push_back(*text);
    }
    return texts;
}

std::optional<std::vector<std::string>> RecordReader::optionalStrings(std::string_view key) const {
    if (!member(key))
        return std::nullopt;
    return requiredStrings(key);
}

std::optional<std::vector<JSONObject>> RecordReader::optionalObjects(std::string_view key) const {
    const JSONValue::Array* array = optionalArray(key);
    if (!array)
        return std::nullopt;
    std::vector<JSONObject> objects;
    objects.reserve(array->size());
    for (std::size_t i = 0; i < array->size(); ++i)
        objects.push_back(objectAt((*array)[i], pathOf(key) + "[" + std::to_string(i) + "]"));
    return objects;
}

RecordWriter& RecordWriter::set(const std::string& key, JSONValue value) {
    object_.set(key, std::move(value));
    return *this;
}

std::optional<std::vector<std::uint8_t>> RecordReader::optionalBytes(std::string_view key) const {
    const JSONValue::Array* array = optionalArray(key);
    if (!array)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(array->size());
    for (std::size_t i = 0; i < array->size(); ++i) {
        const std::string elementPath = pathOf(key) + "[" + std::to_string(i) + "]";
        const std::int64_t value = int64Of((*array)[i], elementPath);
        if (value < 0 || value > 255)
            throw RecordingError::invalid(elementPath + ": must be an integer from 0 to 255.");
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return bytes;
}

JSONValue jsonBytes(const std::vector<std::uint8_t>& bytes) {
    JSONValue::Array array;
    array.reserve(bytes.size());
    for (std::uint8_t byte : bytes)
        array.emplace_back(static_cast<double>(byte));
    return JSONValue(std::move(array));
}

} // namespace RecordingCore
