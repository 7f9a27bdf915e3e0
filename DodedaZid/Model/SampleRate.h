#pragma once
#include <cstdint>

namespace DodedaZid {

// Samples per second of narration audio and of the audio sample clock that compiled
// schedules count in.
inline constexpr std::int64_t SR = 48000;

} // namespace DodedaZid
