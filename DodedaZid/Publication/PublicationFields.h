#pragma once
// Reading and writing helpers shared by the sources of the publication records: enumeration
// words read with the key's path in the message, and keyed maps written as JSON objects.
#include "DodedaZid/JSON/JSONReading.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid::PublicationFields {

// The word under key parsed by parse; a missing or null key, a value that is not a text
// or an unknown word fail with "<path>.<key>: must be <words>.".
template <class Parse>
auto optionalWord(const JSONReader& reader, std::string_view key, Parse&& parse, std::string_view words) {
    using Enum = typename std::invoke_result_t<Parse&, std::string_view>::value_type;
    const JSONValue* value = reader.get(key);
    if (!value || value->isNull())
        return std::optional<Enum>();
    const std::string* text = value->stringValue();
    const auto parsed = text ? parse(*text) : std::nullopt;
    if (!parsed)
        throw StudioError(reader.pathOf(key) + ": must be " + std::string(words) + ".");
    return parsed;
}

template <class Parse>
auto word(const JSONReader& reader, std::string_view key, Parse&& parse, std::string_view words) {
    const auto parsed = optionalWord(reader, key, parse, words);
    if (!parsed)
        throw StudioError(reader.pathOf(key) + ": must be " + std::string(words) + ".");
    return *parsed;
}

// A JSON object with one member per entry.
template <class T>
JSONValue membersJSON(const std::map<std::string, T>& entries) {
    JSONObject object;
    for (const auto& [key, value] : entries)
        object.set(key, value.json());
    return object;
}

} // namespace DodedaZid::PublicationFields
