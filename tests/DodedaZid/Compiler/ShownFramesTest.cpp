#include "DodedaZid/Compiler/ShownFrames.h"

#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/JSON/StudioError.h"
#include "tests/DodedaZid/Compiler/FramingTestSupport.h"

#include <gtest/gtest.h>

using namespace DodedaZid;
using namespace DodedaZid::FramingCompiler;

namespace {

using FramingTests::play;

Shot hold(std::string source, double at, std::int64_t outputStart, std::int64_t frames) {
    Shot shot(ShotKind::hold, frames, "freeze", "scene", std::move(source));
    shot.atSeconds = at;
    shot.outputStartFrame = outputStart;
    shot.outputEndFrame = outputStart + frames;
    return shot;
}

ScenePlan planOf(std::vector<Shot> shots) {
    ScenePlan plan("scene", "Scene", true, "complete", JSONObject{}, FrameRate(30, 1));
    plan.shots = std::move(shots);
    return plan;
}

} // namespace

TEST(ShownFrames, TakeMomentsOnTheOutputClock) {
    const auto plan = planOf({play("a", 10, 20, 120, 300), play("a", 25, 30, 420, 150)});
    EXPECT_EQ(shownFrame(plan, 15, "a"), 270);
    EXPECT_EQ(shownFrame(plan, 20, "a"), 420);
    EXPECT_EQ(shownFrame(plan, 22, "a"), 420);  // cut away: where the recording resumes
    EXPECT_EQ(shownFrame(plan, 31, "a"), std::nullopt);
    EXPECT_EQ(shownFrame(plan, 15, "b"), std::nullopt);
    // 12.5 rounds up, 12.4 down.
    const auto fine = planOf({play("a", 0, 100, 0, 1000)});
    EXPECT_EQ(shownFrame(fine, 1.25, "a"), 13);
    EXPECT_EQ(shownFrame(fine, 1.24, "a"), 12);
    // A moment landing in freezes of earlier pictures moves past each of them.
    const auto frozen = planOf({play("a", 0, 1, 0, 30), hold("a", 0.9, 30, 10), hold("a", 0.95, 40, 5),
                                play("a", 1, 2, 45, 30)});
    EXPECT_EQ(shownFrame(frozen, 1.0, "a"), 45);
}

TEST(ShownFrames, RunsTimesAndSubjects) {
    auto shots = std::vector<Shot>{play("a", 0, 1, 0, 30), play("a", 1, 2, 30, 30), play("a", 2, 3, 61, 30),
                                   play("b", 0, 1, 91, 0), play("b", 0, 1, 91, 30)};
    EXPECT_EQ(runs(planOf(shots)), (std::vector<FramingCompiler::Run>{{"a", 0, 60}, {"a", 61, 91}, {"b", 91, 121}}));

    Take take("intro", "take-1", "t/tutorial.mov", "2025-01-01T00:00:00.000Z");
    EXPECT_EQ(time(FramingAt("start"), take), std::nullopt);
    take.events = {CaptureEvent("save", 2.5, "action", "Save", true)};
    EXPECT_EQ(time(FramingAt("save", -1), take), 2.5);
    try {
        time(FramingAt("open"), take);
        ADD_FAILURE();
    } catch (const StudioError& error) {
        EXPECT_EQ(error.message(), "event open is not in take take-1");
    }

    Framing framing;
    framing.shots.resize(3);
    framing.shots[0].at = FramingAt("save");
    framing.shots[1].at = FramingAt("open", 0, "take-2");
    EXPECT_EQ(shotSubject(0, framing), "shot@save");
    EXPECT_EQ(shotSubject(1, framing), "shot@take-2/open");
    EXPECT_EQ(shotSubject(3, framing), std::nullopt);
    EXPECT_EQ(shotSubject(-1, framing), std::nullopt);
}

TEST(ShownFrames, CaretTypingAndPointingSpans) {
    TakeFraming::Action typing;
    typing.tool = "type";
    typing.segmentStart = 4;
    typing.inputStart = 5.0;
    typing.settled = 8.4;
    typing.caret = {{5.2, 0, 0, 10}, {7.9, 5, 0, 10}};
    TakeFraming::Action hover;
    hover.tool = "hover";
    hover.segmentStart = 3.0;
    hover.segmentEnd = 2.5;
    const std::optional<TakeFraming> facts =
        TakeFraming(100, 100, std::nullopt, std::nullopt, std::nullopt, {typing, hover}, {});
    const auto carets = caretRuns(facts);
    ASSERT_EQ(carets.size(), 1u);
    EXPECT_EQ(carets[0].start, 5.0);
    EXPECT_EQ(carets[0].end, 8.4);
    EXPECT_EQ(typingSpans(facts), (std::vector<ResolvedFraming::Span>{{5.0, 8.4}}));
    EXPECT_EQ(pointingSpans(facts), (std::vector<ResolvedFraming::Span>{{3.0, 3.0}}));
    EXPECT_TRUE(caretRuns(std::nullopt).empty());
}
