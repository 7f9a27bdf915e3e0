#include "DodedaZid/Compiler/FrameRate.h"
#include "DodedaZid/Model/Music.h"
#include "DodedaZid/Model/TutorialAudio.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid {
namespace {

using ModelTests::failure;
using ModelTests::parse;

Music readMusic(const std::string& text) { return Music::fromJSON(parse(text), "$.music"); }

TEST(Music, ThreeStateFieldsKeepNullApartFromAbsence) {
    const Music music = readMusic(R"({"path": "m.wav", "gainDb": null, "outroStartSeconds": null,
        "bpm": 120, "targetLufs": null})");
    EXPECT_TRUE(music.outroStartSeconds.isNull());
    EXPECT_EQ(music.gainDb, std::nullopt);
    EXPECT_EQ(JSONWriter::stringify(music.json()),
              R"({"path":"m.wav","outroStartSeconds":null,"bpm":120,"targetLufs":null})");
    EXPECT_EQ(Music::fromJSON(music.json(), "$"), music);

    const Music bare = readMusic(R"({"path": "m.wav"})");
    EXPECT_TRUE(bare.outroStartSeconds.isAbsent());
    EXPECT_EQ(JSONWriter::stringify(bare.json()), R"({"path":"m.wav"})");
    EXPECT_NE(bare, music);
}

TEST(Music, DefaultsForAFile) {
    EXPECT_EQ(JSONWriter::stringify(Music::defaultsFor("music/bed.wav").json()),
              R"({"path":"music/bed.wav","gainDb":-16,"duckDb":-10,"fadeInSeconds":0.6,"fadeOutSeconds":1.5,)"
              R"("startSeconds":0,"outroStartSeconds":null,"crossfadeSeconds":1,"targetLufs":-14})");
}

TEST(Music, RefusesMisshapenMembers) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"gainDb": 1})", "$.music.path: must be string."},
        {R"({"path": "m.wav", "duckDb": "1"})", "$.music.duckDb: must be a number or null."},
        {R"({"path": "m.wav", "outroStartSeconds": "3"})", "$.music.outroStartSeconds: must be a finite number."},
        {R"({"path": "m.wav", "bpm": true})", "$.music.bpm: must be a finite number."},
        {R"({"path": "m.wav", "beatsPerBar": 4.5})", "$.music.beatsPerBar: must be an integer."},
        {R"({"path": "m.wav", "beatGrid": []})", "$.music.beatGrid: must be an object."},
        {R"({"path": "m.wav", "beatGrid": {"bpm": 29.9, "firstBeatSeconds": 0, "confidence": 1}})",
         "$.music.beatGrid: bpm 30 to 300, firstBeatSeconds 0 or more, confidence 0 to 1."},
        {R"({"path": "m.wav", "beatGrid": {"bpm": 120, "firstBeatSeconds": -0.1, "confidence": 1}})",
         "$.music.beatGrid: bpm 30 to 300, firstBeatSeconds 0 or more, confidence 0 to 1."},
        {R"({"path": "m.wav", "beatGrid": {"bpm": 120, "firstBeatSeconds": 0, "confidence": 1.01}})",
         "$.music.beatGrid: bpm 30 to 300, firstBeatSeconds 0 or more, confidence 0 to 1."},
        {R"({"path": "m.wav", "beatGrid": {"bpm": 120, "confidence": 1}})",
         "$.music.beatGrid.firstBeatSeconds: must be a finite number."},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(failure([&] { readMusic(text); }), message);
    }
}

TEST(MusicBeatGrid, WritesRoundedNumbersAndKeepsItsOwn) {
    const MusicBeatGrid edge = MusicBeatGrid::fromJSON(parse(R"({"bpm": 300, "firstBeatSeconds": 0, "confidence": 1})"), "$");
    EXPECT_EQ(edge.bpm, 300);
    const MusicBeatGrid grid{120.12345, 0.0004999, 0.125};
    EXPECT_EQ(JSONWriter::stringify(grid.json()), R"({"bpm":120.123,"firstBeatSeconds":0,"confidence":0.13})");
    EXPECT_EQ(grid.bpm, 120.12345);
}

TEST(MusicBeatGrid, PlacesAFrameOnTheNextBeat) {
    const FrameRate thirty(30, 1);
    const MusicBeatGrid grid{120, 0, 1};
    struct Case { std::int64_t frame; std::int64_t beat; };
    for (const Case c : {Case{0, 0}, Case{1, 15}, Case{15, 15}, Case{16, 30}}) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(grid.beatFrame(c.frame, 0, thirty), c.beat);
    }
    // A beat within half a frame before the frame counts as that frame.
    EXPECT_EQ((MusicBeatGrid{120, 0.49, 1}).beatFrame(15, 0, thirty), 15);
    // The music's start offset moves the beats on the output clock.
    EXPECT_EQ(grid.beatFrame(1, 0.25, thirty), 8);
}

TEST(TutorialAudio, LoudnessTargetAndKey) {
    auto audio = [](const std::string& text) { return TutorialAudio::fromJSON(parse(text), "$.audio"); };
    EXPECT_EQ(TutorialAudio::target(std::nullopt), -16);
    EXPECT_EQ(TutorialAudio::target(audio(R"({"targetLufs": null})")), std::nullopt);
    EXPECT_EQ(TutorialAudio::target(audio(R"({"targetLufs": -20})")), -20);
    EXPECT_EQ(TutorialAudio::target(audio("{}")), -16);

    EXPECT_EQ(audio(R"({"music": "requested", "musicLevel": {"belowVoiceDb": 20, "raiseDb": 0}})").keyJSON(),
              std::nullopt);
    EXPECT_EQ(JSONWriter::stringify(*audio(R"({"targetLufs": null})").keyJSON()), R"({"targetLufs":null})");
    EXPECT_EQ(JSONWriter::stringify(*audio(R"({"appSound": {}})").keyJSON()), R"({"appSound":{}})");

    const TutorialAudio full = audio(R"({"appSound": {"play": false}, "musicLevel": {"raiseDb": 3, "belowVoiceDb": 12},
        "music": "none", "targetLufs": -18})");
    EXPECT_EQ(JSONWriter::stringify(full.json()),
              R"({"targetLufs":-18,"music":"none","musicLevel":{"belowVoiceDb":12,"raiseDb":3},"appSound":{"play":false}})");
    EXPECT_EQ(TutorialAudio::fromJSON(full.json(), "$"), full);
    EXPECT_EQ(JSONWriter::stringify(audio("{}").json()), "{}");
}

TEST(TutorialAudio, RefusesMisshapenMembers) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"([])", "$.audio: must be an object."},
        {R"({"targetLufs": "loud"})", "$.audio.targetLufs: must be a finite number."},
        {R"({"music": 1})", "$.audio.music: must be string or null."},
        {R"({"musicLevel": {"belowVoiceDb": 12}})", "$.audio.musicLevel.raiseDb: must be a finite number."},
        {R"({"musicLevel": 1})", "$.audio.musicLevel: must be an object."},
        {R"({"appSound": {"play": 1}})", "$.audio.appSound.play: must be boolean."},
        {R"({"appSound": {"gainDb": "0"}})", "$.audio.appSound.gainDb: must be a number or null."},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(failure([&] { TutorialAudio::fromJSON(parse(text), "$.audio"); }), message);
    }
}

} // namespace
} // namespace DodedaZid
