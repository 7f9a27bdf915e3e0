#pragma once
// The scene compiler's rules that the editing operations, the framing compiler and the
// compiled plan model share: lookups between take time and output frame over a scene's
// shots, and the spoken-word lookup of a narration beat.
#include "DodedaZid/Compiler/FrameRate.h"
#include "DodedaZid/JSON/JSONValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid {
struct Shot;
}

namespace DodedaZid::SceneCompiler {

// Output frames of a source span played sped up: seconds × fps / speed rounded half up, at
// least 1, and one more when that count would play faster than speed.
std::int64_t spedFrames(double seconds, double speed, const FrameRate& rate);

// The fractional output frame at which take time t plays: within the first play shot (of
// that source, or any) that covers t, else at the end of the first play shot that ends at
// t; none otherwise.
std::optional<double> sourceFrame(const std::vector<Shot>& shots, double t, const std::optional<std::string>& sourceId);

// The take seconds of the picture shown at an output frame. Throws StudioError
// "No source picture." for an empty list.
double pictureAt(const std::vector<Shot>& shots, double frame, const FrameRate& rate);

// A word made comparable with spoken words: lower-cased, only letters, numbers and full
// stops kept, trailing full stops removed ("Don't" gives "dont", "Node.js" "node.js").
std::string norm(std::string_view text);

// The word object of occurrence (from 0) of a word in a measured word list (objects with
// "text"): exact matches ("node" also matches "node.js"), or prefix matches when there are
// fewer exact ones than asked. None for an empty word or a negative occurrence.
std::optional<JSONValue> spokenWord(const JSONValue* words, std::string_view word, std::int64_t occurrence);

} // namespace DodedaZid::SceneCompiler
