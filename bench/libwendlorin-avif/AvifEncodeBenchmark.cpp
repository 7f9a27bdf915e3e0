// The AVIF still encoder against avifenc, in one run, on the same 1080p picture with
// the application's settings: quality 75 (avifenc: its quantizer, 16), speed 6,
// 4 threads, 4:4:4, sRGB code points, full range. The benchmark's time is the library's;
// the counters give the time ratio (library / avifenc), the size ratio and the PSNR of
// each still against the picture.
//
// avifenc's time is that of the whole program: start, reading the PNG, encoding and
// writing the file.
#include "tests/Support/TemporaryFolder.h"
#include "tests/libwendlorin-avif/AvifStills.h"

#include <benchmark/benchmark.h>
#include <chrono>

using namespace WendlorinTests;

namespace {

constexpr uint32_t pictureWidth = 1920;
constexpr uint32_t pictureHeight = 1080;

// ffmpeg's test pattern: colour bars, gradients, text and sharp edges, as in a screen
// recording's still.
struct BenchPicture {
    TemporaryFolder folder;
    Picture picture;

    BenchPicture() {
        runProgram({WENDLORIN_FFMPEG, "-v", "error", "-y", "-f", "lavfi", "-i",
                    "testsrc2=size=1920x1080:rate=1", "-frames:v", "1", "-pix_fmt", "rgb24", png().string()});
        runProgram({WENDLORIN_FFMPEG, "-v", "error", "-y", "-i", png().string(), "-f", "rawvideo", "-pix_fmt",
                    "rgba", (folder / "picture.rgba").string()});
        picture = readRawPicture(folder / "picture.rgba", pictureWidth, pictureHeight);
    }
    std::filesystem::path png() const { return folder / "picture.png"; }
    std::filesystem::path peerOutput() const { return folder / "avifenc.avif"; }
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void LibraryAgainstAvifenc(benchmark::State& state) {
    static const BenchPicture input;
    // clang-format off
    const std::vector<std::string> avifenc = {
        WENDLORIN_AVIFENC, "--speed", "6", "--jobs", "4", "--codec", "aom", "--yuv", "444",
        "--min", "16", "--max", "16", "--cicp", "1/13/6", "--range", "full",
        input.png().string(), input.peerOutput().string()};
    // clang-format on

    std::vector<uint8_t> ours;
    double librarySeconds = 0;
    double avifencSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        ours = encodeStill(input.picture);
        double library = secondsSince(start);

        start = std::chrono::steady_clock::now();
        runProgram(avifenc);
        avifencSeconds += secondsSince(start);

        librarySeconds += library;
        state.SetIterationTime(library);
    }

    const std::vector<uint8_t> theirs = readFile(input.peerOutput());
    const double iterations = double(state.iterations());
    state.counters["library_ms"] = librarySeconds / iterations * 1000;
    state.counters["avifenc_ms"] = avifencSeconds / iterations * 1000;
    state.counters["time_ratio"] = librarySeconds / avifencSeconds;
    state.counters["library_bytes"] = double(ours.size());
    state.counters["avifenc_bytes"] = double(theirs.size());
    state.counters["size_ratio"] = double(ours.size()) / double(theirs.size());
    state.counters["library_psnr_dB"] = rgbPSNR(input.picture, decodeStill(ours));
    state.counters["avifenc_psnr_dB"] = rgbPSNR(input.picture, decodeStill(theirs));
}

} // namespace

BENCHMARK(LibraryAgainstAvifenc)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
