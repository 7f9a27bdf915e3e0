#pragma once
// Where a take's recorded application sound is audible: the recorder's own measure in
// "app-audio.json" when it is usable, else a measure of "app-audio.wav" (48 kHz mono 16-bit
// after a 44-byte header) in 20 ms windows above −45 dBFS, with quiet gaps of up to
// 0.25 s bridged.
#include "DodedaZid/Compiler/MediaFacts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid {
class ProjectFiles;
}

namespace DodedaZid::AppSoundFacts {

inline constexpr double audibleDb = -45;
inline constexpr double bridgeSeconds = 0.25;

// The audible spans ("sound") of the take whose recording is in the project folder; none
// when the take has no "app-audio.wav". Never throws. The WAV file is read window by
// window, so four hours of sound never sit in memory.
std::optional<std::vector<AnalysisSpan>> audible(const ProjectFiles& files, std::string_view folder);

// The audible spans of the bytes of a WAV file.
std::vector<AnalysisSpan> measure(std::string_view wav);

} // namespace DodedaZid::AppSoundFacts
