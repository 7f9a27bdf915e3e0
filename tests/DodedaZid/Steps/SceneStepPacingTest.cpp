#include "DodedaZid/Model/SceneStepReader.h"
#include "DodedaZid/Model/SceneTake.h"

#include "StepsTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid {
namespace {

using StepsTest::json;
using StepsTest::refusal;

const SceneStepReader::Failure takeFailure = [](std::string_view message) {
    return StudioError("Scene intro, take: " + std::string(message));
};

std::string check(const std::string& text) {
    return refusal([&] { SceneStepReader::pacing(json(text), SceneStep::pacingKeys, takeFailure); });
}

TEST(SceneStepPacing, ChecksEachKeyByItsName) {
    const std::string keys =
        "speed, motion_style, curve_strength, action_start_delay_ms, approach_delay_ms, post_action_delay_ms";
    const std::string p = "Scene intro, take: ";
    const std::string notObject =
        p + "\"pacing\" must be an object with some of " + keys + ", as the recorder names them.";
    const std::string badMs =
        p + "\"pacing.post_action_delay_ms\" must be a whole number of milliseconds from 0 to 10000.";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{}", notObject},
        {"3", notObject},
        {"[]", notObject},
        {"null", notObject},
        {R"({"post_action_delay_ms": 0})", "<accepted>"},
        {R"({"post_action_delay_ms": 10000})", "<accepted>"},
        {R"({"post_action_delay_ms": 500.0})", "<accepted>"},
        {R"({"post_action_delay_ms": 10001})", badMs},
        {R"({"post_action_delay_ms": -1})", badMs},
        {R"({"post_action_delay_ms": 2.5})", badMs},
        {R"({"post_action_delay_ms": "500"})", badMs},
        {R"({"postActionDelayMs": 500})",
         p + "\"pacing.postActionDelayMs\" is not a pacing setting of the recorder (" + keys +
             "). Write post_action_delay_ms."},
        {R"({"post_roll_ms": 500})", p + "\"pacing.post_roll_ms\" is not a pacing setting of the recorder (" +
                                         keys + "). Write post_action_delay_ms."},
        {R"({"typing_wpm": 50})",
         p + "\"pacing.typing_wpm\" is not a pacing setting of the recorder (" + keys + ")."},
        {R"({"motion_style": "Organic"})", p + "\"pacing.motion_style\" must be organic or straight."},
        {R"({"motion_style": "straight"})", "<accepted>"},
        {R"({"curve_strength": 0})", "<accepted>"},
        {R"({"curve_strength": -0.1})", p + "\"pacing.curve_strength\" must be a number."},
        {R"({"speed": 0})", p + "\"pacing.speed\" must be a number."},
        {R"({"speed": true})", p + "\"pacing.speed\" must be a number."},
        {R"({"speed": 0.5})", "<accepted>"},
        {R"({"speed": 0, "motion_style": "x"})", p + "\"pacing.speed\" must be a number."},
        {R"({"motion_style": "x", "speed": 0})", p + "\"pacing.motion_style\" must be organic or straight."},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(check(text), message);
    }
}

TEST(SceneStepPacing, KeepsTheObjectAsGiven) {
    const JSONObject kept = SceneStepReader::pacing(json(R"({"typing_wpm": 80, "speed": 1.25})"),
                                                    SceneTake::pacingKeys(), takeFailure);
    EXPECT_EQ(kept.keys(), (std::vector<std::string>{"typing_wpm", "speed"}));
    EXPECT_EQ(*kept["speed"], JSONValue(1.25));
}

} // namespace
} // namespace DodedaZid
