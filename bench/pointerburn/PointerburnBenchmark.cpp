// pointerburn against a bare ffmpeg transcode of the same master with the same encoder
// and settings, in one run: 1080p at 60 fps and 4K at 30 fps, H.264 and HEVC. The
// benchmark's time is pointerburn's whole run (reading, drawing, encoding and the
// validation of the written movie); the counters give the time ratio (pointerburn /
// ffmpeg) and pointerburn's peak memory for a master of one length and of twice that, so
// that memory growing with the movie's length shows as a ratio above 1.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Finished {
    double seconds = 0;
    double peakMegabytes = 0;
};

// Runs a program to its end with its output thrown away; its wall time and peak memory.
Finished runProgram(const std::vector<std::string>& arguments) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("could not start " + arguments.front());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage {};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(arguments.front() + " failed");
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            static_cast<double>(usage.ru_maxrss) / 1024};
}

struct Size {
    int width;
    int height;
    int fps;
};

// A take folder: a clean master of FFmpeg's moving test picture and a pointer track that
// moves across it and clicks twice a second.
struct Take {
    std::filesystem::path folder;

    Take(const Size& size, int seconds) {
        char pattern[] = "/tmp/pointerburn-bench-XXXXXX";
        if (!::mkdtemp(pattern))
            throw std::runtime_error("mkdtemp failed");
        folder = pattern;
        runProgram({WENDLORIN_FFMPEG, "-v", "error", "-y", "-f", "lavfi", "-i",
                    "testsrc2=size=" + std::to_string(size.width) + "x" + std::to_string(size.height) +
                        ":rate=" + std::to_string(size.fps),
                    "-t", std::to_string(seconds), "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p",
                    "-bf", "0", (folder / "tutorial.mov").string()});
        const long long duration = seconds * 1000000000LL;
        std::string events;
        for (long long t = 0; t < duration; t += 50000000) {
            const double x = 40 + std::fmod(t / 1e7, size.width - 80.0);
            const double y = 40 + std::fmod(t / 2e7, size.height - 80.0);
            char event[200];
            std::snprintf(event, sizeof event,
                          R"(%s{"kind":"pointer.move","point":{"x":%.1f,"y":%.1f},"scene":0,"timeNanoseconds":%lld})",
                          events.empty() ? "" : ",", x, y, t);
            events += event;
            if (t % 500000000 == 0) {
                std::snprintf(event, sizeof event,
                              R"(,{"button":0,"kind":"pointer.down","scene":0,"timeNanoseconds":%lld})"
                              R"(,{"button":0,"kind":"pointer.up","scene":0,"timeNanoseconds":%lld})",
                              t + 1, t + 40000000);
                events += event;
            }
        }
        std::ofstream(folder / "cursor-track.json")
            << R"({"clickEffects":true,"cursorSize":)" << 28.0 * size.height / 810
            << R"(,"durationNanoseconds":)" << duration << R"(,"events":[)" << events << R"(],"pixelHeight":)"
            << size.height << R"(,"pixelWidth":)" << size.width << R"(,"schemaVersion":2,"video":"tutorial.mov"})";
    }
    ~Take() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    Take(const Take&) = delete;
    Take& operator=(const Take&) = delete;

    Finished pointerburn(const std::string& codec, int fps, const std::string& output) const {
        std::filesystem::remove(folder / output);
        std::filesystem::remove(folder / (output + ".validation.json"));
        std::filesystem::remove(folder / (output + ".final-frame.png"));
        return runProgram({WENDLORIN_POINTERBURN, "--directory", folder.string(), "--codec", codec, "--fps",
                           std::to_string(fps), "--output", output});
    }

    // The same encoder with the settings pointerburn gives it, on the same master.
    Finished transcode(const std::string& codec, const Size& size) const {
        const long long pixelFrames = 1LL * size.width * size.height * size.fps;
        const long long bitRate = pixelFrames >= 1600000000 ? 800000000 : std::max(pixelFrames, 48000000LL) / 2;
        std::vector<std::string> arguments = {WENDLORIN_FFMPEG, "-v", "error", "-y", "-i",
                                              (folder / "tutorial.mov").string(), "-r", std::to_string(size.fps),
                                              "-g", std::to_string(size.fps), "-bf", "0", "-preset", "veryfast",
                                              "-pix_fmt", "yuv420p"};
        if (codec == "h264")
            arguments.insert(arguments.end(), {"-c:v", "libx264", "-profile:v", "high", "-b:v",
                                               std::to_string(bitRate)});
        else
            arguments.insert(arguments.end(), {"-c:v", "libx265", "-crf", "18", "-tag:v", "hvc1", "-x265-params",
                                               "log-level=none:bframes=0"});
        arguments.push_back((folder / ("ffmpeg-" + codec + ".mov")).string());
        return runProgram(arguments);
    }
};

void PointerburnAgainstTranscode(benchmark::State& state, Size size, std::string codec) {
    constexpr int seconds = 5;
    const Take take(size, seconds);
    const Take longer(size, 2 * seconds);
    double ours = 0;
    double theirs = 0;
    double peak = 0;
    for (auto _ : state) {
        const Finished run = take.pointerburn(codec, size.fps, "pointer.mov");
        ours += run.seconds;
        peak = std::max(peak, run.peakMegabytes);
        theirs += take.transcode(codec, size).seconds;
        state.SetIterationTime(run.seconds);
    }
    const Finished twice = longer.pointerburn(codec, size.fps, "pointer.mov");
    state.counters["pointerburn_s"] = ours / double(state.iterations());
    state.counters["ffmpeg_s"] = theirs / double(state.iterations());
    state.counters["time_ratio"] = ours / theirs;
    state.counters["peak_MB"] = peak;
    state.counters["peak_ratio_twice_as_long"] = twice.peakMegabytes / peak;
}

} // namespace

BENCHMARK_CAPTURE(PointerburnAgainstTranscode, h264_1080p60, Size{1920, 1080, 60}, "h264")
    ->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(PointerburnAgainstTranscode, hevc_1080p60, Size{1920, 1080, 60}, "hevc")
    ->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(PointerburnAgainstTranscode, h264_4k30, Size{3840, 2160, 30}, "h264")
    ->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(PointerburnAgainstTranscode, hevc_4k30, Size{3840, 2160, 30}, "hevc")
    ->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_MAIN();
