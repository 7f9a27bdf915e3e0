#pragma once
// What the media tests share: FFmpeg-made signals as canonical WAV files, a tutorial
// folder to put them in, and libebur128 as an independent loudness meter.
#include "StudioMedia/Audio/WAV.h"
#include "tests/Support/ChildProcess.h"
#include "tests/Support/TemporaryFolder.h"

#include <ebur128.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace WendlorinTests {

inline std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void writeAll(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Runs ffmpeg with the arguments; throws with its error output when it fails.
inline void ffmpeg(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {WENDLORIN_FFMPEG, "-hide_banner", "-loglevel", "error", "-nostdin", "-y"});
    const auto result = ChildProcess::run(arguments);
    if (result.status != 0)
        throw std::runtime_error("ffmpeg failed: " + result.err);
}

// A 48 kHz 16-bit WAV file with FFmpeg's canonical 44-byte header, from a lavfi source.
inline void makeWAV(const std::filesystem::path& path, const std::string& source, double seconds, int channels = 1) {
    std::filesystem::create_directories(path.parent_path());
    ffmpeg({"-f", "lavfi", "-i", source, "-t", std::to_string(seconds), "-ac", std::to_string(channels), "-ar", "48000",
            "-c:a", "pcm_s16le", "-fflags", "+bitexact", "-flags:a", "+bitexact", "-map_metadata", "-1",
            path.string()});
}

// Integrated loudness by libebur128 of a stereo signal at 48 kHz.
inline double ebur128Loudness(const std::vector<float>& left, const std::vector<float>& right) {
    ebur128_state* state = ebur128_init(2, 48000, EBUR128_MODE_I);
    std::vector<float> frames(2 * left.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
        frames[2 * i] = left[i];
        frames[2 * i + 1] = right[i];
    }
    ebur128_add_frames_float(state, frames.data(), left.size());
    double lufs = 0;
    ebur128_loudness_global(state, &lufs);
    ebur128_destroy(&state);
    return lufs;
}

inline double ebur128Loudness(const StudioMedia::PCMAudio& pcm) {
    return ebur128Loudness(pcm.channels.at(0), pcm.channels.size() > 1 ? pcm.channels[1] : pcm.channels[0]);
}

} // namespace WendlorinTests
