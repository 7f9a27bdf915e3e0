#include "Recorder/RecordingCore/ActionRegions.h"
#include "Recorder/RecordingCore/ActionTargetElement.h"
#include "Recorder/RecordingCore/CDP/CDPViewportMapping.h"
#include "Recorder/RecordingCore/MoviePixels.h"

#include "tests/Recorder/Action/ActionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace RecordingCore;
using namespace ActionTests;

namespace {
constexpr double inf = std::numeric_limits<double>::infinity();
const double notANumber = std::nan("");

std::string repeated(std::string_view piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

// Window origin (100, 50) with a viewport of 1200 × 700 points 80 points down.
CDPViewportMapping mapping(double cssWidth = 1200, double cssHeight = 700) {
    return CDPViewportMapping::bind(100, 50, {0, 80, 1200, 700}, cssWidth, cssHeight);
}
} // namespace

TEST(CDPViewportMapping, BindsAndMapsBothWays) {
    const auto m = mapping();
    EXPECT_EQ(m.globalViewport, (CoordinateRect{100, 130, 1200, 700}));
    EXPECT_EQ(m.cssPoint({100, 130}), (CursorPoint{0, 0}));
    EXPECT_EQ(m.cssPoint({1299.5, 829.5}), (CursorPoint{1199.5, 699.5}));
    EXPECT_EQ(failureOf([&] { m.cssPoint({1300, 830}); }),
              "CDP input is limited to the bound page viewport; browser chrome and native dialogs require a separate "
              "native take.");
    EXPECT_EQ(m.globalPoint({-10, -10}), (CursorPoint{90, 120}));
    EXPECT_EQ(failureOf([&] { m.globalPoint({inf, 0}); }), "CSS point must be finite.");
    EXPECT_EQ(m.globalRect({0, 0, 0, 5}).width, 0);
    for (const CoordinateRect& css : {CoordinateRect{0, 0, -1, 5}, CoordinateRect{notANumber, 0, 1, 1}})
        EXPECT_EQ(failureOf([&] { m.globalRect(css); }), "CSS rectangle must be finite and non-negative.");

    const auto doubled = mapping(600, 350);
    EXPECT_EQ(doubled.globalRect({10, 10, 100, 50}), (CoordinateRect{120, 150, 200, 100}));
    const std::string mismatch =
        "CDP viewport dimensions do not match the supplied page rectangle. Verify toolbar offsets and browser zoom.";
    EXPECT_EQ(failureOf([] { mapping(1200, 650); }), mismatch);
    EXPECT_EQ(failureOf([] { mapping(15, 700); }), mismatch);
    EXPECT_EQ(failureOf([] { mapping(4801, 2801); }), mismatch);
    EXPECT_EQ(failureOf([] { CDPViewportMapping::bind(notANumber, 0, {0, 0, 100, 100}, 100, 100); }), mismatch);

    const std::string stale =
        "CDP viewport/zoom changed or pinch zoom is active. Stop and rebind instead of reusing stale coordinates.";
    EXPECT_EQ(failureOf([&] { m.validate(1200.49, 700, 1, 0, 0); }), "no error");
    EXPECT_EQ(failureOf([&] { m.validate(1200.5, 700, 1, 0, 0); }), stale);
    EXPECT_EQ(failureOf([&] { m.validate(1200, 700, 1.002, 0, 0); }), stale);
    EXPECT_EQ(failureOf([&] { m.validate(1200, 700, 1, 0.001, 0); }), stale);

    const CDPViewportMapping unchecked{{0, 0, 10, 10}, 1, 1};
    EXPECT_EQ(CDPViewportMapping::fromJSON(unchecked.json(), "m"), unchecked);
    EXPECT_EQ(unchecked.json().objectValue()->keys(), (std::vector<std::string>{"globalViewport", "cssWidth", "cssHeight"}));
}

TEST(CDPVisualBinding, NormalisedError) {
    const std::vector<std::uint8_t> zeros = {0, 0}, full = {255, 255}, ten = {10}, twenty = {20}, empty;
    EXPECT_EQ(CDPVisualBinding::normalizedError(zeros, full), 1.0);
    EXPECT_DOUBLE_EQ(*CDPVisualBinding::normalizedError(ten, twenty), 10.0 / 255.0);
    EXPECT_EQ(CDPVisualBinding::normalizedError(empty, empty), std::nullopt);
    EXPECT_EQ(CDPVisualBinding::normalizedError(zeros, ten), std::nullopt);
}

TEST(ActionTargetElement, RectanglesAndTexts) {
    for (const CoordinateRect& bad : {CoordinateRect{0, 0, 0, 10}, CoordinateRect{0, 0, 10, 0}, CoordinateRect{inf, 0, 10, 10},
                                      CoordinateRect{0, notANumber, 10, 10}}) {
        EXPECT_EQ(ActionTargetElement::make(bad, "AXButton", "Save", "save", "accessibility"), std::nullopt);
    }
    const auto element = ActionTargetElement::make({1, 2, 3, 4}, " AXButton\n", " \n\t ", repeated("ä", 600), "accessibility");
    ASSERT_TRUE(element);
    EXPECT_EQ(element->role, "AXButton");
    EXPECT_EQ(element->label, std::nullopt);
    EXPECT_EQ(element->identifier, repeated("ä", 512));
    EXPECT_EQ(inOrder(ActionTargetElement{{1, 2, 3, 4}, "r", "l", "i", "cdp"}.json()),
              R"({"frame":{"x":1,"y":2,"width":3,"height":4},"role":"r","label":"l","identifier":"i","source":"cdp"})");
    // Reading applies no rule.
    const auto raw = read<ActionTargetElement>(R"({"frame":{"x":0,"y":0,"width":0,"height":0},"role":null,"label":"  ","source":"x"})");
    EXPECT_EQ(raw.label, "  ");
    EXPECT_EQ(raw.frame.width, 0);
    EXPECT_THROW(read<ActionTargetElement>(R"({"frame":{"x":0,"y":0,"width":1,"height":1}})"), RecordingError);
}

CDPLocatedElement located(std::optional<CoordinateRect> rect, std::optional<CoordinateRect> visibleRect,
                          std::optional<std::string> tag, std::optional<std::string> text) {
    CDPLocatedElement element;
    element.rect = rect;
    element.visibleRect = visibleRect;
    element.tag = std::move(tag);
    element.text = std::move(text);
    return element;
}

TEST(ActionTargetElement, PageElements) {
    // 50 points over 100 CSS pixels: half a point per pixel.
    const auto half = CDPViewportMapping::bind(0, 0, {0, 0, 50, 50}, 100, 100);
    const CDPDOMQuery query(CDPDOMQuery::Kind::selector, "  #save-button  ");
    const auto both = ActionTargetElement::page(located(CoordinateRect{0, 0, 100, 40}, CoordinateRect{10, 10, 33, 20},
                                                        "button", "Save"),
                                                query, half);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->frame, (CoordinateRect{5, 5, 16.5, 10}));
    EXPECT_EQ(both->identifier, "#save-button");
    EXPECT_EQ(both->source, "cdp");
    const auto fullOnly = ActionTargetElement::page(located(CoordinateRect{0, 0, 100, 40}, std::nullopt, "", ""),
                                                    CDPDOMQuery(CDPDOMQuery::Kind::uiID, " save "), half);
    ASSERT_TRUE(fullOnly);
    EXPECT_EQ(inOrder(fullOnly->json()),
              R"({"frame":{"x":0,"y":0,"width":50,"height":20},"identifier":"save","source":"cdp"})");
    EXPECT_EQ(ActionTargetElement::page(CDPLocatedElement{}, query, half), std::nullopt);
    EXPECT_EQ(ActionTargetElement::page(located(CoordinateRect{0, 0, -5, 4}, std::nullopt, {}, {}), query, half),
              std::nullopt);
    EXPECT_EQ(ActionTargetElement::page(located(CoordinateRect{0, 0, 0, 4}, std::nullopt, {}, {}), query, half),
              std::nullopt);

    CDPFocusedElement focused;
    focused.tag = "input";
    focused.label = "Email";
    focused.uiId = "email";
    focused.rect = {20, 40, 60, 10};
    const auto element = ActionTargetElement::page(focused, half);
    ASSERT_TRUE(element);
    EXPECT_EQ(*element, (ActionTargetElement{{10, 20, 30, 5}, "input", "Email", "email", "cdp"}));
}

TEST(MoviePixels, ControlShareByRole) {
    const auto transform = CaptureTransform::checked(0, 0, 100, 100, 100, 100);
    struct Case {
        CoordinateRect rect;
        std::optional<std::string> role;
        bool control;
    };
    const std::vector<Case> cases = {
        {{0, 0, 60, 100}, std::nullopt, false}, {{0, 0, 60, 100}, "AXButton", true},
        {{0, 0, 96, 100}, "AXButton", false},   {{0, 0, 50, 100}, "AXGroup", true},
        {{0, 0, 51, 100}, "AXWebArea", false},  {{0, 0, 95, 100}, "AXLink", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role.value_or("no role") + " " + std::to_string(c.rect.width));
        EXPECT_EQ(MoviePixels::isControl(c.rect, c.role, transform), c.control);
    }
}

TEST(ActionTarget, FromTargetElementInMoviePixels) {
    // 200 × 100 points filmed as 400 × 200 pixels from (100, 50).
    const auto transform = CaptureTransform::checked(100, 50, 200, 100, 400, 200);
    const auto target = [&](CoordinateRect frame, std::optional<std::string> role, std::string source = "accessibility",
                            std::optional<std::string> label = std::nullopt) {
        return ActionTarget::from(ActionTargetElement{frame, std::move(role), std::move(label), std::nullopt, std::move(source)},
                                  transform);
    };
    EXPECT_EQ(target({90, 40, 30, 20}, "AXButton")->rect, (CoordinateRect{0, 0, 40, 20}));
    EXPECT_EQ(target({290, 140, 30, 20}, "AXButton")->rect, (CoordinateRect{380, 180, 20, 20}));
    EXPECT_EQ(target({400, 400, 30, 20}, "AXButton"), std::nullopt);
    EXPECT_EQ(target({105.15, 60, 10, 10}, "AXButton")->rect.x, 10.5);   // 10.3 to the half pixel
    EXPECT_EQ(target({105.1, 60, 10, 10}, "AXButton")->rect.x, 10.0);    // 10.2
    EXPECT_EQ(target({105.125, 60, 10, 10}, "AXButton")->rect.x, 10.5);  // 10.25, halves away from zero
    EXPECT_EQ(target({101.5, 60, 1.5, 40}, "AXButton"), std::nullopt);    // 1.5 points wide
    EXPECT_EQ(target({299.55, 60, 2, 10}, "AXButton"), std::nullopt);     // 0.9 pixel visible
    EXPECT_TRUE(target({299.5, 60, 2, 10}, "AXButton"));                   // 1.0 pixel visible
    EXPECT_EQ(target({100, 50, 120, 100}, std::nullopt), std::nullopt);   // 60 % without a role
    EXPECT_TRUE(target({100, 50, 120, 100}, "AXButton"));
    EXPECT_EQ(target({100, 50, 192, 100}, "AXButton"), std::nullopt);     // 96 %
    EXPECT_TRUE(target({100, 50, 100, 100}, "AXGroup"));                   // exactly half
    EXPECT_EQ(target({110, 60, 10, 10}, "AXLink", "cdp")->source, "dom");
    EXPECT_EQ(target({110, 60, 10, 10}, "AXLink", "bridge")->source, "bridge");
    EXPECT_EQ(target({110, 60, 10, 10}, "AXLink", "x", repeated("é", 250))->label, repeated("é", 200));
    EXPECT_EQ(target({110, 60, 10, 10}, "AXLink", "x", repeated("e\u0301", 250))->label, repeated("e\u0301", 200));

    for (double bad : {0.0, -1.0, inf, notANumber})
        EXPECT_EQ(ActionTarget::make({0, 0, 1, 1}, std::nullopt, std::nullopt, "dom", bad).textPoints, std::nullopt);
    EXPECT_EQ(ActionTarget::make({0, 0, 1, 1}, std::nullopt, std::nullopt, "dom", 13.456).textPoints, 13.46);
    EXPECT_EQ(ActionTarget::make({0, 0, 1, 1}, std::nullopt, std::nullopt, "dom", 0.125).textPoints, 0.13);
}

TEST(ActionTarget, JSONForms) {
    const auto target = ActionTarget::make({1.5, 2, 3, 4}, "AXButton", "Save", "accessibility", 12);
    EXPECT_EQ(inOrder(target.json()),
              R"({"rect":{"x":1.5,"y":2,"width":3,"height":4},"role":"AXButton","label":"Save","source":"accessibility","textPoints":12})");
    EXPECT_EQ(read<ActionTarget>(R"({"rect":{"x":0,"y":0,"width":1,"height":1},"source":"dom","textPoints":13.456})").textPoints,
              13.456);
    EXPECT_THROW(read<ActionTarget>(R"({"rect":{"x":0,"y":0,"width":1,"height":1}})"), RecordingError);
    const ActionOpened opened{{0, 0, 10, 10}, "menu", std::nullopt};
    EXPECT_EQ(inOrder(opened.json()), R"({"rect":{"x":0,"y":0,"width":10,"height":10},"kind":"menu"})");
    EXPECT_EQ(ActionOpened::fromJSON(opened.json(), "o"), opened);
    EXPECT_THROW(read<ActionOpened>(R"({"rect":{"x":0,"y":0,"width":1,"height":1},"application":"Mail"})"), RecordingError);
}
