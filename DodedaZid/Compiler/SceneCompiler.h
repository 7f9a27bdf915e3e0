#pragma once
// The scene compiler's rules that the editing operations share.
#include "DodedaZid/Compiler/FrameRate.h"

#include <cstdint>

namespace DodedaZid::SceneCompiler {

// Output frames of a source span played sped up: seconds × fps / speed rounded half up, at
// least 1, and one more when that count would play faster than speed.
std::int64_t spedFrames(double seconds, double speed, const FrameRate& rate);

} // namespace DodedaZid::SceneCompiler
