#pragma once
// Timing facts of a narration voice that the compiler and the alignment review share.
#include "DodedaZid/JSON/JSONValue.h"

#include <optional>

namespace DodedaZid::TimingHints {

// Where speech ends in a voice's measured words (objects with a "text" and numbers "start"
// and "end"): the last word's end, capped by an estimate from the median seconds per
// letter of the other words, since a measured last word often carries trailing silence.
// None without words.
std::optional<double> speechEnd(const JSONValue& words);

} // namespace DodedaZid::TimingHints
