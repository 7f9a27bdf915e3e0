// The desktop tidy on a real recording desktop (openbox on Xvfb, or on Xorg with the dummy
// driver for mode switches) with GTK test apps: hiding the other apps, the desktop picture,
// the mode switch with the window frames, and the restore by another process after the
// tidying process was killed.
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/X11/DesktopPicture.h"
#include "PlatformKit/X11/RunningApplications.h"
#include "PlatformKit/X11/X11WindowSystem.h"
#include "Recorder/RecordingCore/RecorderFolders.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/DesktopTidy.h"
#include "tests/PlatformKit/X11/TestClient.h"
#include "tests/Support/GtkTestApp.h"
#include "tests/Support/RecordingDesktop.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <signal.h>
#include <unistd.h>

using namespace PlatformKit;
using namespace RecordingCore;
using namespace RecordingKit;
using namespace WendlorinTests;
namespace fs = std::filesystem;

namespace {

std::string binaries() { return std::string(WENDLORIN_BINARY_DIR) + "/bin/"; }

using App = GtkTestApp;

// The root's pixel at a place, as the screen shows it (0xRRGGBB).
std::uint32_t rootPixel(const std::string& display, int x, int y) {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(display.c_str(), &screenNumber);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, std::int16_t(x), std::int16_t(y), 1, 1, ~0u), nullptr);
    std::uint32_t pixel = 0xFFFFFFFF;
    if (image && xcb_get_image_data_length(image) >= 4) {
        const std::uint8_t* data = xcb_get_image_data(image);
        pixel = std::uint32_t(data[2]) << 16 | std::uint32_t(data[1]) << 8 | data[0];
    }
    std::free(image);
    xcb_disconnect(c);
    return pixel;
}

PixelPicture filled(int width, int height, std::uint32_t rgb) {
    PixelPicture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = picture.row(y) + x * 4;
            p[0] = rgb & 0xFF;
            p[1] = (rgb >> 8) & 0xFF;
            p[2] = (rgb >> 16) & 0xFF;
            p[3] = 0xFF;
        }
    return picture;
}

class TidyDesktopTest : public ::testing::Test {
protected:
    explicit TidyDesktopTest(RecordingDesktopOptions options = {}) : desktop(options), system(desktop.display()) {}

    App launch() {
        App app = GtkTestApp::launch(desktop);
        EXPECT_TRUE(waitUntil([&] {
            const auto w = windowOf(app.window);
            return w && w->viewable;
        }));
        return app;
    }


    std::optional<SystemWindow> windowOf(std::uint32_t number) { return windowNumbered(system, number); }

    bool hidden(const App& app) {
        const auto window = windowOf(app.window);
        return window && window->hasState("_NET_WM_STATE_HIDDEN");
    }

    std::string nameOf(const App& app) {
        for (const auto& running : runningApplications(system.windows()))
            if (running.processID == app.pid())
                return running.name;
        return "";
    }

    // A place on the root that no window covers.
    std::pair<int, int> freeSpot() {
        const auto windows = system.windows();
        for (int y = 1070; y > 0; y -= 40)
            for (int x = 1910; x > 0; x -= 40) {
                bool covered = false;
                for (const auto& w : windows)
                    covered = covered || (w.viewable && w.outerFrame.contains(x, y));
                if (!covered)
                    return {x, y};
            }
        return {0, 0};
    }

    std::unique_ptr<ChildProcess> tidyProcess(const App& chosen, const std::string& colour, const std::string& mode = "") {
        std::vector<std::string> arguments{binaries() + "desktop-tidy-probe", "tidy", std::to_string(chosen.pid()), colour};
        if (!mode.empty())
            arguments.push_back(mode);
        auto probe = desktop.launch(arguments);
        return probe;
    }

    std::string restoreInAnotherProcess() {
        return desktop.run({binaries() + "desktop-tidy-probe", "restore"}).out;
    }

    DesktopTidyRecord stored() const {
        return DesktopTidyRecord::fromJSON(parseRecordText(PlatformKit::readFile(recordPath), "t"), "t");
    }

    template <class T>
    T run(std::function<Task<T>()> body) {
        return executor.run({}, [&](TaskContext&) -> Task<T> { co_return co_await body(); });
    }

    TemporaryFolder data;
    ScopedEnvironment dataHome{"XDG_DATA_HOME", data.path().string()};
    ScopedEnvironment home{"HOME", data.path().string()};
    ScopedEnvironment demo{"WENDLORIN_DEMO_FOLDER", std::nullopt};
    // GNOME's desktop settings stay in each process's memory.
    ScopedEnvironment settings{"GSETTINGS_BACKEND", std::string("memory")};
    fs::path takeFolder = data.path() / "wendlorin" / "desktop-take";
    fs::path recordPath = takeFolder / "tidy.json";
    RecordingDesktop desktop;
    X11WindowSystem system;
    RecorderExecutor executor;
};

class TidyXorgTest : public TidyDesktopTest {
protected:
    TidyXorgTest() : TidyDesktopTest(xorg()) {}
    // Xorg takes a configuration file of ours only when it runs as root; elsewhere the
    // fixture's desktop is an Xvfb one and the mode tests do not run.
    static bool canRunXorg() { return geteuid() == 0; }
    static RecordingDesktopOptions xorg() {
        RecordingDesktopOptions options;
        options.xorg = canRunXorg();
        return options;
    }
    void SetUp() override {
        if (!canRunXorg()) GTEST_SKIP() << "Xorg with the dummy driver needs root to take our configuration";
    }
    std::uint32_t display() { return system.displays().front().id; }
};

} // namespace

TEST_F(TidyDesktopTest, AnotherProcessPutsBackTheAppsAndThePictureThatAKilledTidyLeft) {
    // The person's own desktop picture.
    DesktopPicture::set(filled(1920, 1080, 0x556B2F), desktop.display());
    const App chosen = launch();
    const App first = launch();
    const App second = launch();
    const auto [x, y] = freeSpot();
    ASSERT_EQ(rootPixel(desktop.display(), x, y), 0x556B2Fu);

    auto probe = tidyProcess(chosen, "#3366CC");
    const std::string names = lineAfter(*probe, "tidied ");
    std::vector<std::string> expected{nameOf(first), nameOf(second)};
    EXPECT_TRUE(names == expected[0] + "|" + expected[1] || names == expected[1] + "|" + expected[0]) << names;
    EXPECT_TRUE(waitUntil([&] { return hidden(first) && hidden(second); }));
    EXPECT_FALSE(hidden(chosen));
    EXPECT_EQ(rootPixel(desktop.display(), x, y), 0x3366CCu);

    const auto record = stored();
    ASSERT_EQ(record.hiddenApps.size(), 2u);
    EXPECT_TRUE(record.wallpaper && record.wallpaper->set);
    EXPECT_TRUE(fs::exists(takeFolder / "wallpaper-store.png"));

    ::kill(probe->pid(), SIGKILL);
    probe->finish();
    EXPECT_TRUE(hidden(first) && hidden(second));

    EXPECT_EQ(restoreInAnotherProcess(), "message Put back after an earlier desktop take: apps shown again (" +
                                             record.hiddenApps[0].name + ", " + record.hiddenApps[1].name +
                                             "), desktop picture.\n");
    EXPECT_TRUE(waitUntil([&] { return !hidden(first) && !hidden(second); }));
    EXPECT_EQ(rootPixel(desktop.display(), x, y), 0x556B2Fu);
    EXPECT_FALSE(fs::exists(recordPath));
    EXPECT_FALSE(fs::exists(takeFolder / "wallpaper-store.png"));
    // Nothing is left to put back.
    EXPECT_EQ(restoreInAnotherProcess(), "nothing\n");
}

// GNOME's background setting: its picture and the picture-options word.
std::pair<std::string, std::string> gnomeBackground() {
    GSettings* settings = g_settings_new("org.gnome.desktop.background");
    gchar* uri = g_settings_get_string(settings, "picture-uri");
    gchar* options = g_settings_get_string(settings, "picture-options");
    std::pair<std::string, std::string> result{uri, options};
    g_free(uri);
    g_free(options);
    g_object_unref(settings);
    return result;
}

void setGnomeBackground(const std::string& uri, const std::string& options) {
    GSettings* settings = g_settings_new("org.gnome.desktop.background");
    g_settings_set_string(settings, "picture-uri", uri.c_str());
    g_settings_set_string(settings, "picture-options", options.c_str());
    g_object_unref(settings);
}

TEST_F(TidyDesktopTest, TheTidyItselfUndoesToTheDesktopThatHadNoPicture) {
    ASSERT_EQ(DesktopPicture::current(desktop.display()), std::nullopt);
    // The picture a GNOME desktop would draw.
    setGnomeBackground("file:///usr/share/backgrounds/person.png", "scaled");
    const App chosen = launch();
    const App other = launch();
    const std::uint32_t display = system.displays().front().id;

    const auto tidy = run<std::shared_ptr<DesktopTidy>>([&] { return DesktopTidy::begin(display); });
    EXPECT_EQ(run<std::vector<std::string>>([&] { return tidy->hideOtherApps({chosen.pid()}); }),
              std::vector<std::string>{nameOf(other)});
    EXPECT_TRUE(waitUntil([&] { return hidden(other); }));
    tidy->noteHidden({other.pid(), nameOf(other), "", false});
    EXPECT_EQ(stored().hiddenApps.size(), 1u);

    // An app that becomes part of the take is shown again and leaves the record.
    EXPECT_EQ(run<std::vector<std::string>>([&] { return tidy->hideOtherApps({chosen.pid(), other.pid()}); }),
              std::vector<std::string>{});
    EXPECT_TRUE(waitUntil([&] { return !hidden(other); }));
    EXPECT_TRUE(stored().hiddenApps.empty());
    run<std::vector<std::string>>([&] { return tidy->hideOtherApps({chosen.pid()}); });
    EXPECT_TRUE(waitUntil([&] { return hidden(other); }));

    run<void>([&] { return tidy->setBackground(ScreenBackground("#102030")); });
    const auto [x, y] = freeSpot();
    EXPECT_EQ(rootPixel(desktop.display(), x, y), 0x102030u);
    EXPECT_TRUE(fs::exists(takeFolder / "colour-102030-1920x1080.png"));
    EXPECT_FALSE(fs::exists(takeFolder / "wallpaper-store.png"));
    EXPECT_EQ(gnomeBackground(), std::make_pair("file://" + (takeFolder / "colour-102030-1920x1080.png").string(),
                                                std::string("zoom")));
    EXPECT_EQ(stored().wallpaper->url, "file:///usr/share/backgrounds/person.png");
    EXPECT_EQ(stored().wallpaper->options, (std::map<std::string, double>{{"scaling", 3}}));

    const auto undone = run<DesktopTidy::Undone>([&] { return tidy->undo(); });
    EXPECT_EQ(undone.restored,
              (std::vector<std::string>{"apps shown again (" + nameOf(other) + ")", "desktop picture"}));
    EXPECT_TRUE(undone.problems.empty());
    EXPECT_TRUE(waitUntil([&] { return !hidden(other); }));
    EXPECT_EQ(DesktopPicture::current(desktop.display()), std::nullopt);
    EXPECT_EQ(rootPixel(desktop.display(), x, y), 0x000000u);
    EXPECT_FALSE(fs::exists(takeFolder / "colour-102030-1920x1080.png"));
    EXPECT_FALSE(fs::exists(recordPath));
    EXPECT_EQ(gnomeBackground(), std::make_pair(std::string("file:///usr/share/backgrounds/person.png"),
                                                std::string("scaled")));
}

TEST_F(TidyXorgTest, AModeSwitchAndTheWindowFramesComeBackLiveAndAfterAKill) {
    const App chosen = launch();
    const auto savedFrame = windowOf(chosen.window)->frame;
    const auto modes = DisplayModes::all(display());
    const auto small = std::find_if(modes.begin(), modes.end(), [](const DisplayModeInfo& m) {
        return m.width == 1280 && m.height == 720;
    });
    ASSERT_NE(small, modes.end());
    ASSERT_EQ(DisplayModes::current(display())->width, 1920);

    // The tidy's own undo.
    auto probe = tidyProcess(chosen, "#000000", "1280x720");
    EXPECT_EQ(lineAfter(*probe, "tidied "), "");
    EXPECT_EQ(DisplayModes::current(display())->width, 1280);
    EXPECT_EQ(system.displays().front().frame, (ScreenRect{0, 0, 1280, 720}));
    const auto record = stored();
    ASSERT_TRUE(record.displayMode);
    EXPECT_EQ(record.displayMode->width, 1920);
    ASSERT_EQ(record.windowFrames.size(), 1u);
    EXPECT_EQ(record.windowFrames[0].windowID, chosen.window);
    // The switch disturbed the window.
    const ScreenRect moved{40, 30, savedFrame.width, savedFrame.height};
    system.moveResize(chosen.window, moved);
    ASSERT_TRUE(waitUntil([&] { return windowOf(chosen.window)->frame == moved; }))
        << windowOf(chosen.window)->frame.x << "," << windowOf(chosen.window)->frame.y << " from " << savedFrame.x
        << "," << savedFrame.y;
    probe->write("undo\n");
    EXPECT_EQ(lineAfter(*probe, "restored "), "display mode 1920 × 1080|1 window frame|desktop picture");
    EXPECT_EQ(lineAfter(*probe, "problems "), "");
    EXPECT_EQ(DisplayModes::current(display())->width, 1920);
    EXPECT_EQ(windowOf(chosen.window)->frame, savedFrame);
    probe->finish();

    // A mode switch outlives its process: a later process puts the mode back.
    probe = tidyProcess(chosen, "#000000", "1280x720");
    lineAfter(*probe, "tidied ");
    ::kill(probe->pid(), SIGKILL);
    probe->finish();
    EXPECT_EQ(DisplayModes::current(display())->width, 1280);
    EXPECT_EQ(restoreInAnotherProcess(),
              "message Put back after an earlier desktop take: display mode 1920 × 1080, 1 window frame, desktop "
              "picture.\n");
    EXPECT_EQ(DisplayModes::current(display())->width, 1920);
    EXPECT_EQ(system.displays().front().frame, (ScreenRect{0, 0, 1920, 1080}));
}

TEST_F(TidyXorgTest, TheCurrentModeChangesNothingAndAModeNoLongerOfferedIsRefused) {
    const auto tidy = run<std::shared_ptr<DesktopTidy>>([&] { return DesktopTidy::begin(display()); });
    const auto current = *DisplayModes::current(display());
    run<void>([&] { return tidy->switchDisplayMode(current); });
    EXPECT_FALSE(stored().displayMode);

    auto gone = current;
    gone.modeID = 0x7FFFFFF0;
    gone.width = 1024;
    gone.height = 768;
    try {
        run<void>([&] { return tidy->switchDisplayMode(gone); });
        ADD_FAILURE() << "no refusal";
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.message(), "The display no longer offers 1024 × 768.");
    }
    EXPECT_FALSE(stored().displayMode);
    EXPECT_EQ(run<DesktopTidy::Undone>([&] { return tidy->undo(); }), DesktopTidy::Undone{});

    // The listed display with its modes; pixels and points are one.
    const auto choices = DisplayModes::displays();
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].width, 1920);
    EXPECT_EQ(choices[0].pixelsPerPoint, 1);
    EXPECT_TRUE(choices[0].main);
}

TEST_F(TidyDesktopTest, OnAMachineADemoCopySharesNoAppIsHidden) {
    const App chosen = launch();
    const App other = launch();
    // A running demo copy of the product that serves agents from its demo folder.
    ChildProcess demoCopy({"/bin/sh", "-c", "sleep 30; true", "sh", "--demo"});
    ASSERT_TRUE(waitUntil([&] { return PlatformKit::readFile("/proc/" + std::to_string(demoCopy.pid()) + "/cmdline")
                                           .find("--demo") != std::string::npos; }));
    DemoCopyNote{demoCopy.pid(), (data / "demo").string(), {"claude"}}.write(DemoCopyNote::defaultURL());
    ASSERT_TRUE(DesktopTidy::macIsShared());

    const std::uint32_t display = system.displays().front().id;
    const auto tidy = run<std::shared_ptr<DesktopTidy>>([&] { return DesktopTidy::begin(display); });
    EXPECT_EQ(run<std::vector<std::string>>([&] { return tidy->hideOtherApps({chosen.pid()}); }),
              std::vector<std::string>{});
    EXPECT_EQ(tidy->chosen(), std::set<std::int32_t>{chosen.pid()});
    EXPECT_FALSE(hidden(other));
    EXPECT_TRUE(stored().hiddenApps.empty());
    EXPECT_EQ(run<DesktopTidy::Undone>([&] { return tidy->undo(); }), DesktopTidy::Undone{});
}
