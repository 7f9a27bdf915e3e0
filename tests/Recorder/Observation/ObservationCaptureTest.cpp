// Observations, inspections, the targeted inspector and window pictures against the GTK
// test app on a private recording desktop, with another client's window in front of it.
#include "PlatformKit/Hashing/SHA256.h"
#include "PlatformKit/Pictures/PNG.h"
#include "Recorder/RecordingKit/NativeInspectionState.h"
#include "Recorder/RecordingKit/NativeObservation.h"
#include "Recorder/RecordingKit/TargetedAXInspector.h"
#include "Recorder/RecordingKit/WindowPicture.h"
#include "tests/Recorder/FrameWriter/TakeSupport.h"
#include "tests/Recorder/Observation/ObservationDesktop.h"

#include <cmath>

using namespace RecordingCore;
using namespace RecordingKit;
using namespace WendlorinTests;
using PlatformKit::PixelPicture;

namespace {

constexpr std::uint32_t red = 0xFF0000;

bool isRed(const PixelPicture& picture, int x, int y) {
    const std::uint8_t* p = picture.row(y) + 4 * x;
    return p[2] > 200 && p[1] < 50 && p[0] < 50;
}

PlatformKit::ScreenRect frameOf(PlatformKit::WindowSystem& system, std::uint32_t window) {
    for (const auto& w : system.windows())
        if (w.number == window)
            return w.frame;
    return {};
}

using ObservationCaptureTest = ObservationDesktop;

TEST_F(ObservationCaptureTest, ACoveredWindowIsObservedWithItsOwnPixelsAndThePointerRegion) {
    const auto window = launch();
    const auto frame = frameOf(system, window);
    FrameWriterTests::Cover cover(int(frame.x) + 20, int(frame.y) + 60, 200, 120, red);
    auto take = target(window);
    const CursorPoint centre{frame.x + frame.width / 2, frame.y + frame.height / 2};

    const auto observation =
        NativeObservationCapture::capture(*take, 3, centre, true, true, std::nullopt, nullptr, false, false);
    const auto picture = PlatformKit::decodePNG(observation.png);
    EXPECT_EQ(observation.reference.transform,
              CaptureTransform::checked(frame.x, frame.y, frame.width, frame.height, picture.width, picture.height));
    EXPECT_EQ(observation.reference.id.rfind("tr3_", 0), 0u);
    EXPECT_EQ(observation.reference.revision, 3u);
    EXPECT_FALSE(isRed(picture, 100, 120));

    ASSERT_TRUE(observation.cursorCropPNG && observation.cursorCropReference);
    const auto region = PlatformKit::decodePNG(*observation.cursorCropPNG);
    EXPECT_EQ(region.width, 360);
    EXPECT_EQ(region.height, 260);
    EXPECT_EQ(observation.cursorCropReference->transform,
              CaptureTransform::checked(std::floor(centre.x - 180), std::floor(centre.y - 130), 360, 260, 360, 260));
    EXPECT_EQ(observation.cursorCropReference->createdNanoseconds, observation.reference.createdNanoseconds);
    const auto digest = PlatformKit::sha256(*observation.cursorCropPNG);
    EXPECT_EQ(observation.cursorRegionFingerprint, std::vector<std::uint8_t>(digest.begin(), digest.end()));

    // Elements nearest the pointer first.
    ASSERT_FALSE(observation.elements.empty());
    EXPECT_TRUE(observation.accessibilityComplete);
    double last = -1;
    for (const auto& element : observation.elements)
        if (element.frame) {
            const double d = std::hypot(element.frame->x + element.frame->width / 2 - centre.x,
                                        element.frame->y + element.frame->height / 2 - centre.y);
            EXPECT_GE(d, last);
            last = d;
        }

    struct Case {
        std::string name;
        CursorPoint pointer;
        bool crop;
        int width, height;
    };
    const std::vector<Case> cases = {
        {"pointer at the top-left corner", {frame.x, frame.y}, true, 180, 130},
        {"pointer far outside", {frame.x - 1000, frame.y - 1000}, true, 0, 0},
        {"no crop asked", centre, false, 360, 260},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto o = NativeObservationCapture::capture(*take, 4, c.pointer, false, c.crop, std::nullopt, nullptr,
                                                         false, false);
        EXPECT_TRUE(o.elements.empty());
        EXPECT_FALSE(o.accessibilityComplete);
        EXPECT_EQ(o.cursorRegionFingerprint.size(), c.width ? 32u : 0u);
        EXPECT_EQ(o.cursorCropPNG.has_value(), c.crop && c.width > 0);
        EXPECT_EQ(o.cursorCropReference.has_value(), c.crop && c.width > 0);
        if (o.cursorCropPNG) {
            const auto cut = PlatformKit::decodePNG(*o.cursorCropPNG);
            EXPECT_EQ(cut.width, c.width);
            EXPECT_EQ(cut.height, c.height);
        }
    }

    // Inspections go through the session's state: an orientation overview first, then the
    // region around the pointer once the agent names the last picture as its baseline.
    NativeInspectionState state;
    InspectionOptions options;
    const auto first = NativeObservationCapture::capture(*take, 5, centre, true, false, options, &state, false, false);
    ASSERT_TRUE(first.presentation);
    EXPECT_EQ(first.presentation->plan, (InspectionPlan{InspectionMode::overview, "orientation"}));
    EXPECT_EQ(first.cursorCropPNG.has_value(), true);
    options.baselineID = first.reference.id;
    const auto second = NativeObservationCapture::capture(*take, 5, centre, true, false, options, &state, false, false);
    EXPECT_EQ(second.presentation->plan, (InspectionPlan{InspectionMode::region, "relevant-region"}));
    EXPECT_EQ(second.presentation->images.at(0).kind, "region");
    EXPECT_NE(second.presentation->accessibilityScope, "not-requested");
}

TEST_F(ObservationCaptureTest, TheInspectorPressesACoveredButtonThroughAccessibilityWithoutRaisingIt) {
    const auto window = launch();
    const auto list = open("list 5", "list");
    auto take = target(window);
    TargetedAXInspector inspector;

    bool invoked = false;
    inspector.press("submit", std::nullopt, *take, [&] { invoked = true; });
    EXPECT_TRUE(invoked);
    EXPECT_EQ(lineAfter("clicked "), "Submit");
    EXPECT_FALSE(inspector.lastCacheHit);
    EXPECT_GT(inspector.lastVisited, 1);
    // The list window stays in front of the main window.
    std::vector<std::uint32_t> order;
    for (const auto& w : system.windows())
        if (w.number == window || w.number == list)
            order.push_back(w.number);
    EXPECT_EQ(order, (std::vector<std::uint32_t>{list, window}));

    const auto again = inspector.resolveElement(std::string("submit"), std::nullopt, *take, true);
    EXPECT_TRUE(inspector.lastCacheHit);
    EXPECT_EQ(inspector.lastVisited, 1);
    EXPECT_EQ(again.second.label, "Submit");

    struct Refusal {
        std::optional<std::string> identifier;
        std::optional<std::string> label;
        bool press;
        std::string message;
    };
    const std::vector<Refusal> refusals = {
        {"nope", std::nullopt, false,
         "No control in the recorded window matches identifier \"nope\". Look with see for its element ID, "
         "identifier or label. No input sent."},
        {"name", "Submit", false,
         "No control in the recorded window matches identifier \"name\" and query \"Submit\". Look with see for its "
         "element ID, identifier or label. No input sent."},
        {"password", std::nullopt, true, "Secure fields cannot be operated by tutorial accessibility actions."},
        {"status", std::nullopt, true, "Selected element does not support AXPress. No native-click substitution."},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.message);
        EXPECT_EQ(refusalOf([&] {
                      if (r.press)
                          inspector.press(*r.identifier, r.label, *take, [] {});
                      else
                          inspector.resolveElement(r.identifier, r.label, *take, true);
                  }),
                  r.message);
    }

    // The summary around the pointer starts from the control last resolved.
    const auto frame = frameOf(system, window);
    const auto summary = inspector.summary(*take, {frame.x + 1, frame.y + 1});
    EXPECT_TRUE(summary.cacheHit);
    EXPECT_FALSE(summary.items.empty());
}

TEST_F(ObservationCaptureTest, WindowPicturesLeaveOutOtherClientsAndPlaceReportsTheNewBounds) {
    const auto window = launch();
    const auto frame = frameOf(system, window);
    FrameWriterTests::Cover cover(int(frame.x) + 20, int(frame.y) + 60, 200, 120, red);

    const auto picture = WindowPicture::capture(system, window, app->pid(), std::nullopt, "shot-1", 400, std::nullopt, true);
    const auto pixels = PlatformKit::decodePNG(picture.png);
    EXPECT_EQ(std::max(pixels.width, pixels.height), 400);
    ASSERT_TRUE(picture.original);
    EXPECT_EQ(picture.original->pixelWidth, std::int64_t(frame.width));
    const auto original = PlatformKit::decodePNG(picture.original->png);
    EXPECT_FALSE(isRed(original, 100, 120));
    EXPECT_EQ(picture.reference.id, "shot-1");
    EXPECT_EQ(picture.reference.transform.pixelWidth, pixels.width);
    EXPECT_EQ(picture.window, (CoordinateRect{frame.x, frame.y, frame.width, frame.height}));
    EXPECT_EQ(picture.processID, app->pid());

    const auto part = WindowPicture::capture(system, window, std::nullopt, CoordinateRect{0, 0, 50, 40}, "shot-2",
                                             std::nullopt, std::nullopt, false);
    EXPECT_EQ(part.reference.transform, CaptureTransform::checked(frame.x, frame.y, 50, 40, 50, 40));

    const std::string size = std::to_string(int(frame.width)) + " \u00D7 " + std::to_string(int(frame.height));
    EXPECT_EQ(refusalOf([&] {
                  WindowPicture::capture(system, window, std::nullopt,
                                         CoordinateRect{0, 0, frame.width + 0.6, 10}, "x", std::nullopt, std::nullopt,
                                         false);
              }),
              "roi must lie inside the window: it is x,y,width,height in window points (the window is " + size + ").");
    EXPECT_EQ(refusalOf([&] {
                  WindowPicture::capture(system, window, app->pid() + 1, std::nullopt, "x", std::nullopt, std::nullopt,
                                         false);
              }),
              "Window " + std::to_string(window) + " is not on screen in process " + std::to_string(app->pid() + 1) +
                  ". List the windows again.");
    EXPECT_EQ(refusalOf([&] {
                  WindowPicture::capture(system, window, std::nullopt, std::nullopt, "", std::nullopt, std::nullopt,
                                         false);
              }),
              "Invalid coordinate reference.");

    const auto listed = DesktopWindows::windows(system, app->pid(), true);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].windowID, window);
    EXPECT_EQ(listed[0].title, "Wendlorin Test App");
    EXPECT_EQ(DesktopWindows::Info::fromJSON(listed[0].json(), "info"), listed[0]);
    EXPECT_EQ(WindowPicture::mainWindow(system, "PID:" + std::to_string(app->pid())),
              std::make_pair(std::int32_t(app->pid()), window));

    const auto placed = DesktopWindows::place(system, window, app->pid(), {200, 150}, std::nullopt);
    const auto now = frameOf(system, window);
    EXPECT_EQ(placed, (CoordinateRect{now.x, now.y, now.width, now.height}));
    EXPECT_EQ(refusalOf([&] { DesktopWindows::place(system, window, app->pid() + 1, {0, 0}, std::nullopt); }),
              "Window " + std::to_string(window) + " of process " + std::to_string(app->pid() + 1) +
                  " is not accessible.");
}

} // namespace
