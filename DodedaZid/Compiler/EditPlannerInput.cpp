#include "DodedaZid/Compiler/EditPlannerState.h"

#include <charconv>
#include <cmath>

namespace DodedaZid::EditPlanner {

SceneInput::SceneInput(Tutorial tutorial, Scene scene, Take take, SourceMedia source,
                       std::map<std::string, VoiceEntry> voices, std::string captureStatus,
                       std::optional<PictureAnalysis> pictureAnalysis, std::optional<ClickRings> clickRings,
                       std::optional<TakeFraming> framingFacts, std::optional<TakeScan> takeScan,
                       std::vector<AnalysisSpan> appSound, bool isClip)
    : tutorial(std::move(tutorial)), scene(std::move(scene)), take(std::move(take)), source(std::move(source)),
      voices(std::move(voices)), captureStatus(std::move(captureStatus)), pictureAnalysis(std::move(pictureAnalysis)),
      clickRings(std::move(clickRings)), framingFacts(std::move(framingFacts)), takeScan(std::move(takeScan)),
      appSound(std::move(appSound)), isClip(isClip) {}

SceneCompileInput SceneInput::compile(const Scene& version, std::optional<bool> reduceUncovered) const {
    Tutorial copy = tutorial;
    if (reduceUncovered && copy.quality)
        copy.quality->reduceUncovered = *reduceUncovered;
    SceneCompileInput result(std::move(copy), version, take, source, voices, captureStatus, pictureAnalysis,
                             clickRings);
    if (framingFacts) {
        result.framingFacts.emplace(take.id, *framingFacts);
        result.actionSpans = ActionSpan::spans(*framingFacts);
        result.inputStarts = ActionInputStart::starts(*framingFacts);
    }
    if (takeScan)
        result.takeScans.emplace(take.id, *takeScan);
    result.appSound = appSound;
    result.isClip = isClip;
    return result;
}

namespace {

bool isManual(const std::optional<std::string>& origin) {
    return !origin || *origin != "auto";
}

template <typename Entry>
std::int64_t manualEntries(const std::vector<Entry>& entries) {
    std::int64_t count = 0;
    for (const auto& entry : entries)
        if (isManual(entry.origin))
            ++count;
    return count;
}

} // namespace

ManualEditCounts manualEditCounts(const std::vector<Scene>& scenes) {
    ManualEditCounts counts;
    for (const auto& scene : scenes) {
        if (scene.kind && *scene.kind == "title")
            continue;
        if (scene.edit.mode == EditMode::manual) {
            ++counts.manualTimelineScenes;
            continue;
        }
        const std::int64_t cuts = manualEntries(scene.edit.cuts);
        const std::int64_t speeds = scene.edit.speed ? manualEntries(*scene.edit.speed) : 0;
        const std::int64_t holds = manualEntries(scene.edit.holds);
        std::int64_t rangeTrims = 0;
        if (scene.range.startSeconds > 0.001 && isManual(scene.range.startOrigin))
            ++rangeTrims;
        if (scene.range.endSeconds && isManual(scene.range.endOrigin))
            ++rangeTrims;
        counts.cuts += cuts;
        counts.speeds += speeds;
        counts.holds += holds;
        counts.rangeTrims += rangeTrims;
        if (cuts + speeds + holds + rangeTrims > 0)
            ++counts.scenesWithManualEdits;
    }
    return counts;
}

std::string ManualEditCounts::breakdown() const {
    struct Piece {
        std::int64_t count;
        const char* one;
        const char* many;
    };
    const Piece pieces[] = {{cuts, "cut", "cuts"},
                            {speeds, "speed-up", "speed-ups"},
                            {holds, "pause", "pauses"},
                            {rangeTrims, "range trim", "range trims"}};
    std::string text;
    for (const auto& piece : pieces) {
        if (piece.count <= 0)
            continue;
        if (!text.empty())
            text += ", ";
        text += std::to_string(piece.count) + " " + (piece.count == 1 ? piece.one : piece.many);
    }
    return text;
}

std::string_view toString(ReplanMode mode) {
    return mode == ReplanMode::keepManual ? "keepManual" : "replaceAll";
}

std::optional<ReplanMode> parseReplanMode(std::string_view word) {
    if (word == "keepManual")
        return ReplanMode::keepManual;
    if (word == "replaceAll")
        return ReplanMode::replaceAll;
    return std::nullopt;
}

double roundTo(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

std::string fixed(double value, int decimals) {
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return "nan";
    return std::string(buffer, result.ptr);
}

} // namespace DodedaZid::EditPlanner
