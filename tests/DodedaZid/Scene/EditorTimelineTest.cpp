#include "EditTestSupport.h"

#include <cmath>

using namespace DodedaZid;
using namespace DodedaZid::SceneEditing;
using SceneTests::failure;

namespace {

const FrameRate thirty = FrameRate::parse("30");

// Three 30-frame play shots at 30 frames a second, the middle one removed.
std::vector<Shot> threeShotsMiddleRemoved() {
    return editorLayout(std::vector<EditShot>{EditShot::play("a", 0, 1), EditShot::play("b", 1, 2, std::nullopt, true),
                                              EditShot::play("c", 2, 3)},
                        thirty);
}

} // namespace

TEST(EditorTimeline, LaysEveryShotOnTheEditorLineAndOnlyKeptOnesOnTheOutput) {
    const auto shots = threeShotsMiddleRemoved();
    ASSERT_EQ(shots.size(), 3u);
    const std::vector<std::int64_t> editor = {*shots[0].editorStartFrame, *shots[0].editorEndFrame,
                                              *shots[1].editorStartFrame, *shots[1].editorEndFrame,
                                              *shots[2].editorStartFrame, *shots[2].editorEndFrame};
    const std::vector<std::int64_t> output = {*shots[0].outputStartFrame, *shots[0].outputEndFrame,
                                              *shots[1].outputStartFrame, *shots[1].outputEndFrame,
                                              *shots[2].outputStartFrame, *shots[2].outputEndFrame};
    EXPECT_EQ(editor, (std::vector<std::int64_t>{0, 30, 30, 60, 60, 90}));
    EXPECT_EQ(output, (std::vector<std::int64_t>{0, 30, 30, 30, 30, 60}));

    // Edit shots become compiled shots with their ids, unset times as not-a-number, and
    // no reason or source.
    const auto hold = editorLayout(std::vector<EditShot>{EditShot::hold("h", 4, 0.5)}, thirty);
    EXPECT_EQ(hold[0].id, std::optional<std::string>("h"));
    EXPECT_EQ(hold[0].outputFrames, 15);
    EXPECT_EQ(hold[0].atSeconds, 4);
    EXPECT_TRUE(std::isnan(hold[0].startSeconds));
    EXPECT_EQ(hold[0].reason, "");
    EXPECT_EQ(hold[0].sourceId, "");
}

TEST(EditorTimeline, MapsTimesBetweenTheLines) {
    const auto shots = threeShotsMiddleRemoved();
    struct Case {
        double seconds;
        double output;
    };
    for (const Case& c : std::vector<Case>{{1.5, 1.0}, {0.5, 0.5}, {2.5, 1.5}, {10, 2.0}, {-3, 0}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_DOUBLE_EQ(editorToOutput(shots, c.seconds, thirty), c.output);
    }
    EXPECT_DOUBLE_EQ(outputToEditor(shots, 1.0, thirty, "left"), 1.0);
    EXPECT_DOUBLE_EQ(outputToEditor(shots, 1.0, thirty, "right"), 2.0);
    EXPECT_DOUBLE_EQ(outputToEditor(shots, -1, thirty, "right"), 0);
    EXPECT_DOUBLE_EQ(outputToEditor(shots, 9, thirty, "right"), 3.0);
    EXPECT_EQ(editorToOutput({}, 1, thirty), 0);
    EXPECT_EQ(outputToEditor({}, 1, thirty, "left"), 0);
}

TEST(EditorTimeline, VoicePiecesSkipRemovedPassages) {
    const auto shots = threeShotsMiddleRemoved();
    EXPECT_EQ(voicePieces(shots, 0.5, 1.5, thirty), (std::vector<Piece>{{0.5, 1.0}, {2.0, 2.5}}));
    // Over consecutive kept shots a clip stays one piece.
    const auto kept = editorLayout(std::vector<EditShot>{EditShot::play("a", 0, 1), EditShot::play("b", 5, 6)}, thirty);
    EXPECT_EQ(voicePieces(kept, 0.25, 1.75, thirty), (std::vector<Piece>{{0.25, 1.75}}));
    EXPECT_TRUE(voicePieces(shots, 3, 4, thirty).empty());
}

TEST(EditorTimeline, LanesKeepOverlappingClipsApart) {
    const auto lanes = voiceLanes({{"c", 2, 4, 0}, {"a", 0, 2, 0}, {"b", 1, 3, 0}});
    EXPECT_EQ(lanes, (std::vector<LaneClip>{{"a", 0, 2, 0}, {"b", 1, 3, 1}, {"c", 2, 4, 0}}));
    // Equal starts go by the ids as English sorts them ("a" before "B"), not by code units.
    const auto tied = voiceLanes({{"B", 1, 2, 0}, {"a", 1, 2, 0}, {"a", 0, 0.5, 0}});
    EXPECT_EQ(tied, (std::vector<LaneClip>{{"a", 0, 0.5, 0}, {"a", 1, 2, 0}, {"B", 1, 2, 1}}));
}

TEST(EditorTimeline, FramesOfAnEditShot) {
    struct Case {
        std::string name;
        EditShot shot;
        std::int64_t frames;
        bool sped;
    };
    const std::vector<Case> cases = {
        {"short hold", EditShot::hold("h", 1, 0.01), 1, false},
        {"play rounding up", EditShot::play("p", 0, 1.05), 32, false},
        {"speed 1", EditShot::play("p", 0, 1, 1.0), 30, false},
        {"speed below 1", EditShot::play("p", 0, 1, 0.5), 30, false},
        {"sped", EditShot::play("p", 0, 10, 3.0), 100, true},
        {"speed 2.9", EditShot::play("p", 0, 1, 2.9), 11, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shotFrames(c.shot, thirty), c.frames);
        EXPECT_EQ(sped(c.shot, thirty), c.sped);
    }
    EXPECT_DOUBLE_EQ(stepOf(EditShot::play("p", 0, 10, 3.0), thirty), 0.1);
    EXPECT_DOUBLE_EQ(stepOf(EditShot::play("p", 0, 10, 3.0), thirty, 50), 0.2);
    EXPECT_DOUBLE_EQ(stepOf(EditShot::play("p", 0, 10), thirty), 1.0 / 30);

    // Times that give no frame count are refused rather than converted.
    EditShot untimed;
    untimed.id = "g";
    untimed.type = ShotKind::graphic;
    EXPECT_EQ(failure([&] { shotFrames(untimed, thirty); }), "The passage g has no valid length.");
    EXPECT_EQ(failure([&] { shotFrames(EditShot::hold("h", 0, 1e300), thirty); }), "The passage h has no valid length.");
    EXPECT_EQ(failure([&] { shotFrames(EditShot::play("p", 0, 1e300, 2.0), thirty); }),
              "A sped passage of 1e+300 seconds at speed 2 has no frame count.");
}
