// The values of page locating: the agent's dom_target, the located element, the point
// description, the target list, the evidence of a DOM-targeted action, the locate report,
// and the argument literal that carries a query into the page.
#include "CDPTestSupport.h"

#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"
#include "Recorder/RecordingCore/CDP/CDPLocateReport.h"
#include "Recorder/RecordingCore/CDP/DOMTargetEvidence.h"

#include <gtest/gtest.h>

namespace {

using namespace WendlorinTests;

struct Refusal {
    std::string json;
    std::string message;
};

TEST(CDPDOMQuery, ReadingRefusesWithTheFirstFailingCheck) {
    const std::string selectorMessage = "dom_target selectors must be nonempty strings of at most 512 characters without NUL.";
    const std::string surfaceMessage =
        "dom_target.surface must be a surface id the app declares (^[a-z][a-z0-9_-]{0,31}$), with ui_id or selector.";
    const std::string surfaceIndexMessage = "dom_target.surface_index (0–63) applies only with surface.";
    const std::string exactlyOne = "dom_target needs exactly one of ui_id, selector or page_selector.";
    const std::string anchorShape = "dom_target.at must be a named anchor or [rx, ry] in 0–1.";
    const std::vector<Refusal> cases = {
        {R"({"selector":"   "})", selectorMessage},
        {R"({"selector":")" + std::string(513, 'a') + R"("})", selectorMessage},
        // 512 characters of five bytes each (a letter with two accents): more than 2,048 bytes.
        {R"({"selector":")" + [] {
             std::string text;
             for (int i = 0; i < 512; ++i)
                 text += "e\u0301\u0301";
             return text;
         }() + R"("})",
         selectorMessage},
        {R"({"selector":"a\u0000b"})", selectorMessage},
        {R"({"selector":"#a","index":-1})", "dom_target.index must be 0–9999."},
        {R"({"selector":"#a","index":10000})", "dom_target.index must be 0–9999."},
        {R"({"ui_id":"save","page_view":1})", "dom_target.page_view (0–63) applies only to page_selector."},
        {R"({"page_selector":".x","page_view":64})", "dom_target.page_view (0–63) applies only to page_selector."},
        {R"({"page_selector":".x","page_view":1,"surface":"page"})", surfaceMessage},
        {R"({"page_selector":".x","surface":"page"})", surfaceMessage},
        {R"({"selector":".x","surface":"Editor"})", surfaceMessage},
        {R"({"selector":".x","surface_index":1})", surfaceIndexMessage},
        {R"({"selector":".x","surface":"editor","surface_index":64})", surfaceIndexMessage},
        {R"({"selector":".x","at":"middle"})",
         "dom_target.at must be one of bottom, bottom-left, bottom-right, center, empty, left, right, top, top-left, "
         "top-right or [rx, ry] in 0–1."},
        {R"({"selector":".x","at":[0.5]})", anchorShape},
        {R"({"selector":".x","at":[0.1,0.2,0.3]})", anchorShape},
        {R"({"selector":".x","at":{"x":1}})", anchorShape},
        {R"({"selector":".x","at":[1.2,0]})", "dom_target.at [rx, ry] values must be finite numbers in 0–1."},
        {R"({"ui_id":"a","selector":"b"})", exactlyOne},
        {R"({"index":1})", exactlyOne},
        {R"({"ui_id":null})", exactlyOne},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json.substr(0, 80));
        EXPECT_EQ(failureOf([&] { CDPDOMQuery::fromJSON(readCDPJSON(c.json)); }), c.message);
    }
}

TEST(CDPDOMQuery, AcceptedQueriesReadBackEqual) {
    const std::vector<std::string> accepted = {
        R"({"selector":" #lead"})",
        R"({"selector":")" + std::string(512, 'a') + R"("})",
        R"({"ui_id":"save","index":0,"at":"empty"})",
        R"({"ui_id":"save","index":9999,"at":[0,1]})",
        R"({"page_selector":".row","page_view":63})",
        R"({"selector":"input","surface":"a","surface_index":63})",
        R"({"selector":"input","surface":"x1_-abcdefghijklmnopqrstuvwxyz12"})",
    };
    for (const auto& text : accepted) {
        SCOPED_TRACE(text.substr(0, 80));
        const auto query = CDPDOMQuery::fromJSON(readCDPJSON(text));
        EXPECT_EQ(CDPDOMQuery::fromJSON(query.json()), query);
    }
    const auto lead = CDPDOMQuery::fromJSON(readCDPJSON(R"({"selector":" #lead","other":1})"));
    EXPECT_EQ(lead.value, " #lead");
    EXPECT_EQ(writeCDPJSON(lead.json()), R"({"selector":" #lead","index":null})");
    const auto anchored = CDPDOMQuery::fromJSON(readCDPJSON(R"({"ui_id":"save","surface":"editor","at":[0.25,1]})"));
    EXPECT_EQ(writeCDPJSON(anchored.argument()), R"({"ui_id":"save","surface":"editor","at":[0.25,1]})");

    for (const auto& [id, valid] : std::vector<std::pair<std::string, bool>>{
             {"a", true}, {"page", true}, {"a" + std::string(31, '9'), true}, {"", false}, {"Page", false},
             {"1page", false}, {"a" + std::string(32, 'b'), false}, {"pa ge", false}})
        EXPECT_EQ(CDPDOMQuery::validSurface(id), valid) << id;
}

TEST(CDPLocatedElement, ParsesAndJudgesTheLocateAnswer) {
    const auto minimal = CDPLocatedElement::parse(readCDPJSON(R"({"found":true,"visible":true,"occluded":false})"));
    EXPECT_EQ(minimal.source, "app");
    EXPECT_EQ(minimal.kind, "ui");
    EXPECT_FALSE(minimal.usable());
    EXPECT_EQ(minimal.refusal(), "reason=unusable, count=0, visibleCount=0");

    const auto usable = CDPLocatedElement::parse(readCDPJSON(
        R"({"found":true,"visible":true,"occluded":false,"count":1,"visibleCount":1,"kind":"  ",
            "visibleRect":{"x":10,"y":20,"width":100,"height":40},"fontSize":13.335,"uiId":")" +
        std::string(600, 'u') + R"(","directHit":"yes"})"));
    EXPECT_EQ(usable.center, (CursorPoint{60, 40}));
    EXPECT_TRUE(usable.usable());
    EXPECT_EQ(usable.refusal(), "reason=none, count=1, visibleCount=1");
    EXPECT_EQ(usable.kind, "ui");
    EXPECT_EQ(usable.uiId, std::string(512, 'u'));
    EXPECT_EQ(usable.fontSize, std::optional<double>(13.34));
    EXPECT_EQ(usable.directHit, std::nullopt);
    EXPECT_EQ(CDPLocatedElement::fromJSON(usable.json(), "located"), usable);

    const auto ambiguous = CDPLocatedElement::parse(readCDPJSON(
        R"({"found":true,"visible":true,"occluded":true,"reason":"ambiguous","count":3,"visibleCount":3,
            "occluder":"div.overlay","visibleRect":{"x":0,"y":0,"width":0,"height":4}})"));
    EXPECT_FALSE(ambiguous.usable());
    EXPECT_EQ(ambiguous.refusal(), "reason=ambiguous, count=3, visibleCount=3, occluder=div.overlay");

    for (const auto& [size, expected] : std::vector<std::pair<std::string, std::optional<double>>>{
             {"0.5", std::nullopt}, {"400.5", std::nullopt}, {"\"12\"", std::nullopt}, {"400", 400.0}, {"1", 1.0}}) {
        const auto element = CDPLocatedElement::parse(
            readCDPJSON(R"({"found":true,"visible":false,"occluded":false,"fontSize":)" + size + "}"));
        EXPECT_EQ(element.fontSize, expected) << size;
    }
    const std::vector<Refusal> refused = {
        {"[]", "DOM locate returned no result object."},
        {R"("found")", "DOM locate returned no result object."},
        {"{}", "DOM locate result is missing found/visible/occluded."},
        {R"({"found":1,"visible":true,"occluded":false})", "DOM locate result is missing found/visible/occluded."},
        {R"({"found":true,"visible":true,"occluded":false,"reason":"Not_Found"})", "DOM locate returned an invalid reason."},
        {R"({"found":true,"visible":true,"occluded":false,"index":2.5})", "DOM locate returned an invalid count/index."},
        {R"({"found":true,"visible":true,"occluded":false,"rect":{"x":0,"y":0,"width":-1,"height":1}})",
         "DOM locate rectangle has negative size."},
    };
    for (const auto& c : refused)
        EXPECT_EQ(failureOf([&] { CDPLocatedElement::parse(readCDPJSON(c.json)); }), c.message) << c.json;
}

TEST(CDPPointDescription, ParsesWhatLiesAtAPoint) {
    const auto empty = CDPPointDescription::parse(readCDPJSON("{}"));
    EXPECT_EQ(empty.source, "app");
    EXPECT_TRUE(empty.classes.empty());
    EXPECT_EQ(empty.page, std::nullopt);

    std::string twenty = "[";
    for (int i = 0; i < 20; ++i)
        twenty += (i ? ",\"c" : "\"c") + std::to_string(i) + "\"";
    twenty += "]";
    EXPECT_EQ(CDPPointDescription::parse(readCDPJSON(R"({"classes":)" + twenty + "}")).classes.size(), 16u);
    const auto mixed = CDPPointDescription::parse(readCDPJSON(
        R"({"classes":["a",5,"","b"],"page":{},"surface":{"id":"editor","index":2,"tag":"input"}})"));
    EXPECT_EQ(mixed.classes, (std::vector<std::string>{"a", "b"}));
    ASSERT_TRUE(mixed.page);
    EXPECT_EQ(*mixed.page, CDPPointDescription::Page{});
    ASSERT_TRUE(mixed.surface);
    EXPECT_EQ(mixed.surface->index, std::optional<std::int64_t>(2));
    EXPECT_EQ(CDPPointDescription::fromJSON(mixed.json(), "description"), mixed);
    EXPECT_EQ(CDPPointDescription::parse(readCDPJSON(R"({"page":"x","surface":{"id":"Editor"}})")).surface,
              std::nullopt);

    const std::vector<Refusal> refused = {
        {"null", "DOM describe returned no result object."},
        {R"({"surface":{"id":"editor","index":2.5}})", "DOM locate returned an invalid count/index."},
        {R"({"page":{"pageView":-1}})", "DOM locate returned an invalid count/index."},
        {R"({"uiIdRect":{"x":0,"y":0,"width":-2,"height":1}})", "DOM locate rectangle has negative size."},
    };
    for (const auto& c : refused)
        EXPECT_EQ(failureOf([&] { CDPPointDescription::parse(readCDPJSON(c.json)); }), c.message) << c.json;
}

std::string targetArray(int count, int firstWithId) {
    std::string text = R"({"source":"bridge","targets":[)";
    for (int i = 0; i < count; ++i) {
        if (i)
            text += ",";
        text += i >= firstWithId ? R"({"uiId":"t)" + std::to_string(i) + R"("})" : R"({"tag":"div"})";
    }
    return text + "]}";
}

TEST(CDPTargetList, KeepsTheFirst500AndSaysWhenThereWereMore) {
    const auto many = CDPTargetList::parse(readCDPJSON(targetArray(600, 0)));
    EXPECT_EQ(many.targets.size(), 500u);
    EXPECT_TRUE(many.truncated);
    EXPECT_EQ(many.source, "bridge");
    EXPECT_EQ(many.targets.back().uiId, "t499");
    const auto exact = CDPTargetList::parse(readCDPJSON(targetArray(500, 0)));
    EXPECT_EQ(exact.targets.size(), 500u);
    EXPECT_FALSE(exact.truncated);
    const auto late = CDPTargetList::parse(readCDPJSON(targetArray(501, 500)));
    EXPECT_TRUE(late.targets.empty());
    EXPECT_TRUE(late.truncated);

    const auto skipped = CDPTargetList::parse(readCDPJSON(
        R"({"targets":[{"uiId":7},{"uiId":"  "},[],{},{"uiId":"ok","visible":"true","tag":"button"}]})"));
    ASSERT_EQ(skipped.targets.size(), 1u);
    EXPECT_EQ(skipped.targets[0].visible, std::nullopt);
    EXPECT_EQ(skipped.source, "app");
    EXPECT_EQ(CDPTargetList::fromJSON(skipped.json(), "list"), skipped);

    const std::string listMessage = "The target list is not {targets: [...]}: the app's listTargets must return an array.";
    for (const auto& refusal : std::vector<std::pair<std::string, std::string>>{
             {R"({"targets":{}})", listMessage},
             {"null", listMessage},
             {"{}", listMessage},
             {R"({"targets":[{"uiId":"a","rect":"0 0 1 1"}]})", "DOM locate rectangle must be an object."}}) {
        const std::string& json = refusal.first;
        EXPECT_EQ(failureOf([&] { CDPTargetList::parse(readCDPJSON(json)); }), refusal.second) << json;
    }

    const std::string prefixMessage = "targets.prefix must be at most 512 characters without NUL.";
    EXPECT_EQ(CDPTargetList::checkedPrefix(std::string(512, 'p')), std::string(512, 'p'));
    EXPECT_EQ(failureOf([&] { CDPTargetList::checkedPrefix(std::string(513, 'p')); }), prefixMessage);
    EXPECT_EQ(failureOf([&] { CDPTargetList::checkedPrefix(std::string(1, '\0')); }), prefixMessage);
}

TEST(DOMTargetEvidence, IsOneFlatObjectWithTheQuery) {
    DOMTargetEvidence evidence{CDPDOMQuery(CDPDOMQuery::Kind::uiID, "save", 2), CursorPoint{10, 20}, CursorPoint{5, 6},
                               "generic", "save", "button"};
    EXPECT_EQ(writeCDPJSON(evidence.json()),
              R"({"ui_id":"save","index":2,"resolvedCenter":{"x":10,"y":20},"cssCenter":{"x":5,"y":6},"source":"generic","uiId":"save","tag":"button"})");
    EXPECT_EQ(DOMTargetEvidence::fromJSON(evidence.json(), "evidence"), evidence);
    const DOMTargetEvidence bare{CDPDOMQuery(CDPDOMQuery::Kind::selector, "#a"), CursorPoint{1, 2}, {}, {}, {}, {}};
    EXPECT_EQ(writeCDPJSON(bare.json()), R"({"selector":"#a","index":null,"resolvedCenter":{"x":1,"y":2}})");
    EXPECT_EQ(failureOf([&] { DOMTargetEvidence::fromJSON(readCDPJSON(R"({"selector":"#a"})"), "evidence"); }),
              failureOf([&] { RecordReader(readCDPJSON("{}"), "evidence").required("resolvedCenter"); }));
}

TEST(CDPLocateReport, MapsTheElementAndIsNeverACoordinateReference) {
    const auto mapping = CDPViewportMapping::bind(100, 50, {0, 0, 800, 600}, 800, 600);
    auto element = CDPLocatedElement::parse(readCDPJSON(
        R"({"found":true,"visible":true,"occluded":false,"rect":{"x":150,"y":150,"width":100,"height":100},
            "visibleRect":{"x":150,"y":150,"width":100,"height":100},"center":{"x":200,"y":200}})"));
    const CDPLocateReport report(element, mapping, {100, 50});
    EXPECT_TRUE(report.usableAsDOMTarget);
    EXPECT_EQ(report.global.center, (CursorPoint{300, 250}));
    EXPECT_EQ(report.center, (CursorPoint{200, 200}));
    EXPECT_EQ(report.window.rect, (CoordinateRect{150, 150, 100, 100}));
    EXPECT_EQ(CDPLocateReport::fromJSON(report.json(), "report"), report);

    element.reason = "external-window";
    EXPECT_FALSE(CDPLocateReport(element, mapping, {100, 50}).usableAsDOMTarget);

    const CDPLocateReport missing(CDPLocatedElement::parse(readCDPJSON(R"({"found":false,"visible":false,"occluded":false})")),
                                  mapping, {100, 50});
    const CDPJSON written = missing.json();
    EXPECT_TRUE(cdpMember(written, "center").isNull());
    ASSERT_TRUE(written.objectValue()->get("coordinate_reference"));
    EXPECT_TRUE(written.objectValue()->get("coordinate_reference")->isNull());
    EXPECT_EQ(*cdpMember(written, "note").stringValue(),
              "Read-only DOM inspection. Pass dom_target to click/move/hover/grab/drag_to/scroll; these points are not a "
              "coordinate_reference.");
    EXPECT_EQ(writeCDPJSON(cdpMember(written, "css")), "{}");
}

TEST(CDPInputEngine, ArgumentLiteralIsBoundedAndSafeInsideAScript) {
    EXPECT_EQ(CDPInputEngine::argumentLiteral(readCDPJSON(R"({"z":1,"a":"x\u2028y\u2029"})")),
              R"({"a":"x\u2028y\u2029","z":1})");
    const std::string fits = std::string(4096 - 8, 'a');
    EXPECT_EQ(CDPInputEngine::argumentLiteral(JSONValue::object({{"a", JSONValue(fits)}})).size(), 4096u);
    EXPECT_EQ(failureOf([&] { CDPInputEngine::argumentLiteral(JSONValue::object({{"a", JSONValue(fits + "b")}})); }),
              "DOM query is too large.");
}

} // namespace
