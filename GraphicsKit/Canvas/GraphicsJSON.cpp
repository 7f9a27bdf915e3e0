#include "GraphicsKit/Canvas/GraphicsJSON.h"

#include "DodedaZid/JSON/JSONWriter.h"
#include "PlatformKit/Text/Normalization.h"

#include <bit>
#include <cstdint>
#include <functional>

namespace GraphicsKit::GraphicsJSON {

using DodedaZid::JSONValue;

namespace {

// The value with every string and key in its composed form, so that text compares as text.
JSONValue composed(const JSONValue& value) {
    if (const auto* text = value.stringValue())
        return JSONValue(PlatformKit::canonicallyComposed(*text));
    if (const auto* array = value.arrayValue()) {
        JSONValue::Array elements;
        elements.reserve(array->size());
        for (const auto& element : *array)
            elements.push_back(composed(element));
        return JSONValue(std::move(elements));
    }
    if (const auto* object = value.objectValue()) {
        DodedaZid::JSONObject members;
        for (const auto& [key, member] : *object)
            members.set(PlatformKit::canonicallyComposed(key), composed(member));
        return JSONValue(std::move(members));
    }
    return value;
}

std::size_t combine(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

std::size_t hashComposed(const JSONValue& value) {
    switch (value.kind()) {
    case JSONValue::Kind::null: return combine(0, 0);
    case JSONValue::Kind::boolean: return combine(1, *value.boolValue() ? 1 : 0);
    case JSONValue::Kind::number: {
        const double number = *value.numberValue() == 0 ? 0.0 : *value.numberValue();
        return combine(2, std::hash<std::uint64_t>()(std::bit_cast<std::uint64_t>(number)));
    }
    case JSONValue::Kind::string: return combine(3, std::hash<std::string>()(*value.stringValue()));
    case JSONValue::Kind::array: {
        std::size_t seed = combine(4, value.arrayValue()->size());
        for (const auto& element : *value.arrayValue())
            seed = combine(seed, hashComposed(element));
        return seed;
    }
    case JSONValue::Kind::object: {
        // A sum of the members' hashes does not depend on their order.
        std::size_t sum = 0;
        for (const auto& [key, member] : *value.objectValue())
            sum += combine(std::hash<std::string>()(key), hashComposed(member));
        return combine(5, sum);
    }
    }
    return 0;
}

} // namespace

std::string canonicalData(const JSONValue& value) {
    try {
        return DodedaZid::JSONWriter::encode(value, {.sortedKeys = true, .prettyPrinted = false, .escapeSlashes = false});
    } catch (const std::exception&) {
        return {};
    }
}

std::string description(const JSONValue& value) {
    std::string text = canonicalData(value);
    return text.empty() ? "?" : text;
}

bool equal(const JSONValue& a, const JSONValue& b) { return composed(a) == composed(b); }

std::size_t hash(const JSONValue& value) { return hashComposed(composed(value)); }

} // namespace GraphicsKit::GraphicsJSON
