#include "DodedaZid/JSON/JSONReading.h"

#include <cmath>

namespace DodedaZid {

JSONReader::JSONReader(const JSONValue& value, std::string path) : object_(value.objectValue()), path_(std::move(path)) {
    if (!object_)
        throw StudioError(path_ + ": must be an object.");
}

std::string JSONReader::pathOf(std::string_view key) const {
    std::string path;
    path.reserve(path_.size() + 1 + key.size());
    path += path_;
    path += '.';
    path += key;
    return path;
}

std::string JSONReader::elementPath(const std::string& listPath, std::size_t index) {
    return listPath + "[" + std::to_string(index) + "]";
}

void JSONReader::fail(std::string_view key, std::string_view words) const {
    std::string message = pathOf(key);
    message += ": must be ";
    message += words;
    message += '.';
    throw StudioError(std::move(message));
}

std::string JSONReader::string(std::string_view key) const {
    const JSONValue* value = get(key);
    if (!value || !value->isString())
        fail(key, "string");
    return *value->stringValue();
}

std::optional<std::string> JSONReader::optionalString(std::string_view key) const {
    const JSONValue* value = get(key);
    if (!value || value->isNull())
        return std::nullopt;
    if (!value->isString())
        fail(key, "string or null");
    return *value->stringValue();
}

std::int64_t JSONReader::integer(std::string_view key) const {
    const JSONValue* value = get(key);
    const auto integer = value ? value->safeIntegerValue() : std::nullopt;
    if (!integer)
        fail(key, "an integer");
    return *integer;
}

std::optional<std::int64_t> JSONReader::optionalInteger(std::string_view key) const {
    const JSONValue* value = get(key);
    if (!value || value->isNull())
        return std::nullopt;
    const auto integer = value->safeIntegerValue();
    if (!integer)
        fail(key, "an integer");
    return integer;
}

double JSONReader::number(std::string_view key) const {
    const JSONValue* value = get(key);
    const auto number = value ? value->numberValue() : std::nullopt;
    if (!number || !std::isfinite(*number))
        fail(key, "a finite number");
    return *number;
}

std::optional<double> JSONReader::optionalNumber(std::string_view key) const {
    const JSONValue* value = get(key);
    if (!value || value->isNull())
        return std::nullopt;
    const auto number = value->numberValue();
    if (!number)
        fail(key, "a number or null");
    return number;
}

bool JSONReader::boolean(std::string_view key) const {
    const JSONValue* value = get(key);
    const auto boolean = value ? value->boolValue() : std::nullopt;
    if (!boolean)
        fail(key, "boolean");
    return *boolean;
}

std::optional<bool> JSONReader::optionalBoolean(std::string_view key) const {
    const JSONValue* value = get(key);
    if (!value || value->isNull())
        return std::nullopt;
    const auto boolean = value->boolValue();
    if (!boolean)
        fail(key, "boolean");
    return boolean;
}

const JSONValue::Array& JSONReader::requireArray(std::string_view key) const {
    const JSONValue* value = get(key);
    const auto* elements = value ? value->arrayValue() : nullptr;
    if (!elements)
        fail(key, "an array");
    return *elements;
}

std::vector<std::string> JSONReader::strings(std::string_view key) const {
    requireArray(key);
    return stringsAt(*get(key), pathOf(key));
}

std::vector<std::string> JSONReader::stringsAt(const JSONValue& value, const std::string& path) {
    const auto* elements = value.arrayValue();
    if (!elements)
        throw StudioError(path + ": must be an array.");
    std::vector<std::string> result;
    result.reserve(elements->size());
    for (std::size_t i = 0; i < elements->size(); ++i) {
        const auto* text = (*elements)[i].stringValue();
        if (!text)
            throw StudioError(elementPath(path, i) + ": must be string.");
        result.push_back(*text);
    }
    return result;
}

std::int64_t JSONReader::integerAt(const JSONValue& value, const std::string& path) {
    const auto integer = value.safeIntegerValue();
    if (!integer)
        throw StudioError(path + ": must be an integer.");
    return *integer;
}

std::optional<std::vector<std::string>> JSONReader::optionalStrings(std::string_view key) const {
    const JSONValue* value = get(key);
    if (!value || value->isNull())
        return std::nullopt;
    return strings(key);
}

} // namespace DodedaZid
