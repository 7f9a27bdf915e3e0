#pragma once
// Movies made with FFmpeg for the picture analysis tests, and ffmpeg's own bbox pipeline as
// the reference of the frame scanner.
#include "tests/StudioMedia/AudioTestSupport.h"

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
    const auto result = ChildProcess::run(
        {WENDLORIN_FFMPEG, "-hide_banner", "-nostats", "-nostdin", "-loglevel", "info", "-i", movie.string(), "-vf",
         "scale=720:-2:flags=bicubic+accurate_rnd+bitexact,format=gray,tblend=all_mode=difference,bbox=min_val=24",
         "-f", "null", "-"});
    if (result.status != 0)
        throw std::runtime_error("ffmpeg failed: " + result.err);
    const std::string prefix = "[Parsed_bbox_3 @ 0x";
    std::string log;
    std::size_t start = 0;
    while (start < result.err.size()) {
        std::size_t end = result.err.find('\n', start);
        if (end == std::string::npos)
            end = result.err.size();
        const std::string line = result.err.substr(start, end - start);
        const std::size_t close = line.find("] ");
        if (line.rfind(prefix, 0) == 0 && close != std::string::npos)
            log += "[Parsed_bbox_3 @ 0x0" + line.substr(close) + "\n";
        start = end + 1;
    }
    return log;
}

} // namespace WendlorinTests
