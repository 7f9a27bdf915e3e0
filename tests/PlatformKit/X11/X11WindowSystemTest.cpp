// The X window layer against a real X server and window manager, with windows opened by
// separate client processes.
#include "PlatformKit/System/ProcessInfo.h"
#include "PlatformKit/X11/RunningApplications.h"
#include "PlatformKit/X11/X11WindowSystem.h"
#include "tests/PlatformKit/X11/TestClient.h"
#include "tests/Support/RecordingDesktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

using namespace PlatformKit;
using namespace WendlorinTests;

namespace {

const SystemWindow* find(const std::vector<SystemWindow>& windows, std::uint32_t number) {
    for (const auto& window : windows)
        if (window.number == number)
            return &window;
    return nullptr;
}

std::ptrdiff_t placeOf(const std::vector<SystemWindow>& windows, std::uint32_t number) {
    const auto found = std::find_if(windows.begin(), windows.end(),
                                    [&](const SystemWindow& w) { return w.number == number; });
    return found == windows.end() ? -1 : found - windows.begin();
}

class X11WindowSystemTest : public ::testing::Test {
protected:
    RecordingDesktop desktop;
    X11WindowSystem system{desktop.display()};
};

TEST_F(X11WindowSystemTest, ListsClientsAndOpenMenusFrontFirstWithTheirOwnersAndKinds) {
    TestClient app;
    TestClient other;
    const auto main = app.open("Main - - 200 150 640 480 appid=org.example.Tool class=Tool");
    ASSERT_TRUE(waitUntil([&] { return find(system.windows(), main) != nullptr; }))
        << desktop.run({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}).out << main;
    const auto tools = app.open("Tools _NET_WM_WINDOW_TYPE_UTILITY _NET_WM_STATE_ABOVE 900 150 200 300 class=Tool");
    const auto dialog = app.open("Save _NET_WM_WINDOW_TYPE_DIALOG _NET_WM_STATE_MODAL 300 200 400 200 class=Tool "
                                 "transient=" + std::to_string(main));
    const auto fixed = other.open("Fixed - - 1200 500 320 240 fixed nopid class=Other");
    ASSERT_TRUE(waitUntil([&] {
        const auto w = system.windows();
        return find(w, tools) && find(w, dialog) && find(w, fixed) && find(w, fixed)->viewable;
    }));
    const auto menu = app.open("Menu _NET_WM_WINDOW_TYPE_DROPDOWN_MENU - 210 170 150 100 override class=Tool");
    ASSERT_TRUE(waitUntil([&] { return find(system.windows(), menu) != nullptr; }));

    const auto windows = system.windows();
    // The open menu is above every client; each client came later than the one before.
    EXPECT_EQ(placeOf(windows, menu), 0);
    EXPECT_LT(placeOf(windows, fixed), placeOf(windows, main));

    const auto* m = find(windows, main);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->processID, app.pid());
    EXPECT_EQ(m->title, "Main");
    EXPECT_EQ(m->className, "Tool");
    EXPECT_EQ(m->instanceName, "test-client");
    EXPECT_EQ(m->applicationID, "org.example.Tool");
    EXPECT_FALSE(m->overrideRedirect);
    EXPECT_TRUE(m->viewable);
    EXPECT_EQ(m->frame.width, 640);
    EXPECT_EQ(m->frame.height, 480);
    EXPECT_FALSE(m->fixedSize());

    const auto* d = find(windows, dialog);
    EXPECT_TRUE(d->hasType("_NET_WM_WINDOW_TYPE_DIALOG"));
    EXPECT_TRUE(d->hasState("_NET_WM_STATE_MODAL"));
    EXPECT_EQ(d->transientFor, main);
    EXPECT_TRUE(find(windows, tools)->hasState("_NET_WM_STATE_ABOVE"));

    // A client that does not announce its process is still known by the X-Resource owner.
    const auto* f = find(windows, fixed);
    EXPECT_EQ(f->processID, other.pid());
    EXPECT_TRUE(f->fixedSize());

    const auto* open = find(windows, menu);
    EXPECT_TRUE(open->overrideRedirect);
    EXPECT_EQ(open->frame, (ScreenRect{210, 170, 150, 100}));
    EXPECT_EQ(open->processID, app.pid());

    // Applications: one per process, named by the window class, known by the announced id.
    const auto apps = runningApplications(windows);
    ASSERT_EQ(apps.size(), 2u);
    const auto tool = std::find_if(apps.begin(), apps.end(), [&](auto& a) { return a.processID == app.pid(); });
    const auto second = std::find_if(apps.begin(), apps.end(), [&](auto& a) { return a.processID == other.pid(); });
    ASSERT_NE(tool, apps.end());
    ASSERT_NE(second, apps.end());
    EXPECT_EQ(tool->name, "Tool");
    EXPECT_EQ(tool->bundleID, "org.example.Tool");
    EXPECT_EQ(second->bundleID, "Other");
    EXPECT_EQ(tool->active, frontmostProcess(windows) == app.pid());
    EXPECT_NE(tool->active, second->active);

    // A killed client's windows leave the list.
    app.kill();
    ASSERT_TRUE(waitUntil([&] { return find(system.windows(), main) == nullptr; }));
    const auto after = system.windows();
    EXPECT_EQ(find(after, menu), nullptr);
    EXPECT_EQ(find(after, dialog), nullptr);
    EXPECT_NE(find(after, fixed), nullptr);
}

TEST_F(X11WindowSystemTest, WindowManagerRequestsActivateMoveAndIconify) {
    TestClient app;
    const auto first = app.open("First - - 100 100 400 300");
    const auto second = app.open("Second - - 600 100 400 300");
    ASSERT_TRUE(waitUntil([&] {
        const auto w = system.windows();
        return find(w, first) && find(w, second) && find(w, second)->viewable;
    }));

    system.activate(first);
    ASSERT_TRUE(waitUntil([&] { return system.activeWindow() == first; }));
    EXPECT_TRUE(waitUntil([&] { return system.focusedWindow() == first; }));
    EXPECT_TRUE(waitUntil([&] { return placeOf(system.windows(), first) < placeOf(system.windows(), second); }));

    // The frame asked for is the client area, whatever the window manager's decorations.
    const ScreenRect wanted{250, 180, 720, 400};
    system.moveResize(first, wanted);
    EXPECT_TRUE(waitUntil([&] { return find(system.windows(), first)->frame == wanted; }))
        << "frame " << find(system.windows(), first)->frame.x << "," << find(system.windows(), first)->frame.y;

    system.iconify(second);
    EXPECT_TRUE(waitUntil([&] { return !find(system.windows(), second)->viewable; }));

    EXPECT_THROW(system.moveResize(first, ScreenRect{0, 0, 0, 100}), X11Error);
}

TEST_F(X11WindowSystemTest, DisplaysAreTheMonitorsWithTheirWorkArea) {
    auto displays = system.displays();
    ASSERT_EQ(displays.size(), 1u);
    EXPECT_EQ(displays[0].frame, (ScreenRect{0, 0, 1920, 1080}));
    EXPECT_EQ(displays[0].pixelWidth, 1920u);
    EXPECT_EQ(displays[0].pixelHeight, 1080u);
    EXPECT_EQ(displays[0].usable, displays[0].frame);

    // Split the screen into two monitors side by side.
    ASSERT_EQ(desktop.run({"xrandr", "--setmonitor", "left", "1000/260x1080/280+0+0", "none"}).status, 0);
    ASSERT_EQ(desktop.run({"xrandr", "--setmonitor", "right", "920/240x1080/280+1000+0", "none"}).status, 0);
    displays = system.displays();
    ASSERT_GE(displays.size(), 2u);
    const auto right = std::find_if(displays.begin(), displays.end(), [](auto& d) { return d.name == "right"; });
    ASSERT_NE(right, displays.end());
    EXPECT_EQ(right->frame, (ScreenRect{1000, 0, 920, 1080}));
    EXPECT_EQ(right->pixelWidth, 920u);
    EXPECT_EQ(right->usable, right->frame);
    EXPECT_TRUE(right->frame.contains(1000, 0));
    EXPECT_FALSE(right->frame.contains(1920, 10));
}

TEST(X11ConnectionTest, AMissingDisplayIsRefusedWithItsName) {
    try {
        X11WindowSystem system(":9999");
        FAIL() << "connected to a display that does not exist";
    } catch (const X11Error& error) {
        EXPECT_STREQ(error.what(), "Cannot connect to the X display \":9999\".");
    }
}

TEST(ProcessStartTest, ALivingProcessReadsTheSameAndAnEndedOneNotAtAll) {
    const auto own = processStartTicks(::getpid());
    ASSERT_TRUE(own);
    EXPECT_EQ(processStartTicks(::getpid()), own);
    EXPECT_FALSE(processStartTicks(0));
    EXPECT_FALSE(processStartTicks(-4));

    ChildProcess child({"/bin/sleep", "30"});
    const auto started = processStartTicks(child.pid());
    ASSERT_TRUE(started);
    EXPECT_GE(*started, *own);
    ::kill(child.pid(), SIGKILL);
    child.finish();
    EXPECT_FALSE(processStartTicks(child.pid()));
}

} // namespace
