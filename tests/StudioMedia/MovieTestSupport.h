#pragma once
// Movies made with FFmpeg for the picture analysis tests, and ffmpeg's own bbox pipeline as
// the reference of the frame scanner.
#include "tests/StudioMedia/AudioTestSupport.h"
#include "tests/StudioMedia/FFmpegBBox.h"

#include <string>
#include <vector>

namespace WendlorinTests {

// A lossless H.264 movie (so luma stays exact) from a lavfi filter graph.
inline void makeMovie(const std::filesystem::path& movie, const std::string& graph, const std::string& duration,
                      const std::vector<std::string>& extra = {}) {
    std::vector<std::string> arguments = {"-f", "lavfi", "-i", graph, "-t", duration, "-c:v", "libx264", "-qp", "0",
                                          "-pix_fmt", "yuv420p"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    arguments.push_back(movie.string());
    ffmpeg(arguments);
}

// The log of ffmpeg's bbox pipeline on the movie, with every filter address written 0x0.
inline std::string ffmpegBBoxLog(const std::filesystem::path& movie) {
    const auto result = ChildProcess::run(ffmpegBBoxCommand(WENDLORIN_FFMPEG, movie));
    if (result.status != 0)
        throw std::runtime_error("ffmpeg failed: " + result.err);
    return bboxLines(result.err);
}

} // namespace WendlorinTests
