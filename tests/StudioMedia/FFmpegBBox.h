#pragma once
// ffmpeg's own bbox pipeline, the reference of the frame scanner: its command on a movie and
// the bbox lines of its log, with every filter address written 0x0.
#include <filesystem>
#include <string>
#include <vector>

namespace WendlorinTests {

inline std::vector<std::string> ffmpegBBoxCommand(const std::string& ffmpeg, const std::filesystem::path& movie) {
    return {ffmpeg, "-hide_banner", "-nostats", "-nostdin", "-loglevel", "info", "-i", movie.string(), "-vf",
            "scale=720:-2:flags=bicubic+accurate_rnd+bitexact,format=gray,tblend=all_mode=difference,bbox=min_val=24",
            "-f", "null", "-"};
}

inline std::string bboxLines(const std::string& log) {
    const std::string prefix = "[Parsed_bbox_3 @ 0x";
    std::string lines;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(start, end - start);
        const std::size_t close = line.find("] ");
        if (line.rfind(prefix, 0) == 0 && close != std::string::npos)
            lines += "[Parsed_bbox_3 @ 0x0" + line.substr(close) + "\n";
        start = end + 1;
    }
    return lines;
}

} // namespace WendlorinTests
