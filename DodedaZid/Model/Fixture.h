#pragma once
// What the scenes are recorded on: the project, what opens, and what is reset before
// recording. The tutorial has one; a scene may have its own, and a text the scene leaves
// empty takes the tutorial's.
#include "DodedaZid/JSON/JSONValue.h"

#include <string>

namespace DodedaZid {

struct Fixture {
    std::string path;
    std::string entry;
    std::string reset;

    static Fixture fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const Fixture&) const = default;
};

} // namespace DodedaZid
