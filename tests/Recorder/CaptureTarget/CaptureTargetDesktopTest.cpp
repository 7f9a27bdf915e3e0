// The capture target against a real recording desktop (Xvfb, openbox, the accessibility
// bus) and the GTK test app: window listing, resolution and its refusals, the receivers
// of the app's menu and dialog, the keyboard checks, preparation and geometry repair.
#include "PlatformKit/Accessibility/AccessibilityBus.h"
#include "PlatformKit/X11/X11WindowSystem.h"
#include "Recorder/RecordingCore/CaptureTransform.h"
#include "Recorder/RecordingCore/RecorderExecutor.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/CapturePreparation.h"
#include "Recorder/RecordingKit/CaptureTarget.h"
#include "tests/PlatformKit/X11/TestClient.h"
#include "tests/Support/RecordingDesktop.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

using namespace PlatformKit;
using namespace RecordingCore;
using namespace RecordingKit;
using namespace WendlorinTests;

namespace {

std::string binaries() { return std::string(WENDLORIN_BINARY_DIR) + "/bin/"; }

std::optional<SystemWindow> windowOf(WindowSystem& system, std::uint32_t number) {
    for (const auto& window : system.windows())
        if (window.number == number)
            return window;
    return std::nullopt;
}

// The client area of a window, empty when it is gone.
ScreenRect frameOf(WindowSystem& system, std::uint32_t number) {
    const auto window = windowOf(system, number);
    return window ? window->frame : ScreenRect{};
}

// A menu the app popped up: GTK keeps a small override-redirect window of its own off screen.
bool isOpenMenu(const SystemWindow& w, pid_t pid) {
    return w.overrideRedirect && w.viewable && w.processID == pid && w.frame.x >= 0 && w.frame.y >= 0 &&
           w.frame.width > 20;
}

// The message of a RecordingError thrown by the call, or "" when it returns.
template <class Call>
std::string refusal(Call call) {
    try {
        call();
    } catch (const RecordingError& error) {
        return error.message();
    }
    return "";
}

class CaptureTargetDesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        bus = std::make_unique<ATSPIBus>();
        desktopAccess = {&system, bus.get()};
    }

    // Starts the test app and waits for its window in the list and in its accessibility tree.
    std::uint32_t launch(std::vector<std::string> arguments = {}) {
        arguments.insert(arguments.begin(), binaries() + "gtk-test-app");
        app = desktop.launch(arguments);
        lineAfter("ready ");
        command("window");
        const auto window = std::uint32_t(std::stoul(lineAfter("window ")));
        EXPECT_TRUE(waitUntil([&] {
            const auto w = windowOf(system, window);
            const auto t = AccessibleTree::read(*bus, system.windows(), app->pid());
            return w && w->viewable && t && t->windowElement(window);
        })) << describe(window);
        return window;
    }

    std::string describe(std::uint32_t window) {
        std::string text;
        if (const auto w = windowOf(system, window))
            text += "x window " + std::to_string(w->frame.x) + "," + std::to_string(w->frame.y) + " " +
                    std::to_string(w->frame.width) + "x" + std::to_string(w->frame.height) + " pid " +
                    std::to_string(w->processID.value_or(-1)) + "\n";
        const auto t = AccessibleTree::read(*bus, system.windows(), app->pid());
        if (!t)
            return text + "no tree";
        for (const auto i : t->windowElements()) {
            const auto e = t->extents(i);
            text += "element " + t->item(i).name + " " +
                    (e ? std::to_string(e->x) + "," + std::to_string(e->y) + " " + std::to_string(e->width) + "x" +
                             std::to_string(e->height)
                       : std::string("no extents")) +
                    "\n";
        }
        return text + std::to_string(t->items().size()) + " items";
    }

    // The rest of the first line of the app's output that starts with the prefix.
    std::string lineAfter(const std::string& prefix) {
        for (;;) {
            const auto line = app->readLine();
            if (line.empty())
                return "";
            if (line.rfind(prefix, 0) == 0)
                return line.substr(prefix.size());
        }
    }

    void command(const std::string& line) { app->write(line + "\n"); }

    RivavuviVurordingOptions optionsFor(std::uint32_t window, CaptureFraming framing = {},
                                        TutorialInputMode input = TutorialInputMode::virtualInput) {
        auto options = CapturePreparation::options(app->pid(), window, framing);
        options.inputMode = input;
        return options;
    }

    // Brings the window to the front and waits until the app's tree marks it active.
    void activate(std::uint32_t window) {
        system.activate(window);
        ASSERT_TRUE(waitUntil([&] {
            const auto t = AccessibleTree::read(*bus, system.windows(), app->pid());
            const auto focused = t ? t->focusedWindow() : std::nullopt;
            return focused && t->item(*focused).states.has(AccessibleState::active) && t->windowNumber(*focused) == window;
        }));
    }

    template <class T>
    T run(std::function<Task<T>()> body) {
        return executor.run({}, [&](TaskContext&) -> Task<T> { co_return co_await body(); });
    }

    RecordingDesktop desktop;
    X11WindowSystem system{desktop.display()};
    std::unique_ptr<ATSPIBus> bus;
    CaptureDesktop desktopAccess;
    std::unique_ptr<ChildProcess> app;
    RecorderExecutor executor;
};

TEST_F(CaptureTargetDesktopTest, TheListedWindowResolvesAndItsRefusalsNameWhatChanged) {
    const auto window = launch();
    const auto choices = CaptureTarget::windows(desktopAccess, app->pid());
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].windowID, window);
    EXPECT_EQ(choices[0].title, "Wendlorin Test App");
    EXPECT_EQ(choices[0].role, "AXWindow");
    const auto frame = frameOf(system, window);
    EXPECT_EQ(choices[0].widthPoints, frame.width);
    EXPECT_EQ(choices[0].nativePixelWidth, std::int64_t(frame.width));

    auto target = CaptureTarget::resolve(desktopAccess, optionsFor(window), false);
    EXPECT_EQ(target->windowBounds(), (CoordinateRect{frame.x, frame.y, frame.width, frame.height}));
    EXPECT_EQ(target->transform, CaptureTransform::checked(frame.x, frame.y, frame.width, frame.height,
                                                           std::int64_t(frame.width), std::int64_t(frame.height)));
    // A window take films the app's windows on the display, so its dialogs and menus show.
    EXPECT_TRUE(target->showsAppWindows);
    EXPECT_EQ(target->filter.kind, CaptureFilter::Kind::displayIncludingApplications);
    EXPECT_EQ(target->filter.applications, std::vector<std::int32_t>{app->pid()});
    EXPECT_EQ(target->captureGeometry().rectangle, (CoordinateRect{0, 0, frame.width, frame.height}));
    EXPECT_EQ(target->applicationAliases.front(), "Gtk-test-app");
    target->validate(std::nullopt, false);

    // Another process's number, and an open menu (not an app window), are unavailable.
    const std::string unavailable = "The selected application window is unavailable. List windows and select it again.";
    auto other = optionsFor(window);
    other.processID = ::getpid();
    EXPECT_EQ(refusal([&] { CaptureTarget::resolve(desktopAccess, other, false); }), unavailable);
    activate(window);
    command("menu");
    ASSERT_EQ(lineAfter("popup"), "");
    std::optional<std::uint32_t> menu;
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& w : system.windows())
            if (isOpenMenu(w, app->pid()))
                menu = w.number;
        return menu.has_value();
    }));
    EXPECT_EQ(refusal([&] { CaptureTarget::resolve(desktopAccess, optionsFor(*menu), false); }), unavailable);

    // Foreground input needs the app in front when the take opens.
    EXPECT_EQ(refusal([&] { CaptureTarget::resolve(desktopAccess, optionsFor(window, {}, TutorialInputMode::foreground), true); }),
              "");
    command("menu-close");

    // The window moved by a point: every later check refuses it.
    system.moveResize(window, {frame.x + 1, frame.y, frame.width, frame.height});
    ASSERT_TRUE(waitUntil([&] { return frameOf(system, window).x == frame.x + 1; }));
    EXPECT_EQ(refusal([&] { target->validate(std::nullopt, false); }),
              "Target moved, resized, minimized or disappeared. Start a new session for changed geometry.");

    // The app killed: the target refuses it by its process, resolution by its window.
    const pid_t pid = app->pid();
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ASSERT_TRUE(waitUntil([&] { return !windowOf(system, window); }));
    const auto gone = refusal([&] { target->validate(std::nullopt, false); });
    EXPECT_EQ(gone.rfind("Target process changed. Start a new session. pid=" + std::to_string(pid) + ", expected_start=", 0),
              0u)
        << gone;
    EXPECT_NE(gone.find("observed_start=unavailable, terminated=unavailable"), std::string::npos) << gone;
    EXPECT_EQ(refusal([&] { target->validateCleanupReceiver(); }),
              "The original input receiver exited. Cleanup was not sent to a recycled PID.");
    EXPECT_EQ(refusal([&] { CaptureTarget::resolve(desktopAccess, optionsFor(window), false); }), unavailable);
}

TEST_F(CaptureTargetDesktopTest, AWindowAcrossTwoDisplaysOrOffEveryDisplayIsRefused) {
    const auto window = launch();
    // Two monitors side by side in place of the screen's one.
    ASSERT_EQ(desktop.run({"xrandr", "--setmonitor", "left", "960/250x1080/280+0+0", "screen"}).status, 0);
    ASSERT_EQ(desktop.run({"xrandr", "--setmonitor", "right", "960/250x1080/280+960+0", "none"}).status, 0);
    ASSERT_TRUE(waitUntil([&] { return system.displays().size() == 2; }));
    const auto frame = frameOf(system, window);

    system.moveResize(window, {700, 100, frame.width, frame.height});
    ASSERT_TRUE(waitUntil([&] { return frameOf(system, window).x == 700; }));
    EXPECT_EQ(refusal([&] { CaptureTarget::resolve(desktopAccess, optionsFor(window), false); }),
              "Keep the recorded window entirely on one display during a take.");

    system.moveResize(window, {1000, 100, frame.width, frame.height});
    ASSERT_TRUE(waitUntil([&] { return frameOf(system, window).x == 1000; }));
    auto target = CaptureTarget::resolve(desktopAccess, optionsFor(window), false);
    EXPECT_EQ(target->filter.displayFrame, (ScreenRect{960, 0, 960, 1080}));
    EXPECT_EQ(target->sourceRect, (CoordinateRect{40, 100, frame.width, frame.height}));

    target->validate(std::nullopt, false);
    // The display under the window changing size is a changed display.
    ASSERT_EQ(desktop.run({"xrandr", "--delmonitor", "right"}).status, 0);
    ASSERT_EQ(desktop.run({"xrandr", "--setmonitor", "right", "900/250x1080/280+960+0", "none"}).status, 0);
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& d : system.displays())
            if (d.name == "right")
                return d.frame.width == 900;
        return false;
    }));
    // The window manager moves windows when monitors change: put it back where it was.
    system.moveResize(window, {1000, 100, frame.width, frame.height});
    ASSERT_TRUE(waitUntil([&] { return frameOf(system, window).x == 1000 && frameOf(system, window).y == 100; }));
    EXPECT_EQ(refusal([&] { target->validate(std::nullopt, false); }), "Display geometry changed. Start a new session.")
        << frameOf(system, window).x << "," << frameOf(system, window).y << " "
        << frameOf(system, window).width << "x" << frameOf(system, window).height << " was "
        << target->windowBounds().x << "," << target->windowBounds().y;
}

TEST_F(CaptureTargetDesktopTest, PointsOnTheAppsMenuAndDialogReachThemAndPasswordFieldsTakeNoKeys) {
    const auto window = launch();
    activate(window);
    auto target = CaptureTarget::resolve(desktopAccess, optionsFor(window), false);
    const auto bounds = target->windowBounds();
    const CursorPoint middle{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
    EXPECT_EQ(target->pointerReceiver(middle),
              (CaptureTarget::PointerReceiver{app->pid(), window, {bounds.x, bounds.y}}));
    target->validateInteractionPoint(middle);
    EXPECT_EQ(refusal([&] { target->validateInteractionPoint({bounds.x + bounds.width, middle.y}); }),
              "Input is outside the selected window. Dialogs the app shows over the window receive input; other "
              "windows need their own take.");

    // The open context menu receives the pointer.
    command("menu");
    ASSERT_EQ(lineAfter("popup"), "");
    std::optional<SystemWindow> menu;
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& w : system.windows())
            if (isOpenMenu(w, app->pid()))
                menu = w;
        return menu.has_value();
    }));
    const CursorPoint onMenu{menu->frame.midX(), menu->frame.midY()};
    EXPECT_EQ(target->pointerReceiver(onMenu),
              (CaptureTarget::PointerReceiver{app->pid(), menu->number, {menu->frame.x, menu->frame.y}}));
    command("menu-close");
    ASSERT_TRUE(waitUntil([&] {
        const auto shown = windowOf(system, menu->number);
        return !shown || !shown->viewable;
    }));

    // Keys: the name field takes them, the password field refuses them.
    command("focus name");
    ASSERT_TRUE(waitUntil([&] {
        const auto t = target->tree(app->pid());
        const auto focused = t ? t->focusedElement() : std::nullopt;
        return focused && t->item(*focused).name == "Name field";
    }));
    EXPECT_EQ(refusal([&] { target->validateKeyboardTarget(); }), "");
    command("focus password");
    ASSERT_TRUE(waitUntil([&] {
        const auto t = target->tree(app->pid());
        const auto focused = t ? t->focusedElement() : std::nullopt;
        return focused && t->item(*focused).name == "Password field";
    }));
    EXPECT_EQ(refusal([&] { target->validateKeyboardTarget(); }),
              "Secure text entry is excluded from tutorial automation.");

    // The modal dialog over the window is the app's sheet: it receives the pointer, and its
    // passphrase field refuses keys too.
    command("dialog");
    const auto dialog = std::uint32_t(std::stoul(lineAfter("dialog ")));
    std::optional<SystemWindow> shown;
    ASSERT_TRUE(waitUntil([&] {
        shown = windowOf(system, dialog);
        const auto t = target->tree(app->pid());
        const auto focused = t ? t->focusedElement() : std::nullopt;
        return shown && shown->viewable && focused && t->item(*focused).name == "Passphrase";
    }));
    const CursorPoint onDialog{shown->frame.midX(), shown->frame.midY()};
    EXPECT_TRUE(target->isDialogWindow(dialog));
    EXPECT_EQ(target->dialogReceiver(onDialog)->windowID, dialog);
    EXPECT_EQ(target->pointerReceiver(onDialog),
              (CaptureTarget::PointerReceiver{app->pid(), dialog, {shown->frame.x, shown->frame.y}}));
    target->validateInteractionPoint(onDialog);
    EXPECT_EQ(target->windowFocusTarget(), dialog);
    EXPECT_EQ(refusal([&] { target->validateKeyboardTarget(); }),
              "Secure text entry is excluded from tutorial automation.");
}

TEST_F(CaptureTargetDesktopTest, APhysicalActionHoldsTheRealInputLockAndChecksThePointerAsRealInput) {
    TemporaryFolder home;
    ScopedEnvironment homeVariable("HOME", home.path().string());
    const auto window = launch();
    auto target = CaptureTarget::resolve(desktopAccess, optionsFor(window), false);
    // Another window in front of the app: the action brings the app forward first.
    auto other = desktop.launch({binaries() + "gtk-test-app"});
    ASSERT_TRUE(waitUntil([&] { return PlatformKit::frontmostProcess(system.windows()) == other->pid(); }));

    run<void>([&] { return target->beginPhysicalAction(); });
    EXPECT_TRUE(target->physicalActionActive());
    EXPECT_TRUE(CaptureTarget::isFrontmost(desktopAccess, app->pid()));
    EXPECT_TRUE(std::filesystem::exists(home.path() / ".wendlorin" / "real-input.lock"));
    // A second begin keeps the one lock; another take cannot have it meanwhile.
    run<void>([&] { return target->beginPhysicalAction(); });
    EXPECT_EQ(refusal([&] { DesktopRecordingLock::acquireRealInput(home.path() / ".wendlorin"); })
                  .rfind("Another take uses the Mac's real pointer and keys: ", 0),
              0u);

    const auto bounds = target->windowBounds();
    target->validateInteractionPoint({bounds.x + bounds.width / 2, bounds.y + bounds.height / 2});
    // With real input, another app coming to the front stops the action's input.
    other->write("window\n");
    const auto otherWindow = std::uint32_t(std::stoul([&] {
        for (;;) {
            const auto line = other->readLine();
            if (line.rfind("window ", 0) == 0 || line.empty())
                return line.substr(std::min<std::size_t>(7, line.size()));
        }
    }()));
    system.moveResize(otherWindow, {bounds.x + 20, bounds.y + 20, 300, 200});
    system.activate(otherWindow);
    // The window manager restacks before it names the new active window: wait for both.
    ASSERT_TRUE(waitUntil([&] { return frameOf(system, otherWindow).width == 300 &&
                                       PlatformKit::frontmostProcess(system.windows()) == other->pid() &&
                                       !CaptureTarget::isFrontmost(desktopAccess, app->pid()); }));
    const auto covered = refusal([&] { target->validateInteractionPoint({bounds.x + 100, bounds.y + 100}); });
    EXPECT_EQ(covered, "Target lost foreground focus. Recording paused; no input was retargeted.");

    target->endPhysicalAction();
    EXPECT_FALSE(target->physicalActionActive());
    EXPECT_EQ(refusal([&] { DesktopRecordingLock::acquireRealInput(home.path() / ".wendlorin"); }), "");
}

TEST_F(CaptureTargetDesktopTest, AScreenTakeFilmsItsAppsInItsAreaAndNamesWhoOwnsAPoint) {
    const auto window = launch();
    auto second = desktop.launch({binaries() + "gtk-test-app"});
    ASSERT_EQ(second->readLine(), "ready " + std::to_string(second->pid()));
    second->write("window\n");
    const auto secondWindow = std::uint32_t(std::stoul(second->readLine().substr(7)));
    system.moveResize(window, {100, 100, 640, 480});
    system.moveResize(secondWindow, {900, 100, 640, 480});
    ASSERT_TRUE(waitUntil([&] {
        return frameOf(system, window) == ScreenRect{100, 100, 640, 480} &&
               frameOf(system, secondWindow) == ScreenRect{900, 100, 640, 480};
    }));

    auto options = optionsFor(window);
    options.screen = ScreenCapture(CoordinateRect{0, 0, 1600, 900}, {second->pid()}, ScreenBackground("#204060"),
                                   std::nullopt);
    auto target = CaptureTarget::resolve(desktopAccess, options, false);
    ASSERT_TRUE(target->screen);
    EXPECT_EQ(target->screen->area, (CoordinateRect{0, 0, 1600, 900}));
    EXPECT_EQ(target->filter.kind, CaptureFilter::Kind::displayIncludingApplications);
    EXPECT_EQ(std::set<std::int32_t>(target->filter.applications.begin(), target->filter.applications.end()),
              (std::set<std::int32_t>{app->pid(), second->pid()}));
    EXPECT_EQ(target->transform, CaptureTransform::checked(0, 0, 1600, 900, 1600, 900));
    EXPECT_EQ(target->sourceRect, (CoordinateRect{0, 0, 1600, 900}));
    EXPECT_FALSE(target->showsAppWindows);
    const auto backdrop = target->screen->backdropAt(4, 2);
    ASSERT_TRUE(backdrop);
    EXPECT_EQ(backdrop->width, 4);
    EXPECT_EQ(target->screenAXWindows().size(), 2u);
    const auto avoid = target->pointerPanelAvoidance();
    ASSERT_EQ(avoid.size(), 3u);
    EXPECT_EQ(avoid.back(), std::pair(CoordinateRect{0, 0, 1600, 900}, 1.0));
    EXPECT_EQ(avoid[0].second, 4);

    // The menus of the app in front end where its menu bar's titles end; its open menu is
    // the part of the area captured on its own.
    EXPECT_EQ(target->screenStripPlacement({10.25, 0, 100, 24}, 2), (CoordinateRect{21, 0, 200, 48}));
    EXPECT_FALSE(target->screenOpenMenus());
    activate(window);
    ASSERT_TRUE(waitUntil([&] { return PlatformKit::frontmostProcess(system.windows()) == app->pid(); }));
    const auto menusEnd = target->screenMenusEnd();
    ASSERT_TRUE(menusEnd);
    EXPECT_GT(*menusEnd, 106);
    EXPECT_LT(*menusEnd, 400);
    command("menu");
    ASSERT_EQ(lineAfter("popup"), "");
    std::optional<ScreenRect> menu;
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& w : system.windows())
            if (isOpenMenu(w, app->pid()))
                menu = w.frame;
        return menu.has_value();
    }));
    EXPECT_EQ(target->screenOpenMenus(), (CoordinateRect{menu->x, menu->y, menu->width, menu->height}));
    command("menu-close");

    EXPECT_EQ(CaptureTarget::screenOwner(desktopAccess, {1000, 200}), second->pid());
    EXPECT_EQ(CaptureTarget::screenOwner(desktopAccess, {200, 200}), app->pid());
    EXPECT_EQ(CaptureTarget::screenOwner(desktopAccess, {850, 800}), 0);
    target->validate(CursorPoint{1599, 899}, false);
    EXPECT_EQ(refusal([&] { target->validate(CursorPoint{1600, 899}, false); }), "Input is outside the take's area.");

    // An area beyond the display, and an app that is not running, are refused.
    options.screen = ScreenCapture(CoordinateRect{1000, 0, 1000, 900}, {}, std::nullopt, std::nullopt);
    EXPECT_EQ(refusal([&] { CaptureTarget::resolve(desktopAccess, options, false); }),
              "The area must lie on the selected window's display (x 0, y 0, 1920 \u00d7 1080 points).");
    options.screen = ScreenCapture(std::nullopt, {second->pid()}, std::nullopt, std::nullopt);
    const pid_t gone = second->pid();
    ::kill(gone, SIGKILL);
    ::waitpid(gone, nullptr, 0);
    EXPECT_EQ(refusal([&] { CaptureTarget::resolve(desktopAccess, options, false); }),
              "Every app of a screen take must be running and showing a window. List the windows again.");
}

TEST_F(CaptureTargetDesktopTest, ANativeDialogIsBroughtToTheFrontWithTheFocusAndReadWithoutItsSecret) {
    const auto window = launch();
    auto host = CaptureTarget::resolve(desktopAccess, optionsFor(window), false);
    command("dialog");
    const auto dialog = std::uint32_t(std::stoul(lineAfter("dialog ")));
    ASSERT_TRUE(waitUntil([&] {
        const auto t = host->tree(app->pid());
        return t && t->windowElement(dialog);
    }));
    // Another app in front of both.
    auto other = desktop.launch({binaries() + "gtk-test-app"});
    ASSERT_TRUE(waitUntil([&] { return PlatformKit::frontmostProcess(system.windows()) == other->pid(); }));

    auto virtualTarget = CaptureTarget::resolve(desktopAccess, optionsFor(dialog), false);
    EXPECT_EQ(refusal([&] { run<void>([&] { return virtualTarget->activateNativeDialog(*host); }); }),
              "The native dialog handoff needs foreground input. No native input was sent.");
    ASSERT_TRUE(virtualTarget->nativeDialogRejection);
    EXPECT_EQ(virtualTarget->nativeDialogRejection->code, "not_foreground_mode");
    EXPECT_EQ(virtualTarget->nativeDialogRejection->frontmostProcessID, other->pid());

    auto target = CaptureTarget::resolve(desktopAccess, optionsFor(dialog, {}, TutorialInputMode::foreground), false);
    EXPECT_EQ(target->sheetParentWindowID(), window);
    EXPECT_TRUE(target->nativeDialogWindow());
    run<void>([&] { return target->activateNativeDialog(*host); });
    EXPECT_FALSE(target->nativeDialogRejection);
    EXPECT_FALSE(target->nativeDialogHost);
    EXPECT_EQ(PlatformKit::frontmostProcess(system.windows()), app->pid());

    ASSERT_TRUE(waitUntil([&] {
        const auto t = target->tree(app->pid());
        const auto focused = t ? t->focusedElement() : std::nullopt;
        return focused && t->item(*focused).name == "Passphrase";
    }));
    const auto state = target->nativeDialogState(std::string("Passphrase"));
    EXPECT_TRUE(state.keyboardInApp);
    EXPECT_EQ(state.focusedRole, "AXTextField");
    EXPECT_EQ(state.focusedSubrole, "AXSecureTextField");
    EXPECT_FALSE(state.focusedValue);
    EXPECT_FALSE(state.focusInInnerSheet);
    EXPECT_TRUE(state.complete);
    EXPECT_EQ(state.namedFiles, std::vector<std::string>{""});
    EXPECT_EQ(NativeDialogState::fromJSON(state.json(), "state"), state);
    EXPECT_FALSE(target->nativeDialogState(std::nullopt).json().objectValue()->has("named_files"));
}

TEST(ScreenMenuBarTest, TheMenuBarIsADockAlongTheDisplaysTopEdgeLowerThan80Points) {
    const SystemDisplay display{1, "screen", true, {0, 0, 1920, 1080}, {0, 30, 1920, 1050}, 1920, 1080};
    const auto dock = [](ScreenRect frame) {
        SystemWindow w;
        w.number = 9;
        w.processID = 42;
        w.viewable = true;
        w.types = {"_NET_WM_WINDOW_TYPE_DOCK"};
        w.frame = frame;
        return w;
    };
    struct Case {
        ScreenRect frame;
        bool bar;
    } cases[] = {
        {{0, 0, 1920, 30}, true},
        {{0.5, 0.5, 1920, 30}, true},
        {{1, 0, 1920, 30}, false},
        {{0, 0, 1920, 80}, false},
        {{0, 1050, 1920, 30}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CaptureTarget::menuBarFrame(display, {dock(c.frame)}, {display}).has_value(), c.bar)
            << c.frame.x << "," << c.frame.y << " " << c.frame.height;
    ScreenTarget screen;
    screen.display = display;
    screen.area = {100, 10, 800, 600};
    EXPECT_EQ(screen.menuBar({dock({0, 0, 1920, 30})}), (CoordinateRect{100, 10, 800, 20}));
    screen.area = {100, 40, 800, 600};
    EXPECT_FALSE(screen.menuBar({dock({0, 0, 1920, 30})}));
}

TEST_F(CaptureTargetDesktopTest, PreparationMakesAnEvenPictureAndTheWindowThatSize) {
    const auto window = launch();
    system.moveResize(window, {100, 80, 801, 601});
    ASSERT_TRUE(waitUntil([&] { return frameOf(system, window).width == 801; }));

    const auto result = run<CapturePreparationResult>(
        [&] { return CapturePreparation::prepare(desktopAccess, app->pid(), window, {}, std::nullopt, false); });
    ASSERT_TRUE(result.notes);
    EXPECT_EQ(result.notes->front(), "Recording 800 \u00d7 600 points rather than 801 \u00d7 601: the video encoder needs "
                                     "an even number of pixels on each side, and this display has 1 pixel per point.");
    EXPECT_EQ(result.framing.width, 800);
    EXPECT_EQ(result.framing.height, 600);
    EXPECT_EQ(result.geometry.window, (CoordinateRect{100, 80, 800, 600}));
    EXPECT_EQ(result.geometry.encodedWidth, 800);
    EXPECT_EQ(frameOf(system, window), (ScreenRect{100, 80, 800, 600}));
    ASSERT_TRUE(result.largestCapture);
    EXPECT_EQ(*result.largestCapture, (CaptureSize{1920, 1080}));
    EXPECT_EQ(CapturePreparationResult::fromJSON(result.json(), "prepared"), result);

    CaptureFraming sized;
    sized.width = 1001;
    sized.height = 700;
    const auto resized = run<CapturePreparationResult>(
        [&] { return CapturePreparation::prepare(desktopAccess, app->pid(), window, sized, std::nullopt, false); });
    EXPECT_EQ(resized.notes, std::vector<std::string>{"Recording 1000 \u00d7 700 points rather than 1001 \u00d7 700: "
                                                      "the video encoder needs an even number of pixels on each side, "
                                                      "and this display has 1 pixel per point."});
    EXPECT_EQ(frameOf(system, window), (ScreenRect{100, 80, 1000, 700}));

    CaptureFraming tooLarge;
    tooLarge.width = 1900;
    tooLarge.height = 1200;
    EXPECT_EQ(refusal([&] {
                  run<CapturePreparationResult>([&] {
                      return CapturePreparation::prepare(desktopAccess, app->pid(), window, tooLarge, std::nullopt, false);
                  });
              }),
              "Requested capture needs an outer window of 1900.0 \u00d7 1200.0 points; this display has 1920.0 \u00d7 "
              "1080.0 usable points. Choose a larger display; no UI scaling or size substitution was applied.");
    EXPECT_EQ(frameOf(system, window), (ScreenRect{100, 80, 1000, 700}));
}

TEST_F(CaptureTargetDesktopTest, AFixedSizeWindowIsNeitherMovedNorResized) {
    const auto window = launch({"--fixed-size"});
    const auto before = frameOf(system, window);
    const auto fixed = windowOf(system, window);
    ASSERT_TRUE(fixed && fixed->fixedSize());
    CaptureFraming sized;
    sized.width = 800;
    sized.height = 600;
    const auto message = refusal([&] {
        run<CapturePreparationResult>(
            [&] { return CapturePreparation::prepare(desktopAccess, app->pid(), window, sized, std::nullopt, false); });
    });
    EXPECT_EQ(message, CaptureTarget::fixedSizeMessage({before.width, before.height}, false));
    EXPECT_NE(message.find("Nothing was moved or resized."), std::string::npos);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(frameOf(system, window), before);
}

TEST_F(CaptureTargetDesktopTest, GeometryRepairRestoresTheWindowFollowsItsReplacementAndBringsADialogIn) {
    const auto window = launch();
    system.moveResize(window, {100, 80, 800, 600});
    ASSERT_TRUE(waitUntil([&] { return frameOf(system, window) == ScreenRect{100, 80, 800, 600}; }));
    auto target = CaptureTarget::resolve(desktopAccess, optionsFor(window), false);
    target->noteWindowsAtStart();
    EXPECT_EQ(run<CaptureTarget::GeometryRepair>([&] { return target->repairGeometry(); }), CaptureTarget::GeometryRepair{});

    // The app moves its window: it is put back.
    command("move 300 200");
    ASSERT_TRUE(waitUntil([&] { return frameOf(system, window).x != 100; }));
    const auto restored = run<CaptureTarget::GeometryRepair>([&] { return target->repairGeometry(); });
    EXPECT_TRUE(restored.restored);
    EXPECT_EQ(frameOf(system, window), (ScreenRect{100, 80, 800, 600}));
    target->validate(std::nullopt, false);

    // The app replaces its window by one at the same place: the take follows it.
    command("replace");
    const auto replacement = std::uint32_t(std::stoul(lineAfter("window ")));
    ASSERT_NE(replacement, window);
    ASSERT_TRUE(waitUntil([&] {
        const auto w = windowOf(system, replacement);
        return !windowOf(system, window) && w && w->viewable && w->frame.x == 100 && w->frame.y == 80;
    }));
    system.moveResize(replacement, {100, 80, 800, 600});
    ASSERT_TRUE(waitUntil([&] { return frameOf(system, replacement) == ScreenRect{100, 80, 800, 600}; }));
    const auto followed = run<CaptureTarget::GeometryRepair>([&] { return target->repairGeometry(); });
    EXPECT_EQ(followed.followed, std::pair(window, replacement));
    EXPECT_EQ(target->options().windowID, replacement);
    target->validate(std::nullopt, false);

    // A dialog that opens with the focus outside the picture is brought into it.
    system.activate(replacement);
    command("dialog-at 1500 900");
    const auto dialog = std::uint32_t(std::stoul(lineAfter("dialog ")));
    ASSERT_TRUE(waitUntil([&] {
        const auto w = windowOf(system, dialog);
        const auto t = target->tree(app->pid());
        const auto focused = t ? t->focusedWindow() : std::nullopt;
        return w && w->viewable && w->frame.x > 1000 && focused && t->windowNumber(*focused) == dialog;
    }));
    const auto size = frameOf(system, dialog);
    EXPECT_EQ(target->bringNewDialogsIntoPicture(), std::vector<std::uint32_t>{dialog});
    const double x = std::round(std::max(100.0, 100 + (800 - size.width) * 0.5));
    const double y = std::round(std::max(80.0, 80 + (600 - size.height) / 3));
    EXPECT_TRUE(waitUntil([&] { return frameOf(system, dialog).x == x && frameOf(system, dialog).y == y; }))
        << frameOf(system, dialog).x << "," << frameOf(system, dialog).y;
    // Once inside the picture it stays where it is.
    EXPECT_TRUE(target->bringNewDialogsIntoPicture().empty());
}

} // namespace
