#include "DodedaZid/Model/SceneStepReader.h"

#include "DodedaZid/JSON/JSONWriter.h"
#include "StepsTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid {
namespace {

using StepsTest::object;
using StepsTest::refusal;

std::string read(const std::string& start) {
    return refusal([&] { SceneStepReader::start(object(R"({"start": )" + start + "}"), "intro"); });
}

std::string setupOf(std::size_t count) {
    std::string steps;
    for (std::size_t i = 0; i < count; ++i)
        steps += std::string(i ? ", " : "") + R"({"do": "hold"})";
    return "[" + steps + "]";
}

TEST(SceneStartReader, RefusesInCheckOrder) {
    const std::string notObject =
        "Scene intro: \"start\" must be an object with some of continues, setup and requires.";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[]", notObject},
        {"null", notObject},
        {R"("x")", notObject},
        {R"({"setup": 5, "later": 1})",
         "Scene intro, start: \"later\" is not a field of a scene's start (continues, setup, requires)."},
        {R"({"continue": true})",
         "Scene intro, start: \"continue\" is not a field of a scene's start (continues, setup, requires)."},
        {R"({"continues": "yes", "setup": 5})", "Scene intro, start: \"continues\" must be true or false."},
        {R"({"continues": null})", "Scene intro, start: \"continues\" must be true or false."},
        {R"({"setup": {}})", "Scene intro, start: \"setup\" must be a list of steps."},
        {R"({"setup": )" + setupOf(80) + "}", "<accepted>"},
        {R"({"setup": )" + setupOf(81) + "}", "Scene intro, start: \"setup\" has 81 steps; at most 80."},
        {R"({"setup": [{"do": "point", "target": {"text": "x"}}]})",
         "Scene intro, start.setup step 1: \"do\" must be one of open, click, type, enter, press, scroll, "
         "hold, "
         "drag, menu, dialog, choose-file, action, not \"point\". Pointing is for the viewer; off camera it "
         "does "
         "nothing."},
        {R"({"setup": [{"do": "hold"}, {"do": "click", "what": "Open the menu"}]})",
         "Scene intro, start.setup step 2 (“Open the menu”): \"target\" is required: the control to click, "
         "{\"text\": …} for a link or button, {\"label\": …} for a field."},
        {R"({"setup": [], "requires": {"newTab": true}})",
         "Scene intro, start: \"requires.newTab\" is not a part of a condition (text, gone, url, control, "
         "noControl, fields, selector, noSelector, window, noWindow, enabled, disabled). Only the \"then\" "
         "of a "
         "recorded step has it: an app event and a new tab belong to an action of the take."},
    };
    for (const auto& [start, message] : cases) {
        SCOPED_TRACE(start);
        EXPECT_EQ(read(start), message);
    }
}

TEST(SceneStartReader, ReadsWhatIsThereAndWritesInItsOwnOrder) {
    EXPECT_FALSE(SceneStepReader::start(object("{}"), "intro"));
    EXPECT_FALSE(SceneStepReader::start(object(R"({"steps": []})"), "intro"));

    const auto empty = SceneStepReader::start(object(R"({"start": {}})"), "intro");
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, SceneStart{});
    EXPECT_EQ(JSONWriter::stringify(empty->json()), "{}");

    const auto start = SceneStepReader::start(
        object(
            R"({"start": {"requires": {"text": "Inbox"}, "setup": [{"do": "open", "url": "https://mail.test"}],
                             "continues": false}})"),
        "intro");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->continues, false);
    ASSERT_TRUE(start->setup);
    EXPECT_EQ(start->setup->front().url, "https://mail.test");
    EXPECT_EQ(start->requires_->text, "Inbox");
    EXPECT_EQ(
        JSONWriter::stringify(start->json()),
        R"({"continues":false,"setup":[{"do":"open","url":"https://mail.test"}],"requires":{"text":"Inbox"}})");

    const auto emptySetup = SceneStepReader::start(object(R"({"start": {"setup": []}})"), "intro");
    EXPECT_EQ(JSONWriter::stringify(emptySetup->json()), R"({"setup":[]})");
}

} // namespace
} // namespace DodedaZid
