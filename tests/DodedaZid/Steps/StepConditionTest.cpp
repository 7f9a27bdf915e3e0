#include "DodedaZid/Model/SceneStepReader.h"

#include "DodedaZid/JSON/JSONWriter.h"
#include "StepsTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid {
namespace {

using StepsTest::json;
using StepsTest::refusal;
using StepsTest::repeated;

const SceneStepReader::Failure startFailure = [](std::string_view message) {
    return StudioError("Scene intro, start: " + std::string(message));
};

std::string read(const std::string& text, std::string_view field, bool step) {
    return refusal([&] { SceneStepReader::condition(json(text), field, step, startFailure); });
}

struct Case {
    std::string condition;
    std::string field;
    bool step;
    std::string message;
};

TEST(StepConditionReader, RefusesTheFirstBreachInKeyOrder) {
    const std::string parts = "text, gone, url, control, noControl, fields, selector, noSelector, window, "
                              "noWindow, enabled, disabled";
    const std::string p = "Scene intro, start: ";
    const std::string notPart = " is not a part of a condition (" + parts + ").";
    const std::string fieldsMessage = "\"then.fields\" must be an object of field name to the value it must "
                                      "hold, such as {\"Role\": \"Founder\"}.";
    std::string fortyOne;
    for (int i = 0; i < 41; ++i)
        fortyOne += std::string(i ? ", " : "") + "\"f" + std::to_string(i) + "\": \"v\"";
    const std::vector<Case> cases = {
        {"{}", "requires", false,
         p + "\"requires\" must be an object with some of " + parts + ", such as {\"text\": \"Saved\"}."},
        {R"("Saved")", "then", true,
         p + "\"then\" must be an object with some of " + parts +
             ", event, newTab, such as {\"text\": \"Saved\"}."},
        {"[]", "then", false,
         p + "\"then\" must be an object with some of " + parts + ", such as {\"text\": \"Saved\"}."},
        {R"({"event": "page.saved"})", "then", true, "<accepted>"},
        {R"({"event": "page.saved"})", "unless", false,
         p + "\"unless.event\"" + notPart +
             " Only the \"then\" of a recorded step has it: an app event and a new tab belong to an action "
             "of the "
             "take."},
        {R"({"no_selector": ".x"})", "then", true,
         p + "\"then.no_selector\" is not a part of a condition (" + parts +
             ", event, newTab). Write noSelector."},
        {R"({"no_control": "x"})", "then", false, p + "\"then.no_control\"" + notPart + " Write noControl."},
        {R"({"new_tab": true})", "then", false, p + "\"then.new_tab\"" + notPart + " Write newTab."},
        {R"({"completion": "page.saved"})", "then", false,
         p + "\"then.completion\"" + notPart + " Write \"event\": the app event's name."},
        {R"({"app_event": "page.saved"})", "then", true,
         p + "\"then.app_event\" is not a part of a condition (" + parts +
             ", event, newTab). Write \"event\": the app event's name."},
        {R"({"newTab": false})", "then", true,
         p + "\"then.newTab\" must be true: the step opens a new tab, and the take goes on there."},
        {R"({"newTab": "true"})", "then", true,
         p + "\"then.newTab\" must be true: the step opens a new tab, and the take goes on there."},
        {R"({"event": "page saved"})", "then", true,
         p + "\"then.event\" must be the name of one app event, such as page.saved."},
        {R"({"event": ")" + repeated("e", 101) + "\"}", "then", true,
         p + "\"then.event\" must be the name of one app event, such as page.saved."},
        {R"({"event": "   "})", "then", true, p + "\"then.event\" must be text."},
        {R"({"text": ")" + repeated("t", 2000) + "\"}", "then", false, "<accepted>"},
        {R"({"text": ")" + repeated("t", 2001) + "\"}", "then", false, p + "\"then.text\" must be text."},
        {R"({"text": " \n "})", "then", false, p + "\"then.text\" must be text."},
        {R"({"window": 3})", "then", false, p + "\"then.window\" must be text."},
        {R"({"fields": {}})", "then", false, p + fieldsMessage},
        {R"({"fields": {)" + fortyOne + "}}", "then", false, p + fieldsMessage},
        {R"({"fields": {"Name": ""}})", "then", false, "<accepted>"},
        {R"({"fields": {"Name": 3}})", "then", false,
         p + "\"then.fields\": the value of \"Name\" must be text (what the field must hold)."},
        {R"({"text": "", "foo": 1})", "then", false, p + "\"then.text\" must be text."},
        {R"({"foo": 1, "text": ""})", "then", false, p + "\"then.foo\"" + notPart},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.condition);
        EXPECT_EQ(read(c.condition, c.field, c.step), c.message);
    }
}

TEST(StepConditionReader, ReadsAndWritesEveryPart) {
    const std::string text =
        R"({"newTab": true, "event": "page.saved", "disabled": "Delete", "enabled": "Save", "noWindow": "Error",
            "window": "Editor", "noSelector": ".spinner", "selector": ".mark", "fields": {"Name": " Ada ", "2": "x"},
            "noControl": "Oops", "control": "Saved", "url": "/done", "gone": "Loading", "text": " Welcome "})";
    const StepCondition read = SceneStepReader::condition(json(text), "then", true, startFailure);
    EXPECT_EQ(read.text, " Welcome ");
    ASSERT_TRUE(read.fields);
    // An index-like name comes first, as in every JSON object of the system.
    EXPECT_EQ(read.fields->front(), (StepCondition::Field{"2", "x"}));
    EXPECT_EQ(read.fields->back(), (StepCondition::Field{"Name", " Ada "}));
    EXPECT_EQ(
        JSONWriter::stringify(read.json()),
        R"({"text":" Welcome ","gone":"Loading","url":"/done","control":"Saved","noControl":"Oops",)"
        R"("fields":{"2":"x","Name":" Ada "},"selector":".mark","noSelector":".spinner","window":"Editor",)"
        R"("noWindow":"Error","enabled":"Save","disabled":"Delete","event":"page.saved","newTab":true})");
    EXPECT_EQ(SceneStepReader::condition(read.json(), "then", true, startFailure), read);
}

} // namespace
} // namespace DodedaZid
