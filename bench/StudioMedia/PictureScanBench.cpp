// The frame scan of a five-minute 1080p30 H.264 take against ffmpeg's bbox pipeline on the
// same file (scale to 720 wide with the bit-exact bicubic scaler, gray, frame differences,
// bbox), in one run. The benchmark's time is ours; the counters give the time ratio
// (ours / ffmpeg), how far the resident memory grew during the scan and during its first
// half (the two agree: memory stays flat, since at most two batches of eight decoded frames
// are held and of each frame only its scaled plane outlives its batch), and that both logs
// agree.
#include "StudioMedia/Picture/MovieFrameScanner.h"
#include "bench/BenchSupport.h"
#include "tests/StudioMedia/FFmpegBBox.h"
#include "tests/Support/ChildProcess.h"
#include "tests/Support/TemporaryFolder.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>
#include <vector>

using namespace StudioMedia;
using WendlorinBench::residentMB;
using WendlorinBench::secondsSince;
using WendlorinTests::ChildProcess;

namespace {

// A screen recording's kind of picture: a still desktop where a window's content moves,
// a caret blinks and the whole screen changes now and then.
struct Take {
    WendlorinTests::TemporaryFolder folder;
    std::filesystem::path movie = folder / "take.mp4";

    Take() {
        const auto result = ChildProcess::run(
            {WENDLORIN_FFMPEG, "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
             "color=c=0xf0f0f0:s=1920x1080:r=30[bg];testsrc2=s=480x320:r=30[win];"
             "[bg][win]overlay=x='200+mod(n,900)':y='150+mod(n,300)',"
             "drawbox=x=1200:y=700:w=3:h=28:color=black:t=fill:enable='lt(mod(n,30),15)',"
             "drawbox=x=0:y=0:w=1920:h=1080:color=0x203040:t=fill:enable='lt(mod(n,1800),60)'",
             "-t", "300", "-c:v", "libx264", "-preset", "veryfast", "-crf", "23", "-pix_fmt", "yuv420p",
             movie.string()});
        if (result.status != 0)
            throw std::runtime_error("ffmpeg failed: " + result.err);
    }
};

const Take& take() {
    static const Take instance;
    return instance;
}

// ffmpeg's run and its bbox lines, the filter addresses written 0x0.
std::pair<double, std::string> peer() {
    const auto start = std::chrono::steady_clock::now();
    const auto result = ChildProcess::run(WendlorinTests::ffmpegBBoxCommand(WENDLORIN_FFMPEG, take().movie));
    const double seconds = secondsSince(start);
    if (result.status != 0)
        throw std::runtime_error("ffmpeg failed: " + result.err);
    return {seconds, WendlorinTests::bboxLines(result.err)};
}

void ScanTake(benchmark::State& state) {
    const auto& movie = take().movie;
    const MovieFrameScanner scanner(PictureAnalysisParameters {}, FFmpegProfile::ffmpeg6.range, 8);
    double ours = 0, growth = 0, firstHalfGrowth = 0;
    FrameScan scan;
    for (auto _ : state) {
        const double before = residentMB();
        std::atomic<bool> done {false};
        std::vector<std::pair<double, double>> samples; // seconds into the scan, resident MB
        const auto start = std::chrono::steady_clock::now();
        std::jthread watcher([&] {
            while (!done) {
                samples.emplace_back(secondsSince(start), residentMB());
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        scan = scanner.scan(movie);
        const double seconds = secondsSince(start);
        ours += seconds;
        done = true;
        watcher.join();
        for (const auto& [at, resident] : samples) {
            growth = std::max(growth, resident - before);
            if (at < seconds / 2)
                firstHalfGrowth = std::max(firstHalfGrowth, resident - before);
        }
        benchmark::DoNotOptimize(scan.differences.data());
    }
    const auto [peerSeconds, peerLog] = peer();
    state.counters["vs_ffmpeg_bbox"] = ours / static_cast<double>(state.iterations()) / peerSeconds;
    state.counters["rss_growth_MB"] = growth;
    state.counters["rss_growth_first_half_MB"] = firstHalfGrowth;
    state.counters["frames"] = static_cast<double>(scan.frameCount);
    state.counters["log_equal"] = scan.bboxLog(FFmpegTimestampFormat::sixSignificantDigits) == peerLog ? 1 : 0;
}

BENCHMARK(ScanTake)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
