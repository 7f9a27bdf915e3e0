#pragma once
// A setting a tutorial inherits from the levels above it, with the name of the level it
// came from: "collection" or "project".
#include <string>

namespace DodedaZid {

template <class T>
struct Inherited {
    T value;
    std::string from;

    bool operator==(const Inherited&) const = default;
};

} // namespace DodedaZid
