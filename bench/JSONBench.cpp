// Parse and write a generated document of about 1 MB, the path every project document
// takes. The peer is a single pass over the same bytes that counts the structural
// characters, the least work any parser does; "vsScan" is the time per pass divided by
// the peer's time, measured in the same run.
#include "DodedaZid/JSON/Hashing.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>

using namespace DodedaZid;

namespace {

std::string makeDocument() {
    std::mt19937 random(42);
    JSONValue::Array scenes;
    while (true) {
        JSONObject scene;
        scene.set("id", "scene-" + std::to_string(random() % 1000000));
        scene.set("title", "Open the \"settings\" caf\xC3\xA9 panel \xE2\x80\x94 step " + std::to_string(scenes.size()));
        scene.set("selectedTakeId", nullptr);
        JSONValue::Array lines;
        for (int i = 0; i < 6; ++i) {
            JSONObject line;
            line.set("id", "voice-" + std::to_string(random()));
            line.set("text", "Click the button labelled /Save/ and wait\nfor the dialog.");
            line.set("startSeconds", static_cast<double>(random() % 100000) / 1000.0);
            line.set("gain", 0.1 * static_cast<double>(random() % 10));
            std::string event = "e";
            event += std::to_string(i);
            line.set("anchor", JSONValue::object({{"event", event}, {"offset", -0.25}}));
            lines.push_back(JSONValue(std::move(line)));
        }
        scene.set("narration", JSONValue(std::move(lines)));
        scene.set("rect", JSONValue::array({12, 34, 1920, 1080}));
        scene.set("enabled", random() % 2 == 0);
        scenes.push_back(JSONValue(std::move(scene)));
        if (scenes.size() % 100 != 0)
            continue;
        std::string text = JSONWriter::pretty(JSONValue(JSONValue::object({{"version", 2}, {"scenes", scenes}})));
        if (text.size() >= 1'000'000)
            return text;
    }
}

const std::string& document() {
    static const std::string text = makeDocument();
    return text;
}

std::size_t scan(const std::string& text) {
    std::size_t structural = 0;
    for (const char c : text)
        structural += c == '{' || c == '[' || c == '"' || c == ',' || c == ':';
    return structural;
}

// Seconds per pass of the peer over the document.
double scanSeconds() {
    static const double seconds = [] {
        const auto& text = document();
        const int passes = 200;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < passes; ++i)
            benchmark::DoNotOptimize(scan(text));
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / passes;
    }();
    return seconds;
}

void report(benchmark::State& state, double seconds) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document().size()));
    state.counters["vsScan"] = seconds / static_cast<double>(state.iterations()) / scanSeconds();
}

template <class Pass>
void measure(benchmark::State& state, Pass pass) {
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pass();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    report(state, seconds);
}

void Parse(benchmark::State& state) {
    measure(state, [] { benchmark::DoNotOptimize(JSONParser::parse(document())); });
}

void Stringify(benchmark::State& state) {
    const auto value = JSONParser::parse(document());
    measure(state, [&] { benchmark::DoNotOptimize(JSONWriter::stringify(value)); });
}

void Pretty(benchmark::State& state) {
    const auto value = JSONParser::parse(document());
    measure(state, [&] { benchmark::DoNotOptimize(JSONWriter::pretty(value)); });
}

void Canonical(benchmark::State& state) {
    const auto value = JSONParser::parse(document());
    measure(state, [&] { benchmark::DoNotOptimize(JSONWriter::canonical(value)); });
}

void ParseAndStringify(benchmark::State& state) {
    measure(state, [] { benchmark::DoNotOptimize(JSONWriter::stringify(JSONParser::parse(document()))); });
}

void Fingerprint(benchmark::State& state) {
    const auto value = JSONParser::parse(document());
    measure(state, [&] { benchmark::DoNotOptimize(fingerprint(value)); });
}

} // namespace

BENCHMARK(Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(Stringify)->Unit(benchmark::kMillisecond);
BENCHMARK(Pretty)->Unit(benchmark::kMillisecond);
BENCHMARK(Canonical)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseAndStringify)->Unit(benchmark::kMillisecond);
BENCHMARK(Fingerprint)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Make the document and measure the peer before any measured pass.
    scanSeconds();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::AddCustomContext("documentBytes", std::to_string(document().size()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
