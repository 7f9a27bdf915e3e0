#include "DodedaZid/Model/Music.h"

#include <cmath>

#include "DodedaZid/Compiler/FrameRate.h"
#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/NumberField.h"

namespace DodedaZid {
namespace {

// Rounded to `decimals` places, halves away from zero.
double roundedTo(double value, double factor) { return std::round(value * factor) / factor; }

} // namespace

MusicBeatGrid MusicBeatGrid::fromJSON(const JSONValue& json, const std::string& path) {
    JSONReader reader(json, path);
    MusicBeatGrid grid;
    grid.bpm = reader.number("bpm");
    grid.firstBeatSeconds = reader.number("firstBeatSeconds");
    grid.confidence = reader.number("confidence");
    if (!(grid.bpm >= 30 && grid.bpm <= 300 && grid.firstBeatSeconds >= 0 && grid.confidence >= 0 &&
          grid.confidence <= 1))
        throw StudioError(path + ": bpm 30 to 300, firstBeatSeconds 0 or more, confidence 0 to 1.");
    return grid;
}

JSONValue MusicBeatGrid::json() const {
    JSONObject object;
    object.set("bpm", roundedTo(bpm, 1000));
    object.set("firstBeatSeconds", roundedTo(firstBeatSeconds, 1000));
    object.set("confidence", roundedTo(confidence, 100));
    return object;
}

std::int64_t MusicBeatGrid::beatFrame(std::int64_t frame, double startSeconds, const FrameRate& rate) const {
    const double fps = rate.value;
    const double beat = 60 / bpm;
    const double x = ((startSeconds + static_cast<double>(frame) / fps) - firstBeatSeconds) + (-0.5 / fps);
    const double n = std::ceil(x / beat);
    const double t = firstBeatSeconds + beat * n;
    const std::optional<std::int64_t> g = checkedInt64(std::round(fps * (t - startSeconds)));
    // With a tempo of at least 30 and a positive rate every quantity is finite; a frame
    // beyond 64 bits cannot be placed, so the frame stays where it was.
    if (!g || *g < frame)
        return frame;
    return *g;
}

Music Music::defaultsFor(std::string path) {
    Music music;
    music.path = std::move(path);
    music.gainDb = -16;
    music.duckDb = -10;
    music.fadeInSeconds = 0.6;
    music.fadeOutSeconds = 1.5;
    music.startSeconds = 0;
    music.outroStartSeconds = JSONField<double>::null();
    music.crossfadeSeconds = 1;
    music.targetLufs = JSONField<double>(-14);
    return music;
}

Music Music::fromJSON(const JSONValue& json, const std::string& path) {
    JSONReader reader(json, path);
    Music music;
    music.path = reader.string("path");
    music.gainDb = reader.optionalNumber("gainDb");
    music.duckDb = reader.optionalNumber("duckDb");
    music.fadeInSeconds = reader.optionalNumber("fadeInSeconds");
    music.fadeOutSeconds = reader.optionalNumber("fadeOutSeconds");
    music.startSeconds = reader.optionalNumber("startSeconds");
    music.outroStartSeconds = reader.field("outroStartSeconds", &finiteNumber);
    music.crossfadeSeconds = reader.optionalNumber("crossfadeSeconds");
    music.bpm = reader.field("bpm", &finiteNumber);
    music.beatsPerBar = reader.optionalInteger("beatsPerBar");
    music.targetLufs = reader.field("targetLufs", &finiteNumber);
    if (const JSONValue* grid = reader.object().get("beatGrid"); grid && !grid->isNull())
        music.beatGrid = std::make_shared<const MusicBeatGrid>(MusicBeatGrid::fromJSON(*grid, path + ".beatGrid"));
    return music;
}

JSONValue Music::json() const {
    JSONObject object;
    object.set("path", path);
    object.setIfPresent("gainDb", gainDb);
    object.setIfPresent("duckDb", duckDb);
    object.setIfPresent("fadeInSeconds", fadeInSeconds);
    object.setIfPresent("fadeOutSeconds", fadeOutSeconds);
    object.setIfPresent("startSeconds", startSeconds);
    object.set("outroStartSeconds", outroStartSeconds);
    object.setIfPresent("crossfadeSeconds", crossfadeSeconds);
    object.set("bpm", bpm);
    if (beatsPerBar)
        object.set("beatsPerBar", JSONValue::integer(*beatsPerBar));
    object.set("targetLufs", targetLufs);
    if (beatGrid)
        object.set("beatGrid", beatGrid->json());
    return object;
}

bool Music::operator==(const Music& other) const {
    const bool gridsEqual = beatGrid && other.beatGrid ? *beatGrid == *other.beatGrid : !beatGrid && !other.beatGrid;
    return path == other.path && gainDb == other.gainDb && duckDb == other.duckDb &&
           fadeInSeconds == other.fadeInSeconds && fadeOutSeconds == other.fadeOutSeconds &&
           startSeconds == other.startSeconds && outroStartSeconds == other.outroStartSeconds &&
           crossfadeSeconds == other.crossfadeSeconds && bpm == other.bpm && beatsPerBar == other.beatsPerBar &&
           targetLufs == other.targetLufs && gridsEqual;
}

} // namespace DodedaZid
