#include "GraphicsKit/Brand/KitReading.h"

#include "DodedaZid/JSON/JSONWriter.h"
#include "PlatformKit/Text/Normalization.h"

#include <cmath>
#include <functional>

namespace GraphicsKit {

namespace {

KeyPath extended(const KeyPath& path, KeyPathPiece piece) {
    KeyPath out = path;
    out.push_back(std::move(piece));
    return out;
}

[[noreturn]] void wrongKind(const KeyPath& path) { throw KitReadingFault(KitReadingFault::Kind::wrongKind, path); }

// A whole number within ±(2^53 − 1), the integers a JSON number holds exactly.
std::int64_t wholeNumber(const JSONValue& value, const KeyPath& path) {
    readKitNumber(value, path);
    if (auto integer = value.safeIntegerValue())
        return *integer;
    throw KitReadingFault(KitReadingFault::Kind::refusedValue, path, "must be a whole number.");
}

JSONValue normalizedTexts(const JSONValue& value) {
    switch (value.kind()) {
    case JSONValue::Kind::string: return JSONValue(PlatformKit::canonicallyComposed(*value.stringValue()));
    case JSONValue::Kind::array: {
        JSONValue::Array out;
        for (const auto& element : *value.arrayValue())
            out.push_back(normalizedTexts(element));
        return JSONValue(std::move(out));
    }
    case JSONValue::Kind::object: {
        JSONObject out;
        for (const auto& [key, member] : *value.objectValue())
            out.set(PlatformKit::canonicallyComposed(key), normalizedTexts(member));
        return JSONValue(std::move(out));
    }
    default: return value;
    }
}

} // namespace

KitObject::KitObject(const JSONValue& value, KeyPath path) : object_(value.objectValue()), path_(std::move(path)) {
    if (!object_)
        wrongKind(path_);
}

KeyPath KitObject::pathOf(std::string_view key) const { return extended(path_, std::string(key)); }

const JSONValue& KitObject::required(std::string_view key) const {
    const JSONValue* member = object_->get(key);
    if (!member)
        throw KitReadingFault(KitReadingFault::Kind::missingKey, pathOf(key));
    if (member->isNull())
        wrongKind(pathOf(key));
    return *member;
}

const JSONValue* KitObject::optional(std::string_view key) const {
    const JSONValue* member = object_->get(key);
    if (!member || member->isNull())
        return nullptr;
    return member;
}

std::string KitObject::string(std::string_view key) const { return readKitString(required(key), pathOf(key)); }

std::optional<std::string> KitObject::optionalString(std::string_view key) const {
    if (const auto* member = optional(key))
        return readKitString(*member, pathOf(key));
    return std::nullopt;
}

double KitObject::number(std::string_view key) const { return readKitNumber(required(key), pathOf(key)); }

std::optional<double> KitObject::optionalNumber(std::string_view key) const {
    if (const auto* member = optional(key))
        return readKitNumber(*member, pathOf(key));
    return std::nullopt;
}

std::int64_t KitObject::integer(std::string_view key) const { return wholeNumber(required(key), pathOf(key)); }

std::optional<std::int64_t> KitObject::optionalInteger(std::string_view key) const {
    if (const auto* member = optional(key))
        return wholeNumber(*member, pathOf(key));
    return std::nullopt;
}

std::optional<bool> KitObject::optionalBool(std::string_view key) const {
    if (const auto* member = optional(key)) {
        if (!member->isBool())
            wrongKind(pathOf(key));
        return *member->boolValue();
    }
    return std::nullopt;
}

BrandColor KitObject::color(std::string_view key) const { return readKitColor(required(key), pathOf(key)); }

std::optional<BrandColor> KitObject::optionalColor(std::string_view key) const {
    if (const auto* member = optional(key))
        return readKitColor(*member, pathOf(key));
    return std::nullopt;
}

std::optional<std::vector<std::string>> KitObject::optionalStrings(std::string_view key) const {
    const auto* member = optional(key);
    if (!member)
        return std::nullopt;
    if (!member->isArray())
        wrongKind(pathOf(key));
    std::vector<std::string> out;
    std::size_t i = 0;
    for (const auto& element : *member->arrayValue())
        out.push_back(readKitString(element, extended(pathOf(key), i++)));
    return out;
}

std::optional<std::vector<BrandColor>> KitObject::optionalColors(std::string_view key) const {
    const auto* member = optional(key);
    if (!member)
        return std::nullopt;
    if (!member->isArray())
        wrongKind(pathOf(key));
    std::vector<BrandColor> out;
    std::size_t i = 0;
    for (const auto& element : *member->arrayValue())
        out.push_back(readKitColor(element, extended(pathOf(key), i++)));
    return out;
}

std::optional<std::map<std::string, std::string>> KitObject::optionalStringMap(std::string_view key) const {
    const auto* member = optional(key);
    if (!member)
        return std::nullopt;
    if (!member->isObject())
        wrongKind(pathOf(key));
    std::map<std::string, std::string> out;
    for (const auto& [name, value] : *member->objectValue())
        out[name] = readKitString(value, extended(pathOf(key), name));
    return out;
}

std::optional<KitObject> KitObject::optionalObject(std::string_view key) const {
    if (const auto* member = optional(key))
        return KitObject(*member, pathOf(key));
    return std::nullopt;
}

std::string readKitString(const JSONValue& value, const KeyPath& path) {
    if (!value.isString())
        wrongKind(path);
    return *value.stringValue();
}

double readKitNumber(const JSONValue& value, const KeyPath& path) {
    if (!value.isNumber())
        wrongKind(path);
    // The parser reads a number beyond the doubles as an infinity, which the kit could
    // never be written with again.
    if (!std::isfinite(*value.numberValue()))
        throw KitReadingFault(KitReadingFault::Kind::refusedValue, path, "must be a number within the doubles.");
    return *value.numberValue();
}

BrandColor readKitColor(const JSONValue& value, const KeyPath& path) {
    const std::string text = readKitString(value, path);
    try {
        return BrandColor::fromCSS(text);
    } catch (const BrandColor::ParseError& error) {
        throw KitReadingFault(KitReadingFault::Kind::refusedValue, path, error.description());
    }
}

std::string_view trimmingSpacesAndTabs(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

void setIf(JSONObject& object, const std::string& key, const std::optional<std::string>& value) {
    if (value)
        object.set(key, JSONValue(*value));
}
void setIf(JSONObject& object, const std::string& key, const std::optional<double>& value) {
    if (value)
        object.set(key, JSONValue(*value));
}
void setIf(JSONObject& object, const std::string& key, const std::optional<bool>& value) {
    if (value)
        object.set(key, JSONValue(*value));
}
void setIf(JSONObject& object, const std::string& key, const std::optional<BrandColor>& value) {
    if (value)
        object.set(key, JSONValue(value->css()));
}
void setIfInteger(JSONObject& object, const std::string& key, const std::optional<std::int64_t>& value) {
    if (value)
        object.set(key, JSONValue::integer(*value));
}

bool sameKitJSON(const JSONValue& a, const JSONValue& b) { return normalizedTexts(a) == normalizedTexts(b); }

std::size_t kitJSONHash(const JSONValue& value) {
    return std::hash<std::string>{}(DodedaZid::JSONWriter::canonicalCompact(normalizedTexts(value)));
}

} // namespace GraphicsKit
