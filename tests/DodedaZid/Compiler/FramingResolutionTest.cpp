#include "DodedaZid/Compiler/FramingResolution.h"

#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "tests/DodedaZid/Compiler/CompilerTestSupport.h"
#include "tests/DodedaZid/Compiler/FramingTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <unistd.h>

using namespace DodedaZid;
using namespace DodedaZid::FramingCompiler;

namespace {

using FramingTests::tenSeconds;

ShownTake take() {
    ShownTake shown;
    shown.take.id = "take-1";
    shown.take.events = {CaptureEvent("e1", 2, "action", "Click", false), CaptureEvent("e2", 5, "action", "Type", false),
                         CaptureEvent("e3", 8, "action", "Save", false)};
    shown.sourceId = "movie";
    shown.width = 2880;
    shown.height = 1800;
    auto click = FramingTests::actionAt("e1", "click", "Click Settings", 2);
    click.target = FrameRect{400, 300, 120, 40};
    click.textPoints = 12;
    TakeFraming::Action typing = click;
    typing.eventId = "e2";
    typing.tool = "type";
    typing.description = "Type the name";
    typing.segmentStart = 4.5;
    typing.inputEnd = 5;
    typing.target = FrameRect{500, 400, 600, 40};
    auto facts = FramingTests::factsOf({click, typing});
    facts.cursor = {TakeFraming::Point{1.0, 1500, 1200}, TakeFraming::Point{1.9, 460, 320},
                    TakeFraming::Point{4.0, 700, 420}};
    shown.facts = facts;
    return shown;
}

FramingShot shotAt(std::string event, FramingView view, double offset = 0) {
    return FramingShot::make(FramingAt(std::move(event), offset), std::move(view));
}

// A zoom onto the settings at e1, and back out to the canvas at e3.
Framing zoomAndBack() {
    Framing framing;
    framing.shots = {shotAt("e1", FramingView::ofRect({0, 0, 1920, 1080})), shotAt("e3", FramingView::canvas())};
    return framing;
}

Resolution resolved(const Framing& framing, const std::vector<FramingPicture::ZoomOff>& zoomsOff = {},
                    const std::vector<CameraEdits::Off>& agentOff = {}, const std::set<std::int64_t>& agentShots = {}) {
    return resolve(framing, tenSeconds(), take(), {}, {1920, 1080}, std::nullopt, zoomsOff, Join{}, {}, agentOff,
                   agentShots);
}

std::string written(const Resolution& resolution) {
    return JSONWriter::stringify(resolution.framing.json());
}

// A scene with every kind of key and finding, for the byte-identity checks.
Resolution busyScene() {
    Framing framing = zoomAndBack();
    framing.shots.push_back(shotAt("e2", FramingView::ofFocus("e2")));
    framing.shots.push_back(shotAt("e2", FramingView::window(), 0.2));
    framing.regions = {FramingRegion("e2", FramingRegion::Role::result, {2000, 1500, 600, 200})};
    return resolve(framing, tenSeconds(), take(), {}, {1920, 1080},
                   JSONObject{{"padding", 0.05}, {"cursor", JSONValue::object({{"style", "hand"}})}}, {}, Join{}, {}, {},
                   {});
}

} // namespace

TEST(FramingResolution, ZoomsOfThePlacedCamera) {
    const auto resolution = resolved(zoomAndBack());
    EXPECT_EQ(resolution.warnings, resolution.framing.warnings);
    ASSERT_EQ(resolution.framing.warnings.size(), resolution.framing.findings.size());
    for (std::size_t i = 0; i < resolution.warnings.size(); ++i)
        EXPECT_EQ(resolution.warnings[i], resolution.framing.findings[i].message);
    const auto& keys = resolution.framing.keys;
    ASSERT_EQ(keys.size(), 3u);
    ASSERT_EQ(resolution.framing.zooms.size(), 1u);
    const auto& zoom = resolution.framing.zooms[0];
    EXPECT_EQ(zoom.start, keys[1].frame);
    EXPECT_EQ(zoom.end, keys[2].frame + keys[2].frames);
    EXPECT_EQ(zoom.sourceId, "movie");
    EXPECT_EQ(zoom.take, "take-1");
    EXPECT_EQ(zoom.event, "e1");
    EXPECT_EQ(zoom.events, std::vector<std::string>{"e1"});
    EXPECT_EQ(zoom.label, "Click Settings");
    EXPECT_TRUE(zoom.pans.empty());
    EXPECT_FALSE(zoom.off);
    // The move back out returns to the view before the zoom, so it belongs to it.
    EXPECT_EQ(zoomShots(zoom, resolution.framing), (std::set<std::int64_t>{0, 1}));
    EXPECT_EQ(zoomInside(zoom, resolution.framing), (std::set<std::int64_t>{0}));

    // All keys wide: no zooms; no keys: none either.
    Framing wide;
    wide.shots = {shotAt("e1", FramingView::canvas())};
    EXPECT_TRUE(resolved(wide).framing.zooms.empty());
    ResolvedFraming empty;
    EXPECT_TRUE(zooms(empty, Framing{}, {}).empty());

    // A zoom that runs to the end of the scene, with a pan inside it labelled by its focus.
    Framing open;
    open.shots = {shotAt("e1", FramingView::ofRect({0, 0, 1920, 1080})),
                  shotAt("e3", FramingView::ofRect({900, 700, 1920, 1080}))};
    const auto running = resolved(open);
    ASSERT_EQ(running.framing.zooms.size(), 1u);
    EXPECT_EQ(running.framing.zooms[0].end, 300);
    EXPECT_EQ(running.framing.zooms[0].pans, std::vector<std::int64_t>{running.framing.keys[2].frame});
    EXPECT_EQ(running.framing.zooms[0].events, (std::vector<std::string>{"e1", "e3"}));
}

TEST(FramingResolution, ThePersonsAndTheAgentsSwitches) {
    // The person turned the zoom at e1 off: its shots are left out, the zoom stays listed, off.
    const auto off = resolved(zoomAndBack(), {FramingPicture::ZoomOff("scene", "e1")});
    ASSERT_EQ(off.framing.keys.size(), 1u);
    EXPECT_FALSE(off.framing.keys[0].shot);
    ASSERT_EQ(off.framing.zooms.size(), 1u);
    EXPECT_TRUE(off.framing.zooms[0].off);
    // Another take's switch changes nothing.
    const auto otherTake = resolved(zoomAndBack(), {FramingPicture::ZoomOff("scene", "e1", "take-2")});
    EXPECT_EQ(otherTake.framing.keys.size(), 3u);
    EXPECT_FALSE(otherTake.framing.zooms.at(0).off);

    // The agent turned the automatic zoom off: gone from the list.
    const auto agent = resolved(zoomAndBack(), {}, {CameraEdits::Off{"e1", std::nullopt, false}});
    EXPECT_EQ(agent.framing.keys.size(), 1u);
    EXPECT_TRUE(agent.framing.zooms.empty());
    // ...but never a shot the agent added itself: a zoom made of the agent's shots stays.
    const auto own = resolved(zoomAndBack(), {}, {CameraEdits::Off{"e1", std::nullopt, false}}, {0});
    ASSERT_EQ(own.framing.keys.size(), 3u);
    EXPECT_EQ(own.framing.keys[1].shot, 0);
    EXPECT_EQ(own.framing.zooms.size(), 1u);

    // A wide entry leaves out the move back to the whole recording, so the zoom holds.
    const auto holds = resolved(zoomAndBack(), {}, {CameraEdits::Off{"e3", std::nullopt, true}});
    ASSERT_EQ(holds.framing.keys.size(), 2u);
    EXPECT_EQ(holds.framing.keys[1].shot, 0);
    ASSERT_EQ(holds.framing.zooms.size(), 1u);
    EXPECT_FALSE(holds.framing.zooms[0].off);
    // It never turns off a rect or focus shot.
    EXPECT_EQ(resolved(zoomAndBack(), {}, {CameraEdits::Off{"e1", std::nullopt, true}}).framing.keys.size(), 3u);
}

TEST(FramingResolution, LayeringTheAgentsShots) {
    Framing automatic;
    automatic.shots = {shotAt("e1", FramingView::canvas()), shotAt("e3", FramingView::window())};
    CameraEdits edits;
    edits.shots = {shotAt("e3", FramingView::ofFocus("e2")), shotAt("e2", FramingView::window(), 0.25),
                   shotAt("nowhere", FramingView::canvas()), shotAt("start", FramingView::window())};
    const auto result = layered(automatic, edits, tenSeconds(), take(), {});
    EXPECT_EQ(result.origins, (std::vector<std::int64_t>{-4, 0, -2, -1, -3}));
    ASSERT_EQ(result.framing.shots.size(), 5u);
    EXPECT_EQ(result.framing.shots[3].view, FramingView::ofFocus("e2"));

    // An offset that differs at all keeps both shots.
    edits.shots = {shotAt("e1", FramingView::window(), 0.0001)};
    EXPECT_EQ(layered(automatic, edits, tenSeconds(), take(), {}).origins, (std::vector<std::int64_t>{0, -1, 1}));
}

TEST(FramingResolution, FindingsOnlyAndByteIdenticalResults) {
    const auto findingsOnly = resolveFindings(zoomAndBack(), tenSeconds(), take(), {}, {1920, 1080}, std::nullopt, {0},
                                              Join{}, {});
    EXPECT_EQ(findingsOnly.framing.keys.size(), 2u);
    for (const auto& finding : findingsOnly.findings)
        EXPECT_NE(finding.kind, Finding::Kind::cutGlides);
    EXPECT_GE(findingsOnly.framing.findings.size(), findingsOnly.findings.size());

    const auto first = written(busyScene());
    EXPECT_EQ(first, written(busyScene()));
    EXPECT_EQ(busyScene().warnings, busyScene().warnings);

    // A fresh process writes the same bytes.
    // The child process inherits the file's name through the environment.
    const char* given = std::getenv("FRAMING_RESOLUTION_OUTPUT");
    const std::filesystem::path path =
        given ? std::filesystem::path(given)
              : std::filesystem::temp_directory_path() / ("framing-resolution-" + std::to_string(::getpid()) + ".json");
    ::setenv("FRAMING_RESOLUTION_OUTPUT", path.c_str(), 1);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CompilerTests::writeFile(path, written(busyScene()));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    ::unsetenv("FRAMING_RESOLUTION_OUTPUT");
    EXPECT_EQ(CompilerTests::readFile(path), first);
    std::filesystem::remove(path);
}
