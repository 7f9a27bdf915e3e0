#pragma once
// What the pointer tests share: a temporary take folder, running programs (ffmpeg,
// ffprobe, pointerburn) without a shell, clean master movies made with FFmpeg, and a
// decoded frame of a movie read back by FFmpeg's own tools.
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONValue.h"
#include "Recorder/RecordingCore/CursorTrackDocument.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace PointerTests {

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pointer-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string readText(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// The names of a folder's entries, sorted.
inline std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline void writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

struct Run {
    int status = -1;
    std::string output;
    std::string errors;
};

// Starts a program (a path, or a name found on PATH) in a folder with the arguments, no
// shell between, its standard output and standard error going to the files given.
inline pid_t start(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                   const std::filesystem::path& out = "/dev/null", const std::filesystem::path& err = "/dev/null") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("could not start " + arguments.front());
    return child;
}

// The wait status of a started program, once it has ended.
inline int waitFor(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Runs a program to its end; standard output and standard error are captured apart.
inline Run run(const std::vector<std::string>& arguments, const std::filesystem::path& folder = ".") {
    const TemporaryFolder capture;
    const auto out = capture.path() / "out";
    const auto err = capture.path() / "err";
    const int status = waitFor(start(arguments, folder, out, err));
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(out), readText(err)};
}

inline void ffmpeg(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"ffmpeg", "-nostdin", "-v", "error", "-y"});
    const Run result = run(arguments);
    if (result.status != 0)
        throw std::runtime_error("ffmpeg failed: " + result.errors);
}

// A clean take movie of FFmpeg's moving test picture: H.264 in a QuickTime file.
struct MasterMovie {
    int width = 320;
    int height = 240;
    int rate = 30;
    double seconds = 1;
    // Tagged with the colours of the recorder's own masters (BT.709, limited range), whose
    // pixels pointerburn encodes as decoded away from its drawing; untagged, a master is
    // converted whole.
    bool tagged = true;
    // Extra ffmpeg arguments placed before the output file.
    std::vector<std::string> extra;
};

inline void makeMaster(const std::filesystem::path& file, const MasterMovie& movie = {}) {
    std::vector<std::string> arguments = {"-f",
                                          "lavfi",
                                          "-i",
                                          "testsrc2=size=" + std::to_string(movie.width) + "x" +
                                              std::to_string(movie.height) +
                                              ":rate=" + std::to_string(movie.rate),
                                          "-t",
                                          std::to_string(movie.seconds),
                                          "-c:v",
                                          "libx264",
                                          "-pix_fmt",
                                          "yuv420p",
                                          "-bf",
                                          "0"};
    if (movie.tagged)
        arguments.insert(arguments.end(), {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc",
                                           "iec61966-2-1", "-color_range", "tv"});
    arguments.insert(arguments.end(), movie.extra.begin(), movie.extra.end());
    arguments.push_back(file.string());
    ffmpeg(arguments);
}

// ffprobe's description of a movie's streams and format, with counted frames.
inline DodedaZid::JSONValue probe(const std::filesystem::path& movie) {
    const Run result =
        run({"ffprobe", "-v", "error", "-print_format", "json", "-count_frames", "-show_streams",
             "-show_format", "-show_entries", "stream_side_data", movie.string()});
    if (result.status != 0)
        throw std::runtime_error("ffprobe failed: " + result.errors);
    return DodedaZid::JSONParser::parse(result.output);
}

// The presentation times of a movie's video frames, in nanoseconds, as ffprobe reads them.
inline std::vector<std::int64_t> frameTimes(const std::filesystem::path& movie) {
    const Run result = run({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                            "frame=pts,best_effort_timestamp", "-show_entries", "stream=time_base", "-of",
                            "json", movie.string()});
    if (result.status != 0)
        throw std::runtime_error("ffprobe failed: " + result.errors);
    const auto json = DodedaZid::JSONParser::parse(result.output);
    const std::string base = *(*(*json["streams"]->arrayValue())[0]["time_base"]).stringValue();
    const auto slash = base.find('/');
    const long double numerator = std::stold(base.substr(0, slash));
    const long double denominator = std::stold(base.substr(slash + 1));
    std::vector<std::int64_t> times;
    for (const auto& frame : *json["frames"]->arrayValue()) {
        const auto* pts = frame["pts"] ? frame["pts"] : frame["best_effort_timestamp"];
        times.push_back(
            std::llroundl(static_cast<long double>(*pts->numberValue()) * numerator * 1e9L / denominator));
    }
    return times;
}

// One decoded frame as 8-bit blue, green, red, alpha, read by ffmpeg itself.
struct Frame {
    int width = 0;
    int height = 0;
    std::string bytes;

    const unsigned char* pixel(int x, int y) const {
        return reinterpret_cast<const unsigned char*>(bytes.data()) +
               (static_cast<std::size_t>(y) * width + x) * 4;
    }
};

// The frame shown at a time (seconds).
inline Frame frameAt(const std::filesystem::path& movie, double seconds, int width, int height) {
    const TemporaryFolder folder;
    const auto raw = folder.path() / "frame.bgra";
    ffmpeg({"-ss", std::to_string(seconds), "-i", movie.string(), "-frames:v", "1", "-f", "rawvideo",
            "-pix_fmt", "bgra", raw.string()});
    return {width, height, readText(raw)};
}

inline std::filesystem::path pointerburnProgram() {
    return std::filesystem::path(WENDLORIN_BINARY_DIR) / "bin" / "pointerburn";
}

} // namespace PointerTests
