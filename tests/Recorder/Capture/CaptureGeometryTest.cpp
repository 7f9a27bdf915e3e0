#include "Recorder/RecordingCore/CaptureGeometry.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include "DodedaZid/JSON/JSONParser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace RecordingCore;
using testing::StrEq;
using testing::ThrowsMessage;

const std::string sizeMessage = "Capture size requires both width and height in 16–16384 logical points.";
const std::string fitMessage = "Capture rectangle must fit entirely inside the selected window.";
const std::string contentMessage =
    "Content capture needs a verified CDP viewport, a window whose title bar and toolbar can be measured, or an "
    "explicitly inspected window-local content_rect. This app draws its own header: inspect its content rectangle, "
    "or record the whole window.";

TEST(CaptureFraming, ChoosesTheRectangleAndRefusesWhatDoesNotFit) {
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const CoordinateRect measured{0, 80, 1000, 620};
    const CoordinateRect inspected{10, 50, 900, 600};
    struct Case {
        std::string name;
        CaptureFraming framing;
        double windowWidth;
        double windowHeight;
        std::optional<CoordinateRect> renderer;
        std::variant<CoordinateRect, std::string> result;
    };
    const std::vector<Case> cases = {
        {"whole window", {CaptureArea::window, {}, {}, {}}, 1000, 700, {}, CoordinateRect{0, 0, 1000, 700}},
        {"size does not change the window rectangle", {CaptureArea::window, 640, 480, {}}, 1000, 700, measured,
         CoordinateRect{0, 0, 1000, 700}},
        {"only width", {CaptureArea::window, 640, {}, {}}, 1000, 700, {}, sizeMessage},
        {"only height", {CaptureArea::content, {}, 480, inspected}, 1000, 700, {}, sizeMessage},
        {"width 16", {CaptureArea::window, 16, 100, {}}, 1000, 700, {}, CoordinateRect{0, 0, 1000, 700}},
        {"width 16384", {CaptureArea::window, 16384, 100, {}}, 1000, 700, {}, CoordinateRect{0, 0, 1000, 700}},
        {"width 15.99", {CaptureArea::window, 15.99, 100, {}}, 1000, 700, {}, sizeMessage},
        {"width 16384.01", {CaptureArea::window, 16384.01, 100, {}}, 1000, 700, {}, sizeMessage},
        {"infinite width", {CaptureArea::window, infinity, 100, {}}, 1000, 700, {}, sizeMessage},
        {"NaN height", {CaptureArea::window, 100, nan, {}}, 1000, 700, {}, sizeMessage},
        {"measured before inspected", {CaptureArea::content, {}, {}, inspected}, 1000, 700, measured, measured},
        {"inspected", {CaptureArea::content, {}, {}, inspected}, 1000, 700, {}, inspected},
        {"content without a rectangle", {CaptureArea::content, {}, {}, {}}, 1000, 700, {}, contentMessage},
        {"right edge on the window's", {CaptureArea::content, {}, {}, CoordinateRect{100, 0, 900, 700}}, 1000, 700,
         {}, CoordinateRect{100, 0, 900, 700}},
        {"past the right edge", {CaptureArea::content, {}, {}, CoordinateRect{100, 0, 900.001, 700}}, 1000, 700, {},
         fitMessage},
        {"past the bottom", {CaptureArea::content, {}, {}, CoordinateRect{0, 1, 1000, 700}}, 1000, 700, {},
         fitMessage},
        {"negative x", {CaptureArea::content, {}, {}, CoordinateRect{-1, 0, 10, 10}}, 1000, 700, {}, fitMessage},
        {"empty content", {CaptureArea::content, {}, {}, CoordinateRect{0, 0, 0, 10}}, 1000, 700, {}, fitMessage},
        {"window of zero height", {CaptureArea::window, {}, {}, {}}, 1000, 0, {}, fitMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (const auto* rectangle = std::get_if<CoordinateRect>(&c.result))
            EXPECT_EQ(c.framing.rectangle(c.windowWidth, c.windowHeight, c.renderer), *rectangle);
        else
            EXPECT_THAT([&] { c.framing.rectangle(c.windowWidth, c.windowHeight, c.renderer); },
                        ThrowsMessage<RecordingError>(StrEq(std::get<std::string>(c.result))));
    }
}

TEST(CaptureFraming, SizeCheckAllowsHalfAPointAndNamesBothSizes) {
    const CaptureFraming framing{CaptureArea::window, 1280, 800, {}};
    EXPECT_NO_THROW(framing.verifySize({0, 0, 1280.5, 800}));
    EXPECT_NO_THROW(framing.verifySize({0, 0, 1279.5, 799.5}));
    const CaptureFraming unsized{CaptureArea::window, {}, {}, {}};
    EXPECT_NO_THROW(unsized.verifySize({0, 0, 10, 10}));
    try {
        framing.verifySize({0, 0, 1281, 800});
        FAIL() << "a mismatch must be refused";
    } catch (const CaptureSizeMismatch& mismatch) {
        EXPECT_EQ(mismatch.description(),
                  "The selected capture area is 1281 × 800 points; the take asks for 1280 × 800. Call "
                  "recording_prepare with the same window and size, then start again.");
        EXPECT_EQ(mismatch, CaptureSizeMismatch({0, 0, 1281, 800}, 1280, 800));
    }
    const CaptureFraming half{CaptureArea::window, 1279.5, 800, {}};
    EXPECT_THAT([&] { half.verifySize({0, 0, 1280.75, 800}); },
                ThrowsMessage<CaptureSizeMismatch>(StrEq(
                    "The selected capture area is 1280.8 × 800 points; the take asks for 1279.5 × 800. Call "
                    "recording_prepare with the same window and size, then start again.")));
    EXPECT_EQ(CaptureSizeMismatch::text(1280), "1280");
    EXPECT_EQ(CaptureSizeMismatch::text(-3), "-3");
}

TEST(ResolvedCaptureGeometry, PageZoomHasThreeDecimalsWithinItsRange) {
    struct Case {
        std::optional<double> ratio;
        double scale;
        std::optional<double> zoom;
    };
    const std::vector<Case> cases = {
        {2, 2, 1},
        {1.5, 2, 0.75},
        {2.2222, 2, 1.111},
        {0.4, 2, std::nullopt},
        {0.498, 2, 0.249},
        {10.002, 2, 5.001},
        {10.004, 2, std::nullopt},
        {2, 0, std::nullopt},
        {std::nullopt, 2, std::nullopt},
        {std::numeric_limits<double>::infinity(), 2, std::nullopt},
        {-2, 2, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ratio.value_or(-1) << " at " << c.scale);
        EXPECT_EQ(ResolvedCaptureGeometry::pageZoomOf(c.ratio, c.scale), c.zoom);
    }
    ResolvedCaptureGeometry geometry{CaptureArea::content, {100, 50, 1440, 900}, {0, 80, 1440, 810}, 2880, 1620, 2,
                                     std::nullopt};
    const auto zoomed = geometry.withPageZoom(3);
    EXPECT_EQ(zoomed.pageZoom, 1.5);
    EXPECT_EQ(zoomed.withPageZoom(std::nullopt).pageZoom, std::nullopt) << "a missing ratio clears the zoom";
}

TEST(ResolvedCaptureGeometry, JSONInFieldOrderWithOptionalZoom) {
    const ResolvedCaptureGeometry geometry{CaptureArea::content, {100, 50, 1440, 900}, {0, 80, 1440, 810}, 2880, 1620,
                                           2, 1.25};
    const std::string text =
        R"({"area":"content","window":{"x":100,"y":50,"width":1440,"height":900},"rectangle":{"x":0,"y":80,"width":1440,"height":810},"encodedWidth":2880,"encodedHeight":1620,"pointPixelScale":2,"pageZoom":1.25})";
    EXPECT_EQ(geometry.json().description(), text);
    EXPECT_EQ(ResolvedCaptureGeometry::fromJSON(DodedaZid::JSONParser::parse(text), "captureGeometry"), geometry);
    EXPECT_THAT(
        [] {
            ResolvedCaptureGeometry::fromJSON(
                DodedaZid::JSONParser::parse(R"({"area":"window","window":{"x":0,"y":0,"width":1,"height":1}})"),
                "captureGeometry");
        },
        ThrowsMessage<RecordingError>(StrEq("captureGeometry.rectangle: is required.")));

    const CaptureFraming framing{CaptureArea::window, 1280, std::nullopt, std::nullopt};
    EXPECT_EQ(framing.json().description(), R"({"area":"window","width":1280})");
    EXPECT_EQ(CaptureFraming::fromJSON(DodedaZid::JSONParser::parse(R"({"area":"content","contentRect":{"x":1,"y":2,"width":3,"height":4}})"), "framing"),
              (CaptureFraming{CaptureArea::content, {}, {}, CoordinateRect{1, 2, 3, 4}}));
    EXPECT_THAT([] { CaptureFraming::fromJSON(DodedaZid::JSONParser::parse(R"({"area":"Window"})"), "framing"); },
                ThrowsMessage<RecordingError>(StrEq(R"(framing.area: "Window" is not one of its words.)")));
}

TEST(WindowBars, MeasuresToolbarsOrTheTitleBar) {
    using Element = WindowBars::Element;
    const Element toolbar{"AXToolbar", std::nullopt, {0, 28, 1000, 52}, 2};
    const Element tabs{"AXTabGroup", std::nullopt, {0, 80, 1000, 30}, 3};
    const Element close{"AXButton", "AXCloseButton", {8, 8, 14, 14}, 1};
    const Element group{"AXGroup", std::nullopt, {0, 28, 1000, 672}, 1};
    struct Case {
        std::string name;
        std::vector<Element> elements;
        double height;
        std::optional<double> bars;
    };
    const std::vector<Case> cases = {
        {"toolbar", {toolbar}, 700, 80},
        {"toolbar and tab group", {toolbar, tabs}, 700, 110},
        {"narrow toolbar", {{"AXToolbar", std::nullopt, {0, 28, 499, 52}, 1}}, 700, std::nullopt},
        {"toolbar below 160", {{"AXToolbar", std::nullopt, {0, 161, 1000, 52}, 1}}, 700, std::nullopt},
        {"tall toolbar", {{"AXToolbar", std::nullopt, {0, 28, 1000, 121}, 1}}, 700, std::nullopt},
        {"title bar", {close, group}, 700, 28},
        {"title bar too deep", {close, {"AXGroup", std::nullopt, {0, 90, 1000, 600}, 1}}, 700, std::nullopt},
        {"group without a close button", {group}, 700, std::nullopt},
        {"close button below the window", {{"AXButton", "AXCloseButton", {8, 8, 14, 14}, 2}, group}, 700,
         std::nullopt},
        {"only buttons and text", {close, {"AXStaticText", std::nullopt, {0, 5, 1000, 20}, 1}}, 700, std::nullopt},
        {"smallest top wins", {close, group, {"AXSplitGroup", std::nullopt, {0, 40, 900, 600}, 1}}, 700, 28},
        {"height H - 16", {toolbar}, 96, std::nullopt},
        {"height just under H - 16", {toolbar}, 96.01, 80},
        {"height 0.5", {{"AXToolbar", std::nullopt, {0, 0, 1000, 0.5}, 1}}, 700, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowBars::height(c.elements, 1000, c.height), c.bars);
    }
    EXPECT_EQ(WindowBars::content({toolbar}, 1000, 700), (CoordinateRect{0, 80, 1000, 620}));
    EXPECT_EQ(WindowBars::content({group}, 1000, 700), std::nullopt);
    EXPECT_EQ(WindowBars::contentRoles().size(), 7u);
    EXPECT_TRUE(WindowBars::contentRoles().contains("AXWebArea"));
}

} // namespace
