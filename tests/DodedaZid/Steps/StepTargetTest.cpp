#include "DodedaZid/Model/SceneStepReader.h"

#include "DodedaZid/JSON/JSONWriter.h"
#include "StepsTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid {
namespace {

using StepsTest::json;
using StepsTest::refusal;
using StepsTest::repeated;

const SceneStepReader::Place place{"intro", "step", 3, std::string("Save the page")};

std::string read(const std::string& text, std::string_view path = "target") {
    return refusal([&] { SceneStepReader::target(json(text), path, place); });
}

struct Case {
    std::string target;
    std::string message;
};

TEST(StepTargetReader, RefusesTheFirstBreachInRuleOrder) {
    const std::string at = "Scene intro, step 3 (“Save the page”): \"target";
    const std::string forms =
        "{\"text\": …} for a link or button, {\"label\": …} for a field (both by the name a "
        "viewer sees, with optional \"within\" and \"tag\"), or {\"selector\": …}.";
    const std::string exactlyOne = at + "\" must have exactly one of text, label and selector: " + forms;
    const std::string badPoint = at +
                                 ".point\" must be two numbers from 0 to 1: the share of the window's width "
                                 "and of its height, such as [0.5, 0.4].";
    const std::string badIndex = at +
                                 ".index\" must be a whole number from 0 to 9999: which of several matches, "
                                 "from 0.";
    const std::string badSurface = at + ".surface\" must be a surface's name as the app's bridge declares it "
                                        "(lower-case letters, digits, - and _).";
    const std::string badAt = at + ".at\" must be one of center, empty, top, bottom, left, right, top-left, "
                                   "top-right, bottom-left, bottom-right or [rx, ry] in 0 to 1.";
    const std::vector<Case> cases = {
        {R"("Save")", at + "\" must be " + forms},
        {"{}", exactlyOne},
        {R"({"text": "Save", "label": "Name"})", exactlyOne},
        {R"({"ui_id": "save"})", at + ".ui_id\" is not a field of a target: " + forms + " Write uiId."},
        {R"({"page_selector": "a"})",
         at + ".page_selector\" is not a field of a target: " + forms + " Write pageSelector."},
        {R"({"text": "Save", "foo": 1})", at + ".foo\" is not a field of a target: " + forms},
        {R"({"point": [0, 1]})", "<accepted>"},
        {R"({"point": [0.5]})", badPoint},
        {R"({"point": [0.5, 0.4, 0]})", badPoint},
        {R"({"point": [1.2, 0]})", badPoint},
        {R"({"point": ["0.5", 0.4]})", badPoint},
        {R"({"point": [0.5, 0.4], "index": 0})",
         at + ".index\" goes with a name; a point already says where."},
        {R"({"point": [0.5, 0.4], "at": "top", "within": "x"})",
         at + ".within\" goes with a name; a point already says where."},
        {R"({"text": "  "})", at + ".text\" must be text of at most 500 characters."},
        {R"({"label": ")" + repeated("a", 500) + "\"}", "<accepted>"},
        {R"({"label": ")" + repeated("a", 501) + "\"}",
         at + ".label\" must be text of at most 500 characters."},
        {R"({"selector": 5})", at + ".selector\" must be text of at most 500 characters."},
        {R"({"selector": "li", "index": 3.0})", "<accepted>"},
        {R"({"selector": "li", "index": 9999})", "<accepted>"},
        {R"({"selector": "li", "index": -1})", badIndex},
        {R"({"selector": "li", "index": 2.5})", badIndex},
        {R"({"selector": "li", "index": 10000})", badIndex},
        {R"({"selector": "li", "index": "3"})", badIndex},
        {R"({"selector": "li", "index": null})", badIndex},
        {R"({"text": "li", "index": 1})",
         at + ".index\" goes with selector, uiId, pageSelector: which of several matches, from 0."},
        {R"({"pageSelector": "#a", "pageView": 63})", "<accepted>"},
        {R"({"pageSelector": "#a", "pageView": 64})",
         at + ".pageView\" must be a whole number from 0 to 63: another page view than the active one."},
        {R"({"selector": "#a", "pageView": 1})",
         at + ".pageView\" goes with pageSelector: another page view than the active one."},
        {R"({"selector": "#a", "surface": "preview-frame_2"})", "<accepted>"},
        {R"({"selector": "#a", "surface": "Preview"})", badSurface},
        {R"({"selector": "#a", "surface": "2d"})", badSurface},
        {R"({"selector": "#a", "surface": ""})", badSurface},
        {R"({"selector": "#a", "surface": ")" + repeated("a", 33) + "\"}", badSurface},
        {R"({"label": "a", "surface": "x"})",
         at + ".surface\" goes with selector or uiId: a document the app's bridge declares."},
        {R"({"uiId": "a", "surfaceIndex": 0})", at + ".surfaceIndex\" needs \"surface\"."},
        {R"({"uiId": "a", "surfaceIndex": 64})",
         at + ".surfaceIndex\" must be a whole number from 0 to 63: which of the surface's frames."},
        {R"({"pageSelector": "a", "surfaceIndex": 1})",
         at + ".surfaceIndex\" goes with selector, uiId: which of the surface's frames."},
        {R"({"text": "a", "at": "middle"})", badAt},
        {R"({"text": "a", "at": "Center"})", badAt},
        {R"({"text": "a", "at": [0.5]})", badAt},
        {R"({"identifier": "a", "at": "center"})",
         at + ".at\" goes with a page control (text, label, selector, uiId or pageSelector), not a native "
              "identifier."},
        {R"({"identifier": "save", "within": "toolbar"})", "<accepted>"},
        {R"({"identifier": "save", "tag": "button"})",
         at + ".tag\" goes with text or label; an identifier already says where the control is."},
        {R"({"selector": "a", "within": "main"})", at + ".within\" goes with text or label (in a native app, "
                                                        "with an identifier too); a selector already "
                                                        "says where the control is."},
        {R"({"uiId": "a", "role": "row"})",
         at +
             ".role\" goes with text or label (in a native app, with an identifier too); a uiId already says "
             "where the control is."},
        {R"({"text": "a", "role": " "})", at + ".role\" must be text."},
        {R"({"text": "a", "within": null})", at + ".within\" must be text."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(read(c.target), c.message);
    }
}

TEST(StepTargetReader, ReadsFieldsAsWritten) {
    const StepTarget target = SceneStepReader::target(
        json(R"({"text": " Save ", "within": "aside", "tag": "button", "at": [0.25, 1]})"), "target", place);
    StepTarget expected(StepTarget::Kind::text, " Save ", "aside", "button");
    expected.at = StepTarget::Anchor::relative(0.25, 1);
    EXPECT_EQ(target, expected);
    EXPECT_EQ(JSONWriter::stringify(target.json()),
              R"({"text":" Save ","within":"aside","tag":"button","at":[0.25,1]})");

    const StepTarget point = SceneStepReader::target(json(R"({"point": [0, 1]})"), "to", place);
    EXPECT_EQ(point, StepTarget::atPoint(0, 1));
    EXPECT_EQ(JSONWriter::stringify(point.json()), R"({"point":[0,1]})");
    EXPECT_EQ(SceneStepReader::target(json(R"({"point": [0.5, 0.4]})"), "to", place).name(),
              "the point 0.5, 0.4");
    EXPECT_EQ(SceneStepReader::target(json(R"({"label": "Email"})"), "to", place).name(), "Email");
}

TEST(StepTargetWriter, WritesTheKindThenTheOtherFieldsInOrder) {
    StepTarget target(StepTarget::Kind::uiId, "card");
    target.at = StepTarget::Anchor::named("empty");
    target.surfaceIndex = 1;
    target.surface = "preview";
    target.pageView = 2;
    target.index = 3;
    target.role = "row";
    target.tag = "li";
    target.within = "main";
    target.point = std::vector<double>{0.5, 0.5}; // never written on a named target
    EXPECT_EQ(JSONWriter::stringify(target.json()),
              R"({"uiId":"card","within":"main","tag":"li","role":"row","index":3,"pageView":2,)"
              R"("surface":"preview","surfaceIndex":1,"at":"empty"})");
    StepTarget bare(StepTarget::Kind::point, "");
    EXPECT_EQ(JSONWriter::stringify(bare.json()), R"({"point":[]})");
    EXPECT_EQ(bare.name(), "");
    EXPECT_NE(StepTarget::Anchor::named("top"), StepTarget::Anchor::relative(0, 0));
}

} // namespace
} // namespace DodedaZid
