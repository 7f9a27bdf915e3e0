#pragma once
// The reader of a three-state number (absent, null or a number) of the music and audio
// objects: a present value that is not a finite number is refused at its own path.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/JSON/StudioError.h"

#include <cmath>
#include <string>

namespace DodedaZid {

inline double finiteNumber(const JSONValue& value, const std::string& path) {
    if (auto number = value.numberValue(); number && std::isfinite(*number))
        return *number;
    throw StudioError(path + ": must be a finite number.");
}

} // namespace DodedaZid
