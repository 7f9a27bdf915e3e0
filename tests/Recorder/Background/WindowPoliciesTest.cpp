// The window policies of a take: dialogs and menus above the selected window, browser
// popups, sharing indicators, the desktop-take classification and the X window layers.
#include "Recorder/RecordingCore/AppDialogPolicy.h"
#include "Recorder/RecordingCore/BrowserPopupPolicy.h"
#include "Recorder/RecordingCore/DesktopTakePolicy.h"
#include "Recorder/RecordingCore/SharingIndicator.h"
#include "Recorder/RecordingCore/WindowLayers.h"

#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace RecordingCore;
using Row = AppDialogPolicy::WindowRow;
using testing::ElementsAre;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr std::int32_t app = 500;
constexpr std::int32_t other = 600;

// A window of the X window list.
PlatformKit::SystemWindow xWindow(std::optional<std::int32_t> pid, std::vector<std::string> types,
                                  std::vector<std::string> states, bool overrideRedirect,
                                  PlatformKit::ScreenRect frame, std::optional<std::uint32_t> opacity = std::nullopt) {
    PlatformKit::SystemWindow window;
    window.number = 0x400001;
    window.processID = pid;
    window.title = "Panel";
    window.types = std::move(types);
    window.states = std::move(states);
    window.overrideRedirect = overrideRedirect;
    window.viewable = true;
    window.frame = frame;
    window.opacity = opacity;
    return window;
}

std::vector<std::uint32_t> idsOf(const std::vector<Row>& rows) {
    std::vector<std::uint32_t> ids;
    for (const auto& row : rows)
        ids.push_back(row.windowID);
    return ids;
}

TEST(SharingIndicator, CoversOnlyTheCornerOfALargerWindow) {
    const CoordinateRect window{100, 100, 800, 600};
    struct Case {
        const char* name;
        CoordinateRect candidate;
        CoordinateRect window;
        bool covers;
    };
    const std::vector<Case> cases = {
        {"one point above and left", {99, 99, 120, 40}, window, true},
        {"far corner exactly at 160 by 60", {140, 120, 120, 40}, window, true},
        {"120.5 points wide", {100, 100, 120.5, 40}, window, false},
        {"1.5 points left of the origin", {98.5, 100, 120, 40}, window, false},
        {"far corner at 160.5", {140.5, 120, 120, 40}, window, false},
        {"40.5 points high", {100, 100, 100, 40.5}, window, false},
        {"same size as the window", {0, 0, 100, 30}, {0, 0, 100, 30}, false},
        {"one point lower than the window", {0, 0, 100, 30}, {0, 0, 100, 31}, true},
        {"zero width", {100, 100, 0, 30}, window, false},
        {"window with a NaN origin", {100, 100, 100, 30}, {nan, 100, 800, 600}, false},
        {"window with an infinite size", {100, 100, 100, 30}, {100, 100, inf, 600}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SharingIndicator::covers(c.candidate, c.window), c.covers);
    }
    const CoordinateRect indicator{110, 110, 100, 30};
    EXPECT_FALSE(SharingIndicator::isIndicator(indicator, {}));
    EXPECT_FALSE(SharingIndicator::isIndicator(indicator, {indicator}));
    EXPECT_TRUE(SharingIndicator::isIndicator(indicator, {indicator, {0, 0, 50, 50}, window}));
}

TEST(AppDialogPolicy, ContainsPointsOnTheLeftAndTopEdgesOnly) {
    const std::vector<Row> rows = {{7, app, 0, {100, 100, 200, 100}}};
    struct Case {
        CursorPoint point;
        bool inside;
    };
    const std::vector<Case> cases = {
        {{100, 100}, true}, {{299.999, 199.999}, true}, {{300, 150}, false}, {{150, 200}, false},
        {{nan, 150}, false}, {{150, inf}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        EXPECT_EQ(AppDialogPolicy::topAppWindow(c.point, rows, app).has_value(), c.inside);
    }
}

TEST(AppDialogPolicy, FindsTheReceiverOnlyInTheFrontMostAdmittedDialog) {
    const auto dialogs = [](std::uint32_t id) { return id == 2 || id == 4; };
    const std::vector<Row> above = {
        {1, other, 0, {0, 0, 1000, 50}},       // another process in front
        {9, app, 101, {0, 0, 100, 100}},       // an open menu
        {3, app, 0, {200, 200, 100, 100}},     // a plain window in front of a dialog
        {2, app, 8, {200, 200, 300, 300}},     // a dialog behind it
        {4, app, 3, {600, 600, 100, 100}},     // a dialog
        {5, app, 24, {600, 600, 400, 400}},    // the top bar's layer: not an app window
    };
    const CoordinateRect picture{0, 0, 1000, 1000};
    struct Case {
        const char* name;
        CursorPoint point;
        std::optional<CoordinateRect> picture;
        std::optional<std::uint32_t> receiver;
    };
    const std::vector<Case> cases = {
        {"dialog under the point", {450, 450}, picture, 2},
        {"a plain window in front of the dialog", {250, 250}, picture, std::nullopt},
        {"picture without the point", {450, 450}, CoordinateRect{0, 0, 400, 400}, std::nullopt},
        {"invalid picture", {450, 450}, CoordinateRect{0, 0, 0, 400}, std::nullopt},
        {"dialog whose centre lies outside the picture", {610, 610}, CoordinateRect{0, 0, 640, 640}, std::nullopt},
        {"without a picture", {610, 610}, std::nullopt, 4},
        {"only a menu there", {50, 50}, picture, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto row = AppDialogPolicy::receiver(c.point, above, app, c.picture, dialogs);
        EXPECT_EQ(row ? std::optional(row->windowID) : std::nullopt, c.receiver);
    }
    EXPECT_EQ(AppDialogPolicy::menu({50, 50}, above, app)->windowID, 9u);
    EXPECT_EQ(AppDialogPolicy::menu({250, 250}, above, app), std::nullopt);
    EXPECT_EQ(AppDialogPolicy::topAppWindow({50, 50}, above, app)->windowID, 9u);
    EXPECT_THAT(idsOf(AppDialogPolicy::appWindows(above, app)), ElementsAre(3, 2, 4));

    EXPECT_TRUE(AppDialogPolicy::admitsKeyboard(4, above, app, std::nullopt, dialogs));
    EXPECT_FALSE(AppDialogPolicy::admitsKeyboard(3, above, app, std::nullopt, dialogs));
    EXPECT_FALSE(AppDialogPolicy::admitsKeyboard(4, above, app, CoordinateRect{0, 0, 640, 640}, dialogs));
    EXPECT_FALSE(AppDialogPolicy::admitsKeyboard(9, above, app, std::nullopt, [](auto) { return true; }));
    EXPECT_FALSE(AppDialogPolicy::admitsKeyboard(77, above, app, std::nullopt, dialogs));
}

TEST(AppDialogPolicy, DropsTheApplicationsSharingIndicators) {
    const CoordinateRect selected{100, 100, 800, 600};
    const std::vector<Row> rows = {
        {1, app, 3, {110, 110, 100, 30}},   // over the selected window's corner
        {2, app, 3, {300, 110, 100, 30}},   // 200 points to the right
        {3, app, 3, {110, 110, 121, 30}},   // 121 points wide
        {4, other, 3, {110, 110, 100, 30}}, // another process
        {5, app, 0, {100, 100, 800, 600}},  // the selected window itself
    };
    EXPECT_THAT(idsOf(AppDialogPolicy::withoutSharingIndicators(rows, app, selected)), ElementsAre(2, 3, 4, 5));
    EXPECT_THAT(idsOf(AppDialogPolicy::withoutSharingIndicators({{5, app, 0, selected}}, app, selected)),
                ElementsAre(5));
}

TEST(AppDialogPolicy, RecognisesDialogsEditorsAndAttachments) {
    EXPECT_TRUE(AppDialogPolicy::isDialog("AXWindow", "AXDialog"));
    EXPECT_TRUE(AppDialogPolicy::isDialog("AXSheet", std::nullopt));
    EXPECT_FALSE(AppDialogPolicy::isDialog("AXWindow", std::nullopt));
    EXPECT_FALSE(AppDialogPolicy::isDialog(std::nullopt, "axdialog"));

    const CoordinateRect selected{0, 0, 1000, 1000};
    const auto editor = [&](std::optional<std::string> subrole, std::optional<std::string> title, std::int64_t layer,
                            double width) {
        return AppDialogPolicy::isInlineChildEditor("AXWindow", subrole, title, layer, {100, 100, width, 200},
                                                    selected);
    };
    EXPECT_FALSE(editor(std::nullopt, std::nullopt, 0, 750)) << "exactly 75% as wide";
    EXPECT_TRUE(editor("AXDialog", "Find", 3, 300)) << "a raised child of any subrole and title";
    EXPECT_FALSE(editor(std::nullopt, "Completions", 0, 300));
    EXPECT_TRUE(editor(std::nullopt, "   ", 0, 300));
    EXPECT_TRUE(editor("AXUnknown", std::nullopt, 0, 300));
    EXPECT_FALSE(editor("AXDialog", std::nullopt, 0, 300));
    EXPECT_FALSE(AppDialogPolicy::isInlineChildEditor(std::nullopt, std::nullopt, std::nullopt, 3,
                                                      {100, 100, 300, 200}, selected));

    using Link = AppDialogPolicy::ChainLink;
    using A = AppDialogPolicy::Attachment;
    EXPECT_EQ(AppDialogPolicy::attachment({{"AXList", 8}, {"AXPopover", 8}, {"AXGroup", 1}}, 1), A::popover);
    EXPECT_EQ(AppDialogPolicy::attachment({{"AXList", 8}, {"AXGroup", std::nullopt}, {"AXGroup", 1}}, 1), A::list);
    EXPECT_EQ(AppDialogPolicy::attachment({{"AXList", 8}, {"AXWindow", 8}, {"AXGroup", 1}}, 1), std::nullopt);
    EXPECT_EQ(AppDialogPolicy::attachment({{"AXPopover", 8}}, 1), std::nullopt);
    EXPECT_EQ(AppDialogPolicy::attachment({{"AXList", 1}, {"AXGroup", 1}}, 1), std::nullopt);
    EXPECT_EQ(AppDialogPolicy::attachment(std::vector<Link>{}, 1), std::nullopt);
    EXPECT_EQ(AppDialogPolicy::attachment({{"AXList", 8}, {"AXGroup", 9}}, 1), std::nullopt);
}

TEST(AppDialogPolicy, KnowsTheFileChooserServiceAndEditShortcuts) {
    EXPECT_TRUE(AppDialogPolicy::isPanelService("/usr/libexec/xdg-desktop-portal-gtk"));
    EXPECT_TRUE(AppDialogPolicy::isPanelService("/usr/libexec/xdg-desktop-portal-gnome"));
    EXPECT_TRUE(AppDialogPolicy::isPanelService("/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde"));
    EXPECT_FALSE(AppDialogPolicy::isPanelService("/usr/libexec/xdg-desktop-portal"));
    EXPECT_FALSE(AppDialogPolicy::isPanelService("/home/someone/bin/xdg-desktop-portal-gtk"));
    EXPECT_FALSE(AppDialogPolicy::isPanelService("/usr/libexec/xdg-desktop-portal-gtk-helper"));

    const Row dialog{10, app, 8, {100, 100, 600, 400}};
    const std::vector<Row> offScreen = {
        {20, app, 0, {100, 100, 600, 400}},      // the dialog's own process
        {21, other + 1, 0, {100, 100, 600, 401}}, // not the same bounds
        {22, other + 2, 0, {100, 100, 600, 400}}, // not the service
        {23, other, 0, {100, 100, 600, 400}},
    };
    const auto service = [](std::int32_t pid) { return pid == other || pid == app; };
    EXPECT_EQ(AppDialogPolicy::contentHost(dialog, offScreen, service)->windowID, 23u);

    EXPECT_TRUE(AppDialogPolicy::isEditShortcut("c", false, true, false));
    EXPECT_FALSE(AppDialogPolicy::isEditShortcut("C", false, true, false));
    EXPECT_FALSE(AppDialogPolicy::isEditShortcut("v", false, true, true));
    EXPECT_FALSE(AppDialogPolicy::isEditShortcut("v", true, true, false));
    EXPECT_FALSE(AppDialogPolicy::isEditShortcut(std::nullopt, false, true, false));
    EXPECT_FALSE(AppDialogPolicy::isEditShortcut("b", false, true, false));

    EXPECT_TRUE(AppDialogPolicy::isOverlayLayer(23));
    EXPECT_FALSE(AppDialogPolicy::isOverlayLayer(24));
    EXPECT_FALSE(AppDialogPolicy::isOverlayLayer(-1));
    EXPECT_TRUE(AppDialogPolicy::selectable(0, false));
    EXPECT_FALSE(AppDialogPolicy::selectable(8, false));
    EXPECT_TRUE(AppDialogPolicy::selectable(3, true));
    EXPECT_FALSE(AppDialogPolicy::selectable(20, true));
    EXPECT_TRUE(AppDialogPolicy::sharesTabPlace({0, 0, 800, 600}, {0.5, 0.9, 800.5, 660}));
    EXPECT_FALSE(AppDialogPolicy::sharesTabPlace({0, 0, 800, 600}, {0, 0, 800, 661}));
    EXPECT_FALSE(AppDialogPolicy::sharesTabPlace({nan, 0, 800, 600}, {0, 0, 800, 600}));
}

TEST(BrowserPopupPolicy, IncludesOnlyTheBrowsersOwnPopupsOverThePicture) {
    const CoordinateRect page{100, 100, 1000, 700};
    const CoordinateRect picture{100, 100, 1000, 700};
    using R = BrowserPopupPolicy::Row;
    const std::vector<R> rows = {
        {1, app, 0, page},                        // the page window itself
        {2, app, 101, {300, 300, 200, 1}},        // one point high
        {3, other, 101, {300, 300, 200, 200}},    // another process
        {4, app, 0, {300, 300, 200, 200}},        // present at the start on layer 0
        {5, app, 3, {300, 300, 200, 200}},        // present at the start on layer 3
        {6, app, 0, {320, 320, 200, 200}},        // new since the start
        {7, app, 101, {1100, 300, 200, 200}},     // touches the picture's right edge
        {8, app, 3, {100, 100, 100, 30}},         // indicator over the page's corner
        {9, app, 3, {270, 100, 100, 30}},         // 170 points to the right
        {10, app, 3, {100, 100, 121, 30}},        // 121 points wide
        {11, app, 101, {200, 200, 150, 300}},     // an open menu
    };
    EXPECT_THAT(BrowserPopupPolicy::included(rows, app, 1, page, picture, {1, 4, 5}), ElementsAre(5, 6, 9, 10, 11));
    EXPECT_THAT(BrowserPopupPolicy::included({{12, app, 3, {300, 300, 100, 100}}}, app, 1, page,
                                             {nan, nan, nan, nan}, {}),
                ElementsAre());
    EXPECT_TRUE(BrowserPopupPolicy::isMenu(101));
    EXPECT_FALSE(BrowserPopupPolicy::isMenu(100));
    EXPECT_FALSE(BrowserPopupPolicy::isMenu(24));
}

TEST(DesktopLeftOutPolicy, ClassifiesEachRowByTheFirstRuleThatDecides) {
    using K = DesktopWindowKind;
    using C = K::Case;
    const DesktopLeftOutPolicy policy({10, 20, 40}, false, {20, 30});
    const DesktopLeftOutPolicy showingDock({10}, true, {});
    const auto row = [](std::int32_t pid, std::int64_t layer, std::string owner = "App", std::string name = "",
                        double alpha = 1) {
        return DesktopWindowRow{.windowID = 1, .processID = pid, .ownerName = std::move(owner),
                                .name = std::move(name), .layer = layer, .bounds = {0, 0, 100, 100},
                                .alpha = alpha, .onScreen = true};
    };
    const auto process = [](std::optional<std::string> bundle, bool regular, bool service) {
        return std::optional(DesktopProcess{.bundleID = std::move(bundle), .name = "App", .regular = regular,
                                            .service = service});
    };
    struct Case {
        const char* name;
        const DesktopLeftOutPolicy* policy;
        DesktopWindowRow row;
        std::optional<DesktopProcess> process;
        DesktopWindowKind kind;
    };
    const std::string finder(DesktopLeftOutPolicy::finder), dock(DesktopLeftOutPolicy::dock),
        notifications(DesktopLeftOutPolicy::notificationCenter);
    const std::vector<Case> cases = {
        {"window server below", &policy, row(0, -1, "Window Server"), std::nullopt, K::of(C::background)},
        {"window server bar", &policy, row(0, 0, "Window Server", "Menubar"), std::nullopt,
         K::leftOut("the menu bar")},
        {"window server overlay", &policy, row(0, 0, "Window Server", "Shield"), std::nullopt,
         K::leftOut("a system overlay")},
        {"window server with an identity", &policy, row(50, 0, "Window Server"), process("org.x.y", true, false),
         K::of(C::intruder)},
        {"the program even when chosen and below", &policy, row(20, -5), process("org.x", true, false),
         K::leftOut("Wendlorin")},
        {"desktop icons", &policy, row(50, -1), process(finder, true, false), K::leftOut("the desktop icons")},
        {"file manager window of a chosen process", &policy, row(40, 0), process(finder, true, false),
         K::of(C::chosen)},
        {"file manager window of another process", &policy, row(50, 0), process(finder, true, false),
         K::of(C::intruder)},
        {"chosen app below the others", &policy, row(10, -1), process("org.x", true, false), K::of(C::background)},
        {"dock left out", &policy, row(60, 20), process(dock, false, false), K::leftOut("the Dock")},
        {"dock shown", &showingDock, row(60, 20), process(dock, false, false), K::of(C::chosen)},
        {"chosen dock process", &policy, row(10, 20), process(dock, false, false), K::of(C::chosen)},
        {"notification window", &policy, row(70, 0), process(notifications, false, false),
         K::leftOut("Notification Center")},
        {"chosen notification process", &policy, row(10, 0), process(notifications, false, false), K::of(C::chosen)},
        {"transparent regular app", &policy, row(50, 0, "App", "", 0), process("org.x", true, false),
         K::of(C::background)},
        {"NaN alpha goes on", &policy, row(50, 0, "App", "", nan), process("org.x", true, false), K::of(C::intruder)},
        {"no process", &policy, row(50, 0), std::nullopt, K::of(C::other)},
        {"service and regular", &policy, row(50, 0), process("org.x", true, true), K::of(C::service)},
        {"neither", &policy, row(50, 0), process("org.x", false, false), K::of(C::other)},
        {"no identity goes past the dock rules", &policy, row(50, 0), process(std::nullopt, true, false),
         K::of(C::intruder)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.policy->classify(c.row, c.process), c.kind);
    }
}

TEST(WindowLayers, GivesEachXWindowItsLayer) {
    const PlatformKit::ScreenRect screen{0, 0, 1920, 1080};
    struct Case {
        const char* name;
        std::vector<std::string> types;
        std::vector<std::string> states;
        bool overrideRedirect;
        PlatformKit::ScreenRect bounds;
        std::int64_t layer;
    };
    const PlatformKit::ScreenRect plain{100, 100, 800, 600};
    const std::vector<Case> cases = {
        {"ordinary window", {"_NET_WM_WINDOW_TYPE_NORMAL"}, {}, false, plain, 0},
        {"window without a type", {}, {}, false, plain, 0},
        {"non-modal dialog", {"_NET_WM_WINDOW_TYPE_DIALOG"}, {}, false, plain, 0},
        {"modal dialog", {"_NET_WM_WINDOW_TYPE_DIALOG"}, {"_NET_WM_STATE_MODAL"}, false, plain, 8},
        {"utility window", {"_NET_WM_WINDOW_TYPE_UTILITY"}, {}, false, plain, 3},
        {"keep-above window", {"_NET_WM_WINDOW_TYPE_NORMAL"}, {"_NET_WM_STATE_ABOVE"}, false, plain, 3},
        {"bottom panel", {"_NET_WM_WINDOW_TYPE_DOCK"}, {}, false, {0, 1040, 1920, 40}, 20},
        {"top-edge bar", {"_NET_WM_WINDOW_TYPE_DOCK"}, {}, false, {0, 0, 1920, 28}, 24},
        {"left-edge dock", {"_NET_WM_WINDOW_TYPE_DOCK"}, {}, false, {0, 0, 48, 1080}, 20},
        {"popup menu", {"_NET_WM_WINDOW_TYPE_POPUP_MENU"}, {}, true, plain, 101},
        {"option list", {"_NET_WM_WINDOW_TYPE_COMBO"}, {}, true, plain, 101},
        {"tooltip", {"_NET_WM_WINDOW_TYPE_TOOLTIP"}, {}, true, plain, 101},
        {"override-redirect without a type", {}, {}, true, plain, 101},
        {"desktop", {"_NET_WM_WINDOW_TYPE_DESKTOP"}, {}, false, screen, -1},
        {"unknown type before a known one", {"_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "_NET_WM_WINDOW_TYPE_UTILITY"}, {},
         false, plain, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(windowLayer(xWindow(5, c.types, c.states, c.overrideRedirect, c.bounds), screen), c.layer);
    }
    EXPECT_EQ(windowLayer(xWindow(5, {"_NET_WM_WINDOW_TYPE_DOCK"}, {}, false, {0, 0, 1920, 28}), std::nullopt),
              WindowLayer::dock)
        << "without its display a bar is an ordinary dock";
    EXPECT_EQ(windowLayer(xWindow(5, {"_NET_WM_WINDOW_TYPE_DOCK"}, {}, false, {1920, 0, 1920, 28}),
                          PlatformKit::ScreenRect{1920, 0, 1920, 1080}),
              WindowLayer::topEdgeDock)
        << "the top edge of a second monitor";
    EXPECT_LT(WindowLayer::desktop, 0);
    EXPECT_EQ(WindowLayer::topEdgeDock, AppDialogPolicy::menuBarOverlayLayer);
    EXPECT_EQ(WindowLayer::popup, AppDialogPolicy::menuLayer);
}

TEST(WindowLayers, GivesTheDesktopsOwnWindowsTheIdentitiesThatClassificationKnows) {
    using K = DesktopWindowKind;
    const DesktopLeftOutPolicy policy({10}, false, {});
    const PlatformKit::ScreenRect screen{0, 0, 1920, 1080};
    const auto window = [&](std::optional<std::int32_t> pid, std::vector<std::string> types, bool overrideRedirect,
                            std::optional<std::uint32_t> opacity = std::nullopt) {
        return xWindow(pid, std::move(types), {}, overrideRedirect, {0, 1040, 1920, 40}, opacity);
    };
    const DesktopProcess shell{.bundleID = "org.example.shell", .name = "shell", .regular = false, .service = false};
    const DesktopProcess editor{.bundleID = "org.gnome.TextEditor", .name = "Text Editor", .regular = true,
                                .service = false};
    struct Case {
        const char* name;
        PlatformKit::SystemWindow window;
        std::optional<DesktopProcess> process;
        K kind;
    };
    const std::vector<Case> cases = {
        {"desktop window", window(50, {"_NET_WM_WINDOW_TYPE_DESKTOP"}, false), shell,
         K::leftOut("the desktop icons")},
        {"panel", window(50, {"_NET_WM_WINDOW_TYPE_DOCK"}, false), shell, K::leftOut("the Dock")},
        {"panel of an unknown process", window(50, {"_NET_WM_WINDOW_TYPE_DOCK"}, false), std::nullopt,
         K::leftOut("the Dock")},
        {"notification", window(51, {"_NET_WM_WINDOW_TYPE_NOTIFICATION"}, true), shell,
         K::leftOut("Notification Center")},
        {"window of no client", window(std::nullopt, {}, true), editor, K::leftOut("a system overlay")},
        {"desktop of no client", window(std::nullopt, {"_NET_WM_WINDOW_TYPE_DESKTOP"}, false), std::nullopt,
         K::of(K::Case::background)},
        {"editor window", window(52, {"_NET_WM_WINDOW_TYPE_NORMAL"}, false), editor, K::of(K::Case::intruder)},
        {"transparent editor window", window(52, {"_NET_WM_WINDOW_TYPE_NORMAL"}, false, 0u), editor,
         K::of(K::Case::background)},
        {"chosen editor", window(10, {"_NET_WM_WINDOW_TYPE_NORMAL"}, false), editor, K::of(K::Case::chosen)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto entry = desktopWindowEntry(c.window, screen, "owner", c.process);
        EXPECT_EQ(policy.classify(entry.row, entry.process), c.kind);
    }
    const auto entry = desktopWindowEntry(window(52, {}, false, 0x7FFFFFFFu), screen, "Text Editor", editor);
    EXPECT_EQ(entry.row.ownerName, "Text Editor");
    EXPECT_EQ(entry.row.processID, 52);
    EXPECT_EQ(entry.row.name, "Panel");
    EXPECT_NEAR(entry.row.alpha, 0.5, 1e-9);
    EXPECT_EQ(entry.process, editor);
    const auto serverRow = desktopWindowEntry(window(std::nullopt, {}, true), screen, "ignored", editor);
    EXPECT_EQ(serverRow.row.ownerName, "Window Server");
    EXPECT_EQ(serverRow.row.layer, 101);
    EXPECT_EQ(serverRow.process, std::nullopt);
}

} // namespace
