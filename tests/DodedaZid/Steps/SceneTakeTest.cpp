#include "DodedaZid/Model/SceneStepReader.h"

#include "DodedaZid/JSON/JSONWriter.h"
#include "StepsTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid {
namespace {

using StepsTest::json;
using StepsTest::object;
using StepsTest::refusal;
using StepsTest::repeated;

std::string read(const std::string& take) {
    return refusal([&] { SceneStepReader::take(object(R"({"take": )" + take + "}"), "intro"); });
}

TEST(SceneTakeReader, RefusesInCheckOrder) {
    const std::string fields =
        "appSound, area, width, height, dragMode, pacing, cursorStart, prepare, start, apps, windows";
    const std::string notObject = "Scene intro: \"take\" must be an object with some of " + fields + ".";
    const std::string p = "Scene intro, take: ";
    const std::string unknown = " is not a field of a scene's take (" + fields + ").";
    const std::string elsewhere = " Another argument of recording_start goes in \"start\", by its own name; "
                                  "one of recording_prepare in "
                                  "\"prepare\".";
    const std::string badWidth = p + "\"width\" must be a whole number of points from 64 to 16384.";
    const std::string badCursor = p + "\"cursorStart\" must be \"previous\", {\"take\": \"take-…\"} or "
                                      "{\"x\": …, \"y\": …} in points of the "
                                      "window.";
    const std::string badApps =
        p +
        "\"apps\" must list 1 to 8 further apps of a screen or desktop take, each by its name or bundle ID.";
    const std::string badWindows = p + "\"windows\" must list the windows a screen or desktop take arranges: "
                                       "[{\"app\": …, \"frame\": {\"x\": "
                                       "…, \"y\": …, \"width\": …, \"height\": …}}].";
    const auto badEntry = [&](int n) {
        return p + "\"windows\" entry " + std::to_string(n) +
               " must be {\"app\": a name (left out: the scene's own app), \"frame\": {\"x\", \"y\" and "
               "optionally "
               "\"width\", \"height\"}} in global display points.";
    };
    const auto windows = [](std::size_t count) {
        std::string list;
        for (std::size_t i = 0; i < count; ++i)
            list += std::string(i ? ", " : "") + R"({"frame": {"x": 0, "y": 0}})";
        return R"({"windows": [)" + list + "]}";
    };
    std::string nineApps;
    for (int i = 0; i < 9; ++i)
        nineApps += std::string(i ? ", " : "") + "\"App" + std::to_string(i) + "\"";

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{}", notObject},
        {"[]", notObject},
        {R"({"sound": true})", p + "\"sound\"" + unknown + " Write \"appSound\": true."},
        {R"({"captureArea": "page"})",
         p + "\"captureArea\"" + unknown + " Write \"area\": \"page\" or \"window\"."},
        {R"({"capture_height": 5})",
         p + "\"capture_height\"" + unknown + " Write \"width\" and \"height\", in points."},
        {R"({"drag_mode": "html5"})", p + "\"drag_mode\"" + unknown + " Write \"dragMode\"."},
        {R"({"cursor_start": "previous"})", p + "\"cursor_start\"" + unknown + " Write \"cursorStart\"."},
        {R"({"fps": 30})", p + "\"fps\"" + unknown + elsewhere},
        {R"({"area": "screen", "foo": 1})", p + "\"foo\"" + unknown + elsewhere},
        {R"({"appSound": "yes"})",
         p + "\"appSound\" must be true or false: true records the sound the app plays."},
        {R"({"area": "screen"})", p + "\"area\" must be \"page\" (the app's content, without the title bar "
                                      "and toolbar) or \"window\"."},
        {R"({"width": 64, "height": 16384})", "<accepted>"},
        {R"({"width": 63})", badWidth},
        {R"({"width": 16385})", badWidth},
        {R"({"width": 100.5})", badWidth},
        {R"({"width": "100"})", badWidth},
        {R"({"width": null})", badWidth},
        {R"({"height": 1e9})", p + "\"height\" must be a whole number of points from 64 to 16384."},
        {R"({"dragMode": "HTML5"})", p + "\"dragMode\" must be \"pointer\" (the page follows the mouse "
                                         "itself) or \"html5\" (the browser's own "
                                         "drag and drop)."},
        {R"({"pacing": {"typing_wpm": 90, "speed": 0}})", p + "\"pacing.speed\" must be a number."},
        {R"({"cursorStart": "previous"})", "<accepted>"},
        {R"({"cursorStart": "Previous"})", badCursor},
        {R"({"cursorStart": {"y": 2, "x": 1}})", "<accepted>"},
        {R"({"cursorStart": {"x": 1}})", badCursor},
        {R"({"cursorStart": {"x": "1", "y": 2}})", badCursor},
        {R"({"cursorStart": {"take": "take-1", "x": 1}})", badCursor},
        {R"({"cursorStart": {"take": 5}})", badCursor},
        {R"({"cursorStart": {"take": "anything"}})", "<accepted>"},
        {R"({"cursorStart": 3})", badCursor},
        {R"({"prepare": {}})",
         p + "\"prepare\" must be an object of arguments of recording_prepare, by their own names."},
        {R"({"start": []})",
         p + "\"start\" must be an object of arguments of recording_start, by their own names."},
        {R"({"prepare": {"a": 1, "window_id": 3}})",
         p + "\"prepare.window_id\" is given by `wendlorin record` itself (the window, the page, the project "
             "and the "
             "video's size); leave it out."},
        {R"({"prepare": {"framing": 1}})", "<accepted>"},
        {R"({"start": {"framing": 1}})", p + "\"start.framing\" is given by `wendlorin record` itself (the "
                                             "window, the page, the project and the "
                                             "video's size); leave it out."},
        {R"({"apps": []})", badApps},
        {R"({"apps": [)" + nineApps + "]}", badApps},
        {R"({"apps": ["  "]})", badApps},
        {R"({"apps": [")" + repeated("a", 201) + "\"]}", badApps},
        {R"({"apps": [" Finder "]})", "<accepted>"},
        {windows(9), "<accepted>"},
        {windows(10), badWindows},
        {R"({"windows": {}})", badWindows},
        {R"({"windows": [{"frame": {"x": 0, "y": 0}}, {"app": "Finder"}]})", badEntry(2)},
        {R"({"windows": [{"frame": {"x": 0, "y": 0, "w": 5}}]})", badEntry(1)},
        {R"({"windows": [{"app": " ", "frame": {"x": 0, "y": 0}}]})", badEntry(1)},
        {R"({"windows": [{"frame": {"x": 0, "y": "0"}}]})", badEntry(1)},
        {R"({"windows": [{"frame": {"x": 0}}]})", badEntry(1)},
        {R"({"windows": [{"frame": {"x": 0, "y": 0}, "size": 1}]})", badEntry(1)},
        {R"({"windows": [{"app": "Finder", "frame": {"x": -5, "y": 0, "width": 800, "height": 600}}]})",
         "<accepted>"},
    };
    for (const auto& [take, message] : cases) {
        SCOPED_TRACE(take);
        EXPECT_EQ(read(take), message);
    }
}

TEST(SceneTakeReader, KeepsFreeFormMembersAndWritesInFieldOrder) {
    EXPECT_FALSE(SceneStepReader::take(object(R"({"start": {}})"), "intro"));
    const auto take = SceneStepReader::take(
        object(R"({"take": {"windows": [{"frame": {"y": 1, "x": 2}}], "width": 1e3, "apps": [" Finder "],
                            "cursorStart": {"y": 2, "x": 1}, "appSound": true, "start": {"z": 1, "a": 2}}})"),
        "intro");
    ASSERT_TRUE(take);
    EXPECT_EQ(take->width, 1000);
    EXPECT_EQ(take->apps, (std::vector<std::string>{" Finder "}));
    EXPECT_EQ(JSONWriter::stringify(take->json()),
              R"({"appSound":true,"width":1000,"cursorStart":{"y":2,"x":1},"start":{"z":1,"a":2},)"
              R"("apps":[" Finder "],"windows":[{"frame":{"y":1,"x":2}}]})");
    EXPECT_EQ(SceneTake::pacingKeys(),
              (std::vector<std::string_view>{
                  "speed", "motion_style", "curve_strength", "action_start_delay_ms", "approach_delay_ms",
                  "post_action_delay_ms", "typing_wpm", "caret_steps_per_second"}));
}

} // namespace
} // namespace DodedaZid
