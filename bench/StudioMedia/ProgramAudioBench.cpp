// The program audio of a ten-minute tutorial (60 narration voices, looped music under them
// with ducking, app sound, normalisation to -16 LUFS) against ffmpeg mixing the same files
// with amix and normalising with loudnorm, in one run. The benchmark's time is ours; the
// counters give the time ratio (ours / ffmpeg) and how far the resident memory grows while
// the whole program is read (it stays flat: ranges of at most 48,000 samples).
//
// ffmpeg's time is that of the whole program: start, reading the files, delaying each
// voice, mixing, the two-pass-free loudnorm and discarding the output.
#include "StudioMedia/Audio/ProgramAudio.h"
#include "bench/BenchSupport.h"
#include "tests/Support/ChildProcess.h"
#include "tests/Support/TemporaryFolder.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <unistd.h>

using namespace StudioMedia;
using WendlorinBench::residentMB;
using WendlorinBench::secondsSince;
using WendlorinTests::ChildProcess;

namespace {

constexpr std::int64_t totalSamples = 600 * 48000;
constexpr int voiceCount = 60;
constexpr std::int64_t voiceSamples = 7 * 48000;

void ffmpeg(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {WENDLORIN_FFMPEG, "-hide_banner", "-loglevel", "error", "-nostdin", "-y"});
    const auto result = ChildProcess::run(arguments);
    if (result.status != 0)
        throw std::runtime_error("ffmpeg failed: " + result.err);
}

void makeWAV(const std::filesystem::path& path, const std::string& source, double seconds, int channels) {
    std::filesystem::create_directories(path.parent_path());
    ffmpeg({"-f", "lavfi", "-i", source, "-t", std::to_string(seconds), "-ac", std::to_string(channels), "-ar", "48000",
            "-c:a", "pcm_s16le", "-fflags", "+bitexact", "-flags:a", "+bitexact", "-map_metadata", "-1",
            path.string()});
}

std::int64_t voiceStart(int i) { return 48000 + static_cast<std::int64_t>(i) * 9 * 48000 + (i % 3) * 12000; }

struct Tutorial {
    WendlorinTests::TemporaryFolder folder;
    AudioPlan plan;

    Tutorial() {
        const auto& root = folder.path();
        for (int i = 0; i < voiceCount; ++i) {
            const double pitch = 140 + 23 * (i % 5), level = 0.15 + 0.05 * (i % 4);
            makeWAV(root / ("voices/line" + std::to_string(i) + ".wav"),
                    "aevalsrc=" + std::to_string(level) + "*sin(2*PI*(" + std::to_string(pitch) +
                        "+30*sin(2*PI*2*t))*t)*(0.55+0.45*sin(2*PI*" + std::to_string(3 + i % 4) + "*t)):s=48000",
                    7, 1);
        }
        makeWAV(root / "music/bed.wav",
                "aevalsrc=0.25*sin(2*PI*110*t)*(0.6+0.4*sin(2*PI*2*t))+0.1*sin(2*PI*440*t)|"
                "0.25*sin(2*PI*165*t)*(0.6+0.4*sin(2*PI*2*t))+0.1*sin(2*PI*660*t):s=48000",
                90, 2);
        plan.totalSamples = totalSamples;
        plan.sampleRate = 48000;
        plan.totalFrames = 17982;
        plan.rate = FrameRate{30000, 1001};
        for (int i = 0; i < voiceCount; ++i)
            plan.beats.push_back(NarrationBeat{"line" + std::to_string(i), voiceStart(i), voiceSamples,
                                               "voices/line" + std::to_string(i) + ".wav", {}, false, {}});
        MusicSettings music;
        music.path = "music/bed.wav";
        music.loop = true;
        music.belowVoiceDb = 20;
        music.targetLufs = -16;
        plan.music = music;
    }

    std::vector<std::string> peerCommand() const {
        std::vector<std::string> arguments = {WENDLORIN_FFMPEG, "-hide_banner", "-loglevel", "error", "-nostdin"};
        std::string graph;
        for (int i = 0; i < voiceCount; ++i) {
            arguments.insert(arguments.end(), {"-i", (folder.path() / ("voices/line" + std::to_string(i) + ".wav")).string()});
            const auto delay = std::to_string(voiceStart(i) * 1000 / 48000);
            graph += "[" + std::to_string(i) + "]adelay=" + delay + "|" + delay + "[v" + std::to_string(i) + "];";
        }
        arguments.insert(arguments.end(), {"-stream_loop", "-1", "-i", (folder.path() / "music/bed.wav").string()});
        graph += "[" + std::to_string(voiceCount) + "]atrim=0:600,volume=-12dB[m];";
        for (int i = 0; i < voiceCount; ++i)
            graph += "[v" + std::to_string(i) + "]";
        graph += "[m]amix=inputs=" + std::to_string(voiceCount + 1) +
                 ":normalize=0:duration=longest,atrim=0:600,loudnorm=I=-16:TP=-1.5";
        arguments.insert(arguments.end(), {"-filter_complex", graph, "-f", "null", "-"});
        return arguments;
    }
};

const Tutorial& tutorial() {
    static const Tutorial instance;
    return instance;
}

double peerSeconds() {
    const auto start = std::chrono::steady_clock::now();
    const auto result = ChildProcess::run(tutorial().peerCommand());
    if (result.status != 0)
        throw std::runtime_error("ffmpeg failed: " + result.err);
    return secondsSince(start);
}

void Prepare(benchmark::State& state) {
    const auto& t = tutorial();
    const auto music = ProgramAudioRenderer::loadMusic(t.plan, t.folder.path());
    double ours = 0;
    for (auto _ : state) {
        ProjectVoiceFiles files(t.folder.path());
        const auto start = std::chrono::steady_clock::now();
        ProgramAudioRenderer renderer(t.plan, files, music, nullptr, JSMath::Contraction::v8Arm64);
        renderer.prepare();
        ours += secondsSince(start);
        benchmark::DoNotOptimize(renderer.gainDb());
    }
    const double peer = peerSeconds();
    state.counters["vs_ffmpeg_amix_loudnorm"] = ours / static_cast<double>(state.iterations()) / peer;
}

void FullRender(benchmark::State& state) {
    const auto& t = tutorial();
    const auto music = ProgramAudioRenderer::loadMusic(t.plan, t.folder.path());
    double ours = 0, growth = 0, largest = 0, lufs = 0;
    for (auto _ : state) {
        ProjectVoiceFiles files(t.folder.path());
        const auto start = std::chrono::steady_clock::now();
        ProgramAudioRenderer renderer(t.plan, files, music, nullptr, JSMath::Contraction::v8Arm64);
        double before = 0;
        std::int64_t chunks = 0;
        renderer.render([&](const AudioChunk& chunk) {
            // Memory is compared from the first range on: what prepare() made stays.
            if (chunks++ == 0)
                before = residentMB();
            largest = std::max(largest, static_cast<double>(chunk.count));
            if (chunks % 64 == 0)
                growth = std::max(growth, residentMB() - before);
            benchmark::DoNotOptimize(chunk.program->first.data());
        });
        ours += secondsSince(start);
        lufs = *renderer.outputLufs();
    }
    const double peer = peerSeconds();
    state.counters["vs_ffmpeg_amix_loudnorm"] = ours / static_cast<double>(state.iterations()) / peer;
    state.counters["rss_growth_MB"] = growth;
    state.counters["largest_range"] = largest;
    state.counters["output_LUFS"] = lufs;
}

BENCHMARK(Prepare)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(FullRender)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
