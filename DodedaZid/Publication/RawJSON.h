#pragma once
// A JSON value of any shape carried inside the publication records (the annotations of a
// picture), kept as read and written back as it was. Objects read into it have their keys
// in ascending order, array-index keys first as every JSON object orders them.
#include "DodedaZid/JSON/JSONValue.h"

#include <string>

namespace DodedaZid {

struct RawJSON {
    JSONValue value;

    RawJSON() = default;
    explicit RawJSON(JSONValue value) : value(std::move(value)) {}

    // Any JSON value; never fails on a parsed value.
    static RawJSON fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const { return value; }

    // Same kind and equal contents: numbers as floating-point values, objects whatever the
    // order of their keys.
    bool operator==(const RawJSON&) const = default;
};

} // namespace DodedaZid
