// 1080p frames of the built-in motion graphics as the frame compositor draws them: a plain
// kit's chapter panel (Fernhale, with its panel, edge, watermark and logo pictures and its
// own font file) and the Bramel title card over its brand backdrop. Each runs on one
// thread and on every core, a canvas per thread, sweeping the graphic's whole duration;
// "fps" is frames per second of all threads together.
//
// The bitmap canvas paints under one process-wide drawing lock, so threads share the
// painting rather than run it side by side. What that costs shows three ways: "scaling"
// (the frames per second of N threads over N times those of one, measured in the same run
// before the timed loop), "lockedShare" (the share of a frame's time spent inside painting
// operations, measured on one thread by a canvas that times them) and the Lock benchmark
// (taking and releasing the lock with nothing to paint, on one thread and on every core).
#include "GraphicsKit/BuiltIn/BuiltInRenderer.h"
#include "GraphicsKit/Canvas/BrandFontSet.h"
#include "GraphicsKit/Canvas/CoreGraphicsCanvas.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Pictures/PNG.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>
#include <vector>

using namespace GraphicsKit;

namespace {

constexpr int frameWidth = 1920;
constexpr int frameHeight = 1080;
constexpr int framesPerSweep = 90;

std::optional<CanvasImage> picture(const std::filesystem::path& folder, const std::optional<std::string>& file,
                                   const std::string& name) {
    if (!file)
        return std::nullopt;
    auto pixels = std::make_shared<const PlatformKit::PixelPicture>(
        PlatformKit::decodePNG(PlatformKit::readRegularFile(folder / *file, 64 << 20)));
    return CanvasImage(name, pixels);
}

struct Scene {
    BuiltInRenderer renderer;
    std::shared_ptr<const CoreTextMeasurer> measurer;
    Graphic graphic;
    bool backdrop = false;

    // One frame at the i-th step of the graphic's duration.
    void draw(CoreGraphicsCanvas& canvas, int i) const {
        const double duration = BuiltInRenderer::defaultDuration(graphic);
        const double t = duration * i / framesPerSweep;
        if (backdrop)
            renderer.drawBackground(std::nullopt, {}, canvas);
        else
            canvas.reset(BrandColor(24, 26, 30, 1));
        renderer.drawGraphic(graphic, t, std::nullopt, canvas);
    }
};

const Scene& chapterPanel() {
    static const Scene scene = [] {
        const BrandKit& kit = BrandKit::fernhale();
        const auto folder = BrandKit::fernhaleFolder();
        BrandImages images{picture(folder, kit.logo->file, "logo"), picture(folder, kit.artwork->panel, "panel"),
                           picture(folder, kit.artwork->panelEdge, "edge"),
                           picture(folder, kit.artwork->watermark, "watermark")};
        auto fonts = std::make_shared<const BrandFontSet>(kit, folder);
        return Scene{BuiltInRenderer(kit, images), std::make_shared<const CoreTextMeasurer>(fonts),
                     Graphic::fromJSON(DodedaZid::JSONParser::parse(
                         R"({"template":"panel","heading":"01 · Create","lines":["Start a new site"]})")),
                     false};
    }();
    return scene;
}

const Scene& bramelTitleCard() {
    static const Scene scene = [] {
        const BrandKit& kit = BrandKit::bramel();
        auto fonts = std::make_shared<const BrandFontSet>(kit, BrandKit::builtInFolder("bramel"));
        return Scene{BuiltInRenderer(kit, BrandImages{}), std::make_shared<const CoreTextMeasurer>(fonts),
                     Graphic::fromJSON(DodedaZid::JSONParser::parse(
                         R"({"template":"title","heading":"Tutorial","lines":["Build something","worth sharing"],
                             "note":"A step-by-step guide"})")),
                     true};
    }();
    return scene;
}

// Frames per second of `threads` threads sweeping the scene for about the given time.
double measuredRate(const Scene& scene, int threads, std::chrono::milliseconds length) {
    std::atomic<long> frames = 0;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int k = 0; k < threads; ++k)
        workers.emplace_back([&] {
            CoreGraphicsCanvas canvas(frameWidth, frameHeight, scene.measurer);
            for (int i = 0; std::chrono::steady_clock::now() - start < length; ++i) {
                scene.draw(canvas, i % framesPerSweep);
                frames += 1;
            }
        });
    for (auto& worker : workers)
        worker.join();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<double>(frames) / elapsed.count();
}

// A bitmap canvas that adds up the time its painting operations take (they hold the
// drawing lock); the rest of a frame (paths, state, text measuring) runs outside it.
class TimedCanvas : public CoreGraphicsCanvas {
public:
    using CoreGraphicsCanvas::CoreGraphicsCanvas;
    std::chrono::nanoseconds painting{0};

    void fill() override { timed([&] { CoreGraphicsCanvas::fill(); }); }
    void fill(std::string_view path) override { timed([&] { CoreGraphicsCanvas::fill(path); }); }
    void fillRect(double x, double y, double w, double h) override {
        timed([&] { CoreGraphicsCanvas::fillRect(x, y, w, h); });
    }
    void fillText(std::string_view text, double x, double y) override {
        timed([&] { CoreGraphicsCanvas::fillText(text, x, y); });
    }
    void drawImage(const CanvasImage& image, double x, double y, double w, double h) override {
        timed([&] { CoreGraphicsCanvas::drawImage(image, x, y, w, h); });
    }

private:
    template <typename Body> void timed(Body&& body) {
        const auto start = std::chrono::steady_clock::now();
        body();
        painting += std::chrono::steady_clock::now() - start;
    }
};

double lockedShare(const Scene& scene) {
    TimedCanvas canvas(frameWidth, frameHeight, scene.measurer);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < framesPerSweep; ++i)
        scene.draw(canvas, i);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double>(canvas.painting).count() / elapsed.count();
}

void run(benchmark::State& state, const Scene& scene) {
    const int threads = state.threads();
    // Measured once per scene and thread count: the benchmark calls this function again
    // while it settles on an iteration count.
    static std::map<std::pair<const Scene*, int>, double> measured;
    if (state.thread_index() == 0) {
        auto [entry, added] = measured.try_emplace({&scene, threads}, 0.0);
        if (added)
            entry->second = threads > 1 ? measuredRate(scene, threads, std::chrono::milliseconds(1500)) /
                                              (threads * measuredRate(scene, 1, std::chrono::milliseconds(1500)))
                                        : lockedShare(scene);
        state.counters[threads > 1 ? "scaling" : "lockedShare"] = entry->second;
    }
    CoreGraphicsCanvas canvas(frameWidth, frameHeight, scene.measurer);
    int i = 0;
    for (auto _ : state) {
        scene.draw(canvas, i % framesPerSweep);
        benchmark::DoNotOptimize(canvas.picture().bytes.data());
        ++i;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void ChapterPanel(benchmark::State& state) { run(state, chapterPanel()); }
void BramelTitleCard(benchmark::State& state) { run(state, bramelTitleCard()); }

void Lock(benchmark::State& state) {
    for (auto _ : state)
        CoreGraphicsCanvas::serialized([] { benchmark::ClobberMemory(); });
    state.counters["perSecond"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

int cores() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

} // namespace

BENCHMARK(ChapterPanel)->Unit(benchmark::kMillisecond)->UseRealTime()->Threads(1)->Threads(cores());
BENCHMARK(BramelTitleCard)->Unit(benchmark::kMillisecond)->UseRealTime()->Threads(1)->Threads(cores());
BENCHMARK(Lock)->UseRealTime()->Threads(1)->Threads(cores());

BENCHMARK_MAIN();
