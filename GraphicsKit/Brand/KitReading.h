#pragma once
// The reading rules shared by a brand kit and all its sections: one JSON object per
// section, keys matched exactly, unknown keys ignored, an absent or null optional key
// left unset, and the first fault thrown as a KitReadingFault with its key path.
// Also the few writing helpers that every section uses.
#include "DodedaZid/JSON/JSONValue.h"
#include "GraphicsKit/Brand/BrandColor.h"
#include "GraphicsKit/Brand/BrandKitError.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace GraphicsKit {

using DodedaZid::JSONObject;
using DodedaZid::JSONValue;

// One object being read, with the key path that leads to it.
class KitObject {
public:
    // Throws a wrong-kind fault at path unless the value is an object.
    KitObject(const JSONValue& value, KeyPath path);

    KeyPath pathOf(std::string_view key) const;

    // The member under a required key: a missing-key fault when absent, a wrong-kind
    // fault when null.
    const JSONValue& required(std::string_view key) const;
    // The member under an optional key; none when absent or null.
    const JSONValue* optional(std::string_view key) const;

    std::string string(std::string_view key) const;
    std::optional<std::string> optionalString(std::string_view key) const;
    double number(std::string_view key) const;
    std::optional<double> optionalNumber(std::string_view key) const;
    std::int64_t integer(std::string_view key) const;
    std::optional<std::int64_t> optionalInteger(std::string_view key) const;
    std::optional<bool> optionalBool(std::string_view key) const;
    BrandColor color(std::string_view key) const;
    std::optional<BrandColor> optionalColor(std::string_view key) const;
    std::optional<std::vector<std::string>> optionalStrings(std::string_view key) const;
    std::optional<std::vector<BrandColor>> optionalColors(std::string_view key) const;
    std::optional<std::map<std::string, std::string>> optionalStringMap(std::string_view key) const;
    // A nested object reader for the member under key (which must be present).
    KitObject object(std::string_view key) const { return KitObject(required(key), pathOf(key)); }
    std::optional<KitObject> optionalObject(std::string_view key) const;

private:
    const JSONObject* object_;
    KeyPath path_;
};

// Single values, for array elements and the like.
std::string readKitString(const JSONValue& value, const KeyPath& path);
double readKitNumber(const JSONValue& value, const KeyPath& path);
BrandColor readKitColor(const JSONValue& value, const KeyPath& path);

// The text without spaces and tabs at either end (line breaks stay): the test of names
// that must not be blank.
std::string_view trimmingSpacesAndTabs(std::string_view text);

// Writing helpers: a member only when set.
void setIf(JSONObject& object, const std::string& key, const std::optional<std::string>& value);
void setIf(JSONObject& object, const std::string& key, const std::optional<double>& value);
void setIf(JSONObject& object, const std::string& key, const std::optional<bool>& value);
void setIf(JSONObject& object, const std::string& key, const std::optional<BrandColor>& value);
void setIfInteger(JSONObject& object, const std::string& key, const std::optional<std::int64_t>& value);

// Equality of written forms: the same members whatever their order, texts compared
// under canonical equivalence (NFC), numbers by IEEE equality.
bool sameKitJSON(const JSONValue& a, const JSONValue& b);
// A hash that agrees with sameKitJSON.
std::size_t kitJSONHash(const JSONValue& value);

} // namespace GraphicsKit
