#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingCore/TutorialPacing.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "Recorder/RecordingCore/RecordJSON.h"

#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace RecordingCore;
using testing::StrEq;
using testing::ThrowsMessage;

const std::string pacingMessage =
    "Pacing speed must be 0.25–3, typing speed 20–180 WPM, and caret speed 2–25 steps/second.";
const std::string delaysMessage = "Presentation delays must be 0–10000 ms.";
const std::string curvatureMessage = "Cursor curvature must be a finite number from 0 to 1.";
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

TutorialPacing atSpeed(double speed, std::optional<std::int64_t> approach = std::nullopt) {
    return {speed, 120, 15, CursorMotionSettings::standard(), 0, approach, std::nullopt};
}

TEST(TutorialPacing, ConstructorChecksTempoThenDelaysThenCurvature) {
    struct Case {
        double speed;
        std::int64_t words;
        std::int64_t caret;
        std::int64_t start;
        std::optional<std::int64_t> approach;
        std::optional<std::int64_t> post;
        std::optional<std::string> message;
    };
    const std::vector<Case> cases = {
        {0.25, 20, 2, 0, 0, 0, std::nullopt},
        {3, 180, 25, 10000, 10000, 10000, std::nullopt},
        {0.24, 120, 15, 0, std::nullopt, std::nullopt, pacingMessage},
        {3.01, 120, 15, 0, std::nullopt, std::nullopt, pacingMessage},
        {nan, 120, 15, 0, std::nullopt, std::nullopt, pacingMessage},
        {infinity, 120, 15, 0, std::nullopt, std::nullopt, pacingMessage},
        {1, 19, 15, 0, std::nullopt, std::nullopt, pacingMessage},
        {1, 120, 26, 0, std::nullopt, std::nullopt, pacingMessage},
        {1, 120, 1, -1, std::nullopt, std::nullopt, pacingMessage},
        {1, 120, 15, -1, std::nullopt, std::nullopt, delaysMessage},
        {1, 120, 15, 0, 10001, std::nullopt, delaysMessage},
        {1, 120, 15, 0, std::nullopt, -5, delaysMessage},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& c = cases[i];
        const auto make = [&] {
            return TutorialPacing(c.speed, c.words, c.caret, CursorMotionSettings::standard(), c.start, c.approach,
                                  c.post);
        };
        if (c.message)
            EXPECT_THAT(make, ThrowsMessage<RecordingError>(StrEq(*c.message)));
        else
            EXPECT_NO_THROW(make());
    }
    EXPECT_THAT([] { CursorMotionSettings(CursorMotionStyle::straight, 1.5); },
                ThrowsMessage<RecordingError>(StrEq(curvatureMessage)));
    EXPECT_NO_THROW(CursorMotionSettings(CursorMotionStyle::organic, -0.0));
}

TEST(TutorialPacing, PointerMovesAndDragsGrowWithDistanceWithinTheirClamps) {
    struct Case {
        double speed;
        double distance;
        std::optional<std::int64_t> requested;
        std::int64_t move;
        std::int64_t drag;
    };
    const std::vector<Case> cases = {
        {1, 0, std::nullopt, 450, 1200},
        {0.25, 0, std::nullopt, 1800, 4800},
        {2, 0, std::nullopt, 225, 600},
        {1, 400, std::nullopt, 710, 1300},
        {1, 2000, std::nullopt, 1800, 3700},
        {1, 3000, std::nullopt, 1800, 4000},
        {1, -50, std::nullopt, 450, 1200},
        {1, infinity, std::nullopt, 450, 1200},
        {1, nan, std::nullopt, 450, 1200},
        {1, 400, 1000, 1000, 1300},
        {1, 400, 20000, 10000, 10000},
        {1, 400, -5, 710, 1300},
        {3, 401, std::nullopt, 237, 434},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", distance " << c.distance);
        const TutorialPacing pacing = atSpeed(c.speed);
        EXPECT_EQ(pacing.moveMilliseconds(c.distance, c.requested), c.move);
        EXPECT_EQ(pacing.dragMilliseconds(c.distance, c.requested), c.drag);
    }
}

TEST(TutorialPacing, HoldsAndTicksHaveFloorsAndAGivenApproachIsNotDivided) {
    EXPECT_EQ(atSpeed(1).approachHoldMilliseconds(), 200);
    EXPECT_EQ(atSpeed(3).approachHoldMilliseconds(), 66);
    EXPECT_EQ(atSpeed(0.25).approachHoldMilliseconds(), 800);
    EXPECT_EQ(atSpeed(3, 0).approachHoldMilliseconds(), 0);
    EXPECT_EQ(atSpeed(3, 500).approachHoldMilliseconds(), 500);
    EXPECT_EQ(atSpeed(1).clickHoldMilliseconds(), 85);
    EXPECT_EQ(atSpeed(3).clickHoldMilliseconds(), 35);
    EXPECT_EQ(atSpeed(1).scrollTickMilliseconds(), 110);
    EXPECT_EQ(atSpeed(3).scrollTickMilliseconds(), 36);
}

TEST(TutorialPacing, TypingFollowsTheRhythmAndPausesAfterPunctuation) {
    const TutorialPacing pacing = atSpeed(1);
    EXPECT_EQ(pacing.typeDelayMilliseconds("a", 0), 102);
    EXPECT_EQ(pacing.typeDelayMilliseconds(" ", 1), 134);
    EXPECT_EQ(pacing.typeDelayMilliseconds("b", 2), 109);
    EXPECT_EQ(pacing.typeDelayMilliseconds(".", 3), 316);
    for (const char* pause : {"!", "?", ";", ":", "\n"})
        EXPECT_EQ(pacing.typeDelayMilliseconds(pause, 3), 316) << pause;
    // A user-perceived character of several code points is a plain character.
    EXPECT_EQ(pacing.typeDelayMilliseconds("e\u0301", 0), 102);
    EXPECT_EQ(pacing.typeDelayMilliseconds("x", 7), pacing.typeDelayMilliseconds("x", 0));
    EXPECT_EQ(pacing.typeDelayMilliseconds("x", -1), pacing.typeDelayMilliseconds("x", 6));

    const TutorialPacing fastest(3, 180, 15, CursorMotionSettings::standard(), 0, std::nullopt, std::nullopt);
    std::int64_t shortest = 1000;
    for (int index = 0; index < 7; ++index)
        shortest = std::min(shortest, fastest.typeDelayMilliseconds("x", index));
    EXPECT_EQ(shortest, 20);
    const TutorialPacing slowTyping(3, 20, 15, CursorMotionSettings::standard(), 0, std::nullopt, std::nullopt);
    EXPECT_EQ(slowTyping.typeDelayMilliseconds("x", 1), 178);
}

TEST(TutorialPacing, KeyTimingsAreCheckedAndNotDividedBySpeed) {
    const TutorialPacing pacing = atSpeed(3);
    EXPECT_EQ(pacing.keyTiming(true), (TutorialKeyTiming{32, 35}));
    EXPECT_EQ(pacing.keyTiming(false), (TutorialKeyTiming{180, 85}));
    EXPECT_EQ(pacing.keyTiming(false, 10000, 10), (TutorialKeyTiming{10000, 35}));
    const TutorialPacing slowCaret(1, 120, 2, CursorMotionSettings::standard(), 0, std::nullopt, std::nullopt);
    EXPECT_EQ(slowCaret.keyTiming(true).delay, 465);
    const TutorialPacing fastCaret(1, 120, 25, CursorMotionSettings::standard(), 0, std::nullopt, std::nullopt);
    EXPECT_EQ(fastCaret.keyTiming(true).delay, 5);
    for (auto [delay, hold] : {std::pair<std::int64_t, std::int64_t>{10001, 0}, {-1, 0}, {0, 10001}, {0, -1}})
        EXPECT_THAT([&] { pacing.keyTiming(true, delay, hold); },
                    ThrowsMessage<RecordingError>(StrEq("Key delay and hold must be 0–10000 ms.")));
}

TEST(KeyDeadline, LateKeysMoveTheRhythmAndEarlyKeysWaitHalfAStep) {
    const std::int64_t step = 100000000;
    struct Case {
        std::int64_t sentAfterDue;
        std::int64_t dueAfterDeadline;
    };
    const std::vector<Case> cases = {
        {0, step},                  // on time
        {30000000, step},           // 30 ms late: the rhythm holds
        {80000000, 130000000},      // 80 ms late: at least half a step after it went out
        {150000000, 250000000},     // 150 ms late, more than a step: one step after it went out
        {-200000000, step},         // early: one step after the deadline
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sentAfterDue);
        KeyDeadline deadline(1000000000);
        EXPECT_EQ(deadline.advance(step, 1000000000 + c.sentAfterDue), 1000000000 + c.dueAfterDeadline);
        EXPECT_EQ(deadline.due(), 1000000000 + c.dueAfterDeadline);
    }
    KeyDeadline negative(500);
    EXPECT_EQ(negative.advance(-20, 500), 500) << "a negative interval counts as 0";
}

TEST(TutorialPacing, ResultAndRemainingHolds) {
    EXPECT_EQ(atSpeed(1).resultHoldMilliseconds(TutorialPacing::defaultResultHoldMilliseconds), 250);
    const TutorialPacing held(1, 120, 15, CursorMotionSettings::standard(), 0, std::nullopt, 900);
    EXPECT_EQ(held.resultHoldMilliseconds(250), 900);

    EXPECT_EQ(TutorialPacing::remainingHoldMilliseconds(400, std::nullopt, 123), 400);
    EXPECT_EQ(TutorialPacing::remainingHoldMilliseconds(-5, std::nullopt, 123), 0);
    EXPECT_EQ(TutorialPacing::remainingHoldMilliseconds(400, 1000000000, 1400000000 - 1), 1);
    EXPECT_EQ(TutorialPacing::remainingHoldMilliseconds(400, 1000000000, 1400000000), 0);
    EXPECT_EQ(TutorialPacing::remainingHoldMilliseconds(400, 1000000000, 1000000001), 400);
    EXPECT_EQ(TutorialPacing::remainingHoldMilliseconds(400, 0, 99000000000), 0);
    EXPECT_EQ(TutorialPacing::remainingHoldMilliseconds(INT64_MAX, 0, 0), INT64_MAX) << "no overflow";
}

TEST(TutorialPacingOverride, AppliesItsFieldsAndChecksInItsOwnOrder) {
    const TutorialPacing base(1, 120, 15, CursorMotionSettings::standard(), 100, 300, std::nullopt);
    EXPECT_EQ(TutorialPacingOverride().applying(base), base);

    const TutorialPacingOverride change(std::nullopt, std::nullopt, 700, CursorMotionStyle::straight, 0.0, 2.0);
    EXPECT_EQ(change.applying(base),
              TutorialPacing(2, 120, 15, CursorMotionSettings(CursorMotionStyle::straight, 0), 100, 300, 700));

    EXPECT_THAT([] { TutorialPacingOverride(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0.2); },
                ThrowsMessage<RecordingError>(StrEq(pacingMessage)));
    EXPECT_THAT([] { TutorialPacingOverride(std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1.5, 0.2); },
                ThrowsMessage<RecordingError>(StrEq(curvatureMessage)));
    EXPECT_THAT([] { TutorialPacingOverride(std::nullopt, -1, std::nullopt, std::nullopt, 1.5, 0.2); },
                ThrowsMessage<RecordingError>(StrEq(delaysMessage)));
}

TEST(TutorialPacing, JSONFillsDefaultsAndRunsTheConstructorChecks) {
    const auto read = [](const std::string& text) {
        return TutorialPacing::fromJSON(DodedaZid::JSONParser::parse(text), "effectivePacing");
    };
    const TutorialPacing minimal = read(R"({"speed":1.5,"wordsPerMinute":90,"approachDelayMilliseconds":null,"other":1})");
    EXPECT_EQ(minimal, TutorialPacing(1.5, 90, 15, CursorMotionSettings::standard(), 0, std::nullopt, std::nullopt));
    EXPECT_EQ(encodeCompact(minimal.json()),
              R"({"actionStartDelayMilliseconds":0,"caretStepsPerSecond":15,"motion":{"curvature":0.35,"style":"organic"},"speed":1.5,"wordsPerMinute":90})");
    const TutorialPacing full(2, 60, 4, CursorMotionSettings(CursorMotionStyle::straight, 0.5), 10, 20, 30);
    EXPECT_EQ(read(full.json().description()), full);
    EXPECT_EQ(full.json().description(),
              R"({"speed":2,"wordsPerMinute":60,"caretStepsPerSecond":4,"motion":{"style":"straight","curvature":0.5},"actionStartDelayMilliseconds":10,"approachDelayMilliseconds":20,"postActionDelayMilliseconds":30})");

    EXPECT_THAT([&] { read(R"({"speed":1})"); },
                ThrowsMessage<RecordingError>(StrEq("effectivePacing.wordsPerMinute: is required.")));
    EXPECT_THAT([&] { read(R"({"speed":1,"wordsPerMinute":200})"); },
                ThrowsMessage<RecordingError>(StrEq(pacingMessage)));
    EXPECT_THAT([&] { read(R"({"speed":1,"wordsPerMinute":100,"motion":{"style":"wavy"}})"); },
                ThrowsMessage<RecordingError>(StrEq(R"(effectivePacing.motion.style: "wavy" is not one of its words.)")));

    const auto override = TutorialPacingOverride::fromJSON(
        DodedaZid::JSONParser::parse(R"({"speed":null,"curvature":0.1,"motionStyle":"organic","postActionDelayMilliseconds":5,"x":true})"),
        "pacing");
    EXPECT_EQ(override, TutorialPacingOverride(std::nullopt, std::nullopt, 5, CursorMotionStyle::organic, 0.1));
    EXPECT_EQ(override.json().description(), R"({"postActionDelayMilliseconds":5,"motionStyle":"organic","curvature":0.1})");
    EXPECT_THAT([] { TutorialPacingOverride::fromJSON(DodedaZid::JSONParser::parse(R"({"speed":9})"), "pacing"); },
                ThrowsMessage<RecordingError>(StrEq(pacingMessage)));
}

} // namespace
