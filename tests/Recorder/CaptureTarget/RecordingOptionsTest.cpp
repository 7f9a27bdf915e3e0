#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/RecordingOptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace RecordingCore;
using namespace RecordingKit;

namespace {

const std::string screenMessage = "A screen take uses input_mode foreground with native input and no window framing.";
const std::string limitsMessage = "max_typed_characters must be 1\u20132000 and settle_timeout_ms 0\u201310000.";
const std::string framingMessage = "Capture framing applies only to selected-window capture.";
const std::string cdpMessage = "CDP requires cdp settings, virtual or explicitly hybrid input, window capture and no "
                               "native focus/strict/diagnostic policy. Native policies do not validate renderer input.";
const std::string codecMessage =
    "Select HEVC or H.264, a valid process/window, 30/60 fps, and a 0\u201310000 ms result hold.";
const std::string paddingMessage =
    "Crop padding needs display capture and 0\u20132000 points; drag timeout is 1000\u2013300000 ms.";

// The arguments of one take, valid as they stand; each case changes a few.
struct Request {
    std::int64_t processID = 4242;
    std::int64_t windowID = 77;
    CaptureMode captureMode = CaptureMode::window;
    TutorialInputMode inputMode = TutorialInputMode::virtualInput;
    RecordingCodec codec = RecordingCodec::h264;
    std::int64_t fps = 30;
    std::int64_t postRoll = 250;
    std::optional<double> cropPadding;
    std::int64_t dragTimeout = 30000;
    std::optional<CompletionRequest> cancelCompletion;
    BackgroundConfiguration background;
    TutorialInputBackendKind inputBackend = TutorialInputBackendKind::native;
    std::optional<CDPConfiguration> cdp;
    CaptureFraming framing;
    std::int64_t maxTyped = 200;
    std::int64_t settle = 1500;
    std::optional<ScreenCapture> screen;

    RivavuviVurordingOptions make() const {
        return RivavuviVurordingOptions("/tmp/take", processID, windowID, captureMode, inputMode, codec,
                                        VirtualEventBackend::skyLight, fps, postRoll, TutorialPacing::standard(), false,
                                        cropPadding, dragTimeout, cancelCompletion, background, inputBackend, cdp,
                                        RecordingValidationMode::standard, framing, maxTyped, settle, std::nullopt,
                                        screen);
    }
};

CompletionPredicate predicate(CompletionPredicate::Kind kind) {
    CompletionPredicate p;
    p.kind = kind;
    if (kind == CompletionPredicate::Kind::appEvent)
        p.event = "document.saved";
    else
        p.identifier = "save-button", p.expected = true;
    return p;
}

CDPConfiguration page() {
    return CDPConfiguration("http://localhost:9222/", "A1-b_2", "http://127.0.0.1:8000/", {0, 80, 1280, 640}, true,
                            true, CDPDragMode::pointer, true, std::nullopt, false);
}

std::string refusal(const std::function<void()>& make) {
    try {
        make();
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.kind(), RecordingError::Kind::invalid);
        return error.message();
    }
    return "";
}

TEST(RecordingOptionsTest, EachCheckRefusesWithItsMessageInOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    CaptureFraming content;
    content.area = CaptureArea::content;
    CaptureFraming sized;
    sized.width = 800;
    sized.height = 600;
    const ScreenCapture screen(std::nullopt, {4242}, std::nullopt, std::nullopt);
    const CompletionRequest onlyAppEvent({predicate(CompletionPredicate::Kind::appEvent)}, 1000, 1);

    struct Case {
        const char* what;
        std::function<void(Request&)> change;
        std::string message; // empty: accepted
    } cases[] = {
        {"a plain window take", [](Request&) {}, ""},
        {"screen take with hybrid input", [&](Request& r) { r.screen = screen; r.inputMode = TutorialInputMode::hybrid; }, screenMessage},
        {"screen take over the browser", [&](Request& r) { r.screen = screen; r.inputMode = TutorialInputMode::foreground; r.inputBackend = TutorialInputBackendKind::cdp; }, screenMessage},
        {"screen take with display capture", [&](Request& r) { r.screen = screen; r.inputMode = TutorialInputMode::foreground; r.captureMode = CaptureMode::display; }, screenMessage},
        {"screen take with content framing and bad limits", [&](Request& r) { r.screen = screen; r.inputMode = TutorialInputMode::foreground; r.framing = content; r.maxTyped = 0; }, screenMessage},
        {"screen take in front", [&](Request& r) { r.screen = screen; r.inputMode = TutorialInputMode::foreground; }, ""},
        {"no typed characters", [](Request& r) { r.maxTyped = 0; }, limitsMessage},
        {"too many typed characters", [](Request& r) { r.maxTyped = 2001; }, limitsMessage},
        {"negative settle", [](Request& r) { r.settle = -1; }, limitsMessage},
        {"settle too long", [](Request& r) { r.settle = 10001; }, limitsMessage},
        {"the limits' ends", [](Request& r) { r.maxTyped = 2000; r.settle = 10000; }, ""},
        {"the limits' other ends", [](Request& r) { r.maxTyped = 1; r.settle = 0; }, ""},
        {"cancel on an app event", [&](Request& r) { r.cancelCompletion = onlyAppEvent; }, "cancel_completion cannot use app_event: application events are advisory and cannot authorize a mouse-up."},
        {"cancel on an element", [](Request& r) { r.cancelCompletion = CompletionRequest({predicate(CompletionPredicate::Kind::elementExists)}, 1000, 1); }, ""},
        {"display capture with a width", [&](Request& r) { r.captureMode = CaptureMode::display; r.framing = sized; }, framingMessage},
        {"display capture of the content", [&](Request& r) { r.captureMode = CaptureMode::display; r.framing = content; }, framingMessage},
        {"browser take without a binding", [](Request& r) { r.inputBackend = TutorialInputBackendKind::cdp; }, cdpMessage},
        {"browser take in front", [](Request& r) { r.inputBackend = TutorialInputBackendKind::cdp; r.cdp = page(); r.inputMode = TutorialInputMode::foreground; }, cdpMessage},
        {"browser take filming the display", [](Request& r) { r.inputBackend = TutorialInputBackendKind::cdp; r.cdp = page(); r.captureMode = CaptureMode::display; }, cdpMessage},
        {"browser take with padding", [](Request& r) { r.inputBackend = TutorialInputBackendKind::cdp; r.cdp = page(); r.cropPadding = 10; }, cdpMessage},
        {"browser take with a strict policy", [](Request& r) { r.inputBackend = TutorialInputBackendKind::cdp; r.cdp = page(); r.background.policy = BackgroundPolicy::strict; }, cdpMessage},
        {"browser take with a focus strategy", [](Request& r) { r.inputBackend = TutorialInputBackendKind::cdp; r.cdp = page(); r.background.focus = BackgroundFocusStrategy::window; }, cdpMessage},
        {"browser take", [](Request& r) { r.inputBackend = TutorialInputBackendKind::cdp; r.cdp = page(); r.inputMode = TutorialInputMode::hybrid; }, ""},
        {"native take with a binding", [](Request& r) { r.cdp = page(); }, "cdp settings require input_backend=cdp."},
        {"ProRes", [](Request& r) { r.codec = RecordingCodec::prores4444; }, codecMessage},
        {"24 fps", [](Request& r) { r.fps = 24; }, codecMessage},
        {"120 fps", [](Request& r) { r.fps = 120; }, codecMessage},
        {"process 0", [](Request& r) { r.processID = 0; }, codecMessage},
        {"negative process", [](Request& r) { r.processID = -5; }, codecMessage},
        {"process beyond 32 bits", [](Request& r) { r.processID = std::int64_t(INT32_MAX) + 1; }, codecMessage},
        {"window 0", [](Request& r) { r.windowID = 0; }, codecMessage},
        {"window beyond 32 bits", [](Request& r) { r.windowID = std::int64_t(UINT32_MAX) + 1; }, codecMessage},
        {"result hold too long", [](Request& r) { r.postRoll = 10001; }, codecMessage},
        {"HEVC at 60", [](Request& r) { r.codec = RecordingCodec::hevc; r.fps = 60; r.postRoll = 10000; }, ""},
        {"no padding on display", [](Request& r) { r.captureMode = CaptureMode::display; r.cropPadding = 0; }, ""},
        {"most padding on display", [](Request& r) { r.captureMode = CaptureMode::display; r.cropPadding = 2000; }, ""},
        {"padding beyond", [](Request& r) { r.captureMode = CaptureMode::display; r.cropPadding = 2000.5; }, paddingMessage},
        {"negative padding", [](Request& r) { r.captureMode = CaptureMode::display; r.cropPadding = -1; }, paddingMessage},
        {"infinite padding", [&](Request& r) { r.captureMode = CaptureMode::display; r.cropPadding = infinity; }, paddingMessage},
        {"padding that is no number", [&](Request& r) { r.captureMode = CaptureMode::display; r.cropPadding = nan; }, paddingMessage},
        {"padding on a window take", [](Request& r) { r.cropPadding = 10; }, paddingMessage},
        {"short drag", [](Request& r) { r.dragTimeout = 999; }, paddingMessage},
        {"long drag", [](Request& r) { r.dragTimeout = 300001; }, paddingMessage},
    };
    for (const auto& c : cases) {
        Request request;
        c.change(request);
        EXPECT_EQ(refusal([&] { request.make(); }), c.message) << c.what;
    }
}

TEST(RecordingOptionsTest, PreparedChecksTheNewFramingAndKeepsAppAudio) {
    Request request;
    auto options = request.make();
    options.appAudio = true;
    options.videoFPS = 30;
    CaptureFraming sized;
    sized.width = 1280;
    sized.height = 720;
    const auto prepared = options.prepared(sized, std::nullopt);
    EXPECT_TRUE(prepared.appAudio);
    EXPECT_FALSE(prepared.videoFPS);
    EXPECT_EQ(prepared.framing, sized);
    EXPECT_EQ(prepared.windowID, 77u);

    EXPECT_EQ(refusal([&] { options.prepared(sized, page()); }), "cdp settings require input_backend=cdp.");
    Request display;
    display.captureMode = CaptureMode::display;
    EXPECT_EQ(refusal([&] { display.make().prepared(sized, std::nullopt); }), framingMessage);
}

TEST(RecordingOptionsTest, ScreenSettingsCheckThemselves) {
    const std::string areaMessage = "area is x, y, width and height in global display points, at least 64 \u00d7 64.";
    EXPECT_EQ(refusal([] { ScreenCapture({CoordinateRect{0, 0, 64, 64}}, {}, std::nullopt, std::nullopt); }), "");
    EXPECT_EQ(refusal([] { ScreenCapture({CoordinateRect{0, 0, 63.9, 100}}, {}, std::nullopt, std::nullopt); }), areaMessage);
    EXPECT_EQ(refusal([] { ScreenCapture(std::nullopt, {1, 2, 3, 4, 5, 6, 7, 8, 9}, std::nullopt, std::nullopt); }),
              "apps names at most 8 running apps by PID.");
    EXPECT_EQ(refusal([] { ScreenCapture(std::nullopt, {12, 0}, std::nullopt, std::nullopt); }),
              "apps names at most 8 running apps by PID.");

    const ScreenBackground colour("#Ff8000");
    EXPECT_EQ(colour.value, (std::variant<ScreenBackgroundColor, ScreenBackgroundImage>(ScreenBackgroundColor{1, 128.0 / 255, 0})));
    EXPECT_EQ(ScreenBackground("/srv/backdrop.png").value,
              (std::variant<ScreenBackgroundColor, ScreenBackgroundImage>(ScreenBackgroundImage{"/srv/backdrop.png"})));
    const std::string first = "background is a colour as #RRGGBB or the path of an image file.";
    const std::string second = "background is a colour as #RRGGBB or the absolute path of an image file.";
    for (const char* text : {"#12345", "#1234567", "#12345g", "#"})
        EXPECT_EQ(refusal([&] { ScreenBackground{text}; }), first) << text;
    for (const char* text : {"teal", "images/backdrop.png", ""})
        EXPECT_EQ(refusal([&] { ScreenBackground{text}; }), second) << text;
    EXPECT_EQ(refusal([] { ScreenBackground("/" + std::string(4096, 'a')); }), second);

    const std::string modeMessage =
        "display_mode is {width, height} in points, one of the display's sharp modes from recording_windows.";
    EXPECT_EQ(refusal([] { DisplayModeSize(320, 200); }), "");
    EXPECT_EQ(refusal([] { DisplayModeSize(16384, 16384); }), "");
    EXPECT_EQ(refusal([] { DisplayModeSize(319, 200); }), modeMessage);
    EXPECT_EQ(refusal([] { DisplayModeSize(320, 199); }), modeMessage);
    // A stored mode is read as it stands.
    const auto stored = DisplayModeSize::fromJSON(DisplayModeSize(1280, 800).json(), "display_mode");
    EXPECT_EQ(stored, DisplayModeSize(1280, 800));
}

TEST(CDPConfigurationTest, TheBindingChecksEndpointPageViewportAndAttribute) {
    EXPECT_EQ(page().endpoint(), "http://127.0.0.1:9222");
    const std::string bindingMessage =
        "CDP requires expected_url, a valid window-local viewport and capture_binding_confirmed=true after comparing "
        "the chosen page with the selected native window.";
    auto make = [](std::string id, std::string url, CoordinateRect viewport, bool confirmed,
                   std::optional<std::string> attribute = std::nullopt, std::string endpoint = "http://127.0.0.1:9222") {
        return [=] {
            CDPConfiguration(endpoint, id, url, viewport, confirmed, true, CDPDragMode::pointer, true, attribute, false);
        };
    };
    EXPECT_EQ(refusal(make("A1", "http://x/", {0, 0, 16, 16}, true)), "");
    EXPECT_EQ(refusal(make("A1", "http://x/", {0, 0, 32768, 32768}, true)), "");
    for (const auto& viewport : {CoordinateRect{0, 0, 15.9, 100}, CoordinateRect{0, 0, 100, 32768.5},
                                 CoordinateRect{-1, 0, 100, 100}, CoordinateRect{0, 0, 0, 100}})
        EXPECT_EQ(refusal(make("A1", "http://x/", viewport, true)), bindingMessage) << viewport.width;
    EXPECT_EQ(refusal(make("A1", "http://x/", {0, 0, 100, 100}, false)), bindingMessage);
    EXPECT_EQ(refusal(make("A1", "", {0, 0, 100, 100}, true)), bindingMessage);
    EXPECT_EQ(refusal(make("A1", std::string(8193, 'u'), {0, 0, 100, 100}, true)), bindingMessage);
    EXPECT_EQ(refusal(make("A 1", "http://x/", {0, 0, 100, 100}, false)),
              "CDP target WebSocket must name the exact page on the selected loopback endpoint.");
    EXPECT_NE(refusal(make("A1", "http://x/", {0, 0, 100, 100}, false, std::nullopt, "http://10.0.0.2:9222")),
              bindingMessage);
    EXPECT_EQ(refusal(make("A1", "http://x/", {0, 0, 100, 100}, true, "Data-testid")),
              "cdp.target_attribute must be an attribute name such as data-testid (^[a-z][a-z0-9_.:-]{0,63}$).");

    for (const std::string& name : std::vector<std::string>{"data-testid", "a", "x.y:z-1_2", std::string(64, 'a')})
        EXPECT_TRUE(CDPConfiguration::validAttribute(name)) << name;
    for (const std::string& name : std::vector<std::string>{"Data-testid", "1abc", "data testid", "", std::string(65, 'a')})
        EXPECT_FALSE(CDPConfiguration::validAttribute(name)) << name;

    const auto following = page().following(true);
    EXPECT_TRUE(following.followNewTabs());
    EXPECT_EQ(following.following(false), page());
    EXPECT_EQ(page().following(false), page());
}

} // namespace
