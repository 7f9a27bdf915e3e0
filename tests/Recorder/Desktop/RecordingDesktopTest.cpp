// The recording desktop script and its test holder, on real Xvfb, openbox, D-Bus, AT-SPI,
// PulseAudio and Chromium.
#include "tests/Support/ChildProcess.h"
#include "tests/Support/RecordingDesktop.h"
#include "tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

using namespace WendlorinTests;
using ::testing::HasSubstr;

namespace {

const std::string binaries = std::string(WENDLORIN_BINARY_DIR) + "/bin/";

// Waits up to 10 s for the condition.
template <typename Condition>
bool eventually(Condition condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool anyRuns(const std::vector<pid_t>& pids) {
    for (pid_t pid : pids)
        if (processRuns(pid))
            return true;
    return false;
}

// What the X server of a display offers that the recorder needs, and whether a window
// manager has announced itself.
struct XServerReport {
    std::vector<std::string> missingExtensions;
    bool windowManager = false;
};

XServerReport inspectXServer(const std::string& display) {
    XServerReport report;
    xcb_connection_t* x = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(x)) {
        xcb_disconnect(x);
        report.missingExtensions.push_back("(no connection to " + display + ")");
        return report;
    }
    for (const char* name : {"Composite", "XTEST", "XFIXES", "MIT-SHM"}) {
        auto* reply = xcb_query_extension_reply(x, xcb_query_extension(x, std::strlen(name), name), nullptr);
        if (!reply || !reply->present)
            report.missingExtensions.push_back(name);
        free(reply);
    }
    const char* check = "_NET_SUPPORTING_WM_CHECK";
    auto* atom = xcb_intern_atom_reply(x, xcb_intern_atom(x, 1, std::strlen(check), check), nullptr);
    if (atom && atom->atom != XCB_ATOM_NONE) {
        const auto root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
        auto* property = xcb_get_property_reply(
            x, xcb_get_property(x, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
        report.windowManager = property && xcb_get_property_value_length(property) == 4;
        free(property);
    }
    free(atom);
    xcb_disconnect(x);
    return report;
}

// Everything a recorder test relies on, checked on one desktop.
void expectWorkingDesktop(const RecordingDesktop& desktop) {
    SCOPED_TRACE(desktop.display());
    const XServerReport x = inspectXServer(desktop.display());
    EXPECT_THAT(x.missingExtensions, ::testing::IsEmpty());
    EXPECT_TRUE(x.windowManager);

    const ProcessResult enabled = desktop.run({"gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                                               "/org/a11y/bus", "--method", "org.freedesktop.DBus.Properties.Get",
                                               "org.a11y.Status", "IsEnabled"});
    EXPECT_EQ(enabled.status, 0) << enabled.err;
    EXPECT_THAT(enabled.out, HasSubstr("true"));

    auto app = desktop.launch({binaries + "gtk-test-app"});
    const std::string ready = app->readLine();
    ASSERT_EQ(ready, "ready " + std::to_string(app->pid()));
    const ProcessResult found = desktop.run(
        {binaries + "desktop-accessibility-probe", std::to_string(app->pid()), "push button", "Submit"});
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.out, "found push button Submit\n");

    const ProcessResult sound = desktop.run({"pactl", "info"});
    EXPECT_EQ(sound.status, 0) << sound.err;
    EXPECT_THAT(sound.out, HasSubstr("Default Sink: desktop"));

    ASSERT_GT(desktop.devtoolsPort(), 0);
    const ProcessResult version = desktop.run(
        {"curl", "-sf", "--max-time", "5", "http://127.0.0.1:" + std::to_string(desktop.devtoolsPort()) + "/json/version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_THAT(version.out, HasSubstr("webSocketDebuggerUrl"));
}

// A desktop folder that tests start and stop through the script themselves; whatever is
// left of it is stopped and removed when the test ends, even after a failed assertion.
struct ScriptDesktopFolder {
    std::filesystem::path path = RecordingDesktop::newFolder();
    ~ScriptDesktopFolder() {
        if (std::filesystem::exists(path / "pids"))
            ChildProcess::run({RecordingDesktop::script(), "stop", path.string()});
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

} // namespace

TEST(RecordingDesktop, TwoDesktopsStartedAtOnceAreSeparateAndCompleteAndStopEverything) {
    auto start = [](bool headless) {
        RecordingDesktopOptions options;
        options.sound = true;
        options.chromium = "about:blank";
        options.headlessChromium = headless;
        options.exportEnvironment = false;
        return std::make_unique<RecordingDesktop>(options);
    };
    auto first = std::async(std::launch::async, start, false);
    auto second = std::async(std::launch::async, start, true);
    auto windowed = first.get();
    auto headless = second.get();

    EXPECT_NE(windowed->display(), headless->display());
    EXPECT_NE(windowed->devtoolsPort(), headless->devtoolsPort());
    for (const RecordingDesktop* desktop : {windowed.get(), headless.get()}) {
        EXPECT_EQ(std::filesystem::status(desktop->folder()).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all);
        const auto env = desktop->environment();
        EXPECT_EQ(desktop->variable("ACCESSIBILITY_ENABLED"), "1");
        EXPECT_EQ(desktop->variable("GTK_A11Y"), "atspi");
        EXPECT_EQ(desktop->variable("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), "1");
        EXPECT_EQ(desktop->variable("XDG_RUNTIME_DIR"), (desktop->folder() / "xdg").string());
        EXPECT_EQ(desktop->variable("PULSE_SERVER"), "unix:" + (desktop->folder() / "pulse.sock").string());
        for (const char* log : {"xvfb", "dbus", "openbox", "accessibility", "pulseaudio", "chromium"})
            EXPECT_TRUE(std::filesystem::is_regular_file(desktop->folder() / "logs" / log)) << log;
        expectWorkingDesktop(*desktop);
    }

    // A headless browser opens no window on the desktop; the windowed one does.
    const ProcessResult windows = windowed->run({"xprop", "-root", "_NET_CLIENT_LIST"});
    EXPECT_THAT(windows.out, HasSubstr("window id # 0x"));
    const ProcessResult none = headless->run({"xprop", "-root", "_NET_CLIENT_LIST"});
    EXPECT_THAT(none.out, ::testing::Not(HasSubstr("0x")));

    const std::vector<pid_t> pids = windowed->pids();
    ASSERT_EQ(pids.size(), 6u);
    ASSERT_FALSE(headless->pids().empty());
    std::vector<pid_t> all = pids;
    for (pid_t pid : headless->pids())
        all.push_back(pid);
    const auto firstFolder = windowed->folder(), secondFolder = headless->folder();
    windowed->stop();
    headless->stop();
    EXPECT_FALSE(anyRuns(all));
    EXPECT_FALSE(std::filesystem::exists(firstFolder));
    EXPECT_FALSE(std::filesystem::exists(secondFolder));
}

TEST(RecordingDesktop, HolderPointsThisProcessAndItsChildrenAtTheDesktop) {
    ::setenv("NO_AT_BRIDGE", "1", 1);
    const std::string before = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    {
        RecordingDesktop desktop;
        EXPECT_EQ(std::getenv("DISPLAY"), desktop.display());
        EXPECT_EQ(std::getenv("NO_AT_BRIDGE"), nullptr);
        EXPECT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), desktop.variable("DBUS_SESSION_BUS_ADDRESS"));
        EXPECT_EQ(std::getenv("PULSE_SERVER"), nullptr); // started without sound
        EXPECT_EQ(desktop.devtoolsPort(), 0);

        // A plain child inherits it: the test app's button is found through AT-SPI.
        ChildProcess app({binaries + "gtk-test-app"});
        ASSERT_EQ(app.readLine(), "ready " + std::to_string(app.pid()));
        const ProcessResult found = ChildProcess::run(
            {binaries + "desktop-accessibility-probe", std::to_string(app.pid()), "push button", "Submit"});
        EXPECT_EQ(found.status, 0) << found.err;
        const ProcessResult entry = ChildProcess::run(
            {binaries + "desktop-accessibility-probe", std::to_string(app.pid()), "text", "Name field"});
        EXPECT_EQ(entry.status, 0) << entry.err;
        app.write("quit\n");
        EXPECT_EQ(app.finish().status, 0);
    }
    EXPECT_STREQ(std::getenv("NO_AT_BRIDGE"), "1");
    EXPECT_EQ(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "", before);
    ::unsetenv("NO_AT_BRIDGE");
}

TEST(RecordingDesktop, EndingTheOwnerStopsTheDesktop) {
    ChildProcess owner({"/usr/bin/sleep", "600"});
    const ScriptDesktopFolder desktop;
    const auto& folder = desktop.path;
    const ProcessResult started = ChildProcess::run(
        {RecordingDesktop::script(), "start", folder.string(), "--owner", std::to_string(owner.pid())});
    ASSERT_EQ(started.status, 0) << started.err;
    const std::vector<pid_t> pids = RecordingDesktop::recordedPids(folder);
    ASSERT_EQ(pids.size(), 4u);
    EXPECT_TRUE(processRuns(pids.front()));

    ::kill(owner.pid(), SIGKILL);
    owner.finish();
    EXPECT_TRUE(eventually([&] { return !anyRuns(pids) && !std::filesystem::exists(folder); }));
}

TEST(RecordingDesktop, StartWhoseXServerCannotRunFailsNamingTheStepAndLeavesNothingRunning) {
    // Every program of the system except Xvfb.
    TemporaryFolder tools;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/bin"))
        if (entry.path().filename() != "Xvfb")
            std::filesystem::create_symlink(entry.path(), tools.path() / entry.path().filename());

    const ScriptDesktopFolder desktop;
    const auto& folder = desktop.path;
    const ProcessResult started = ChildProcess::run(
        {RecordingDesktop::script(), "start", folder.string(), "--sound"}, "", {{"PATH", tools.path().string()}});
    EXPECT_NE(started.status, 0);
    EXPECT_THAT(started.err, HasSubstr("Starting the X server (Xvfb) failed"));
    EXPECT_THAT(started.err, HasSubstr((folder / "logs" / "xvfb").string()));
    EXPECT_FALSE(anyRuns(RecordingDesktop::recordedPids(folder)));

    const ProcessResult stopped = ChildProcess::run({RecordingDesktop::script(), "stop", folder.string()});
    EXPECT_EQ(stopped.status, 0) << stopped.err;
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(RecordingDesktop, RefusesFoldersAndArgumentsItCannotUseSafely) {
    TemporaryFolder scratch;
    std::filesystem::create_directory(scratch / "full");
    std::ofstream(scratch / "full" / "keep") << "mine";
    std::filesystem::create_directory(scratch / "plain");
    std::ofstream(scratch / "plain" / "keep") << "mine";
    std::filesystem::create_directory(scratch / "fresh");
    const std::string script = RecordingDesktop::script();
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{script, "start", (scratch / "full").string()}, "is not empty"},
        {{script, "start", (scratch / "fresh").string(), "--chromium", "--remote-allow-origins=*"}, "must not begin with '-'"},
        {{script, "start", (scratch / "fresh").string(), "--owner", "12ab"}, "is not a process id"},
        {{script, "start", (scratch / "fresh").string(), "--owner", "999999999"}, "does not run"},
        {{script, "start", (scratch / "fresh").string(), "--chromium", "a", "--headless-chromium", "b"}, "give one of"},
        {{script, "start", (scratch / "we ird").string()}, "may hold only"},
        {{script, "stop", (scratch / "plain").string()}, "is not a recording desktop"},
        {{script, "stop", (scratch / "gone").string()}, "there is no recording desktop"},
        {{script, "start"}, "usage"},
    };
    for (const auto& c : cases) {
        const ProcessResult result = ChildProcess::run(c.arguments);
        EXPECT_NE(result.status, 0) << c.message;
        EXPECT_THAT(result.err, HasSubstr(c.message));
    }
    EXPECT_TRUE(std::filesystem::exists(scratch / "plain" / "keep"));
    EXPECT_TRUE(std::filesystem::exists(scratch / "full" / "keep"));
    EXPECT_TRUE(std::filesystem::is_empty(scratch / "fresh"));
}

TEST(RecordingDesktop, StopKillsWhatDoesNotEndOnTermAndTouchesNoOtherProcess) {
    RecordingDesktopOptions options;
    options.exportEnvironment = false;
    RecordingDesktop desktop(options);
    std::ifstream env(desktop.folder() / "env");
    const std::string variables((std::istreambuf_iterator<char>(env)), std::istreambuf_iterator<char>());
    EXPECT_THAT(variables, ::testing::Not(HasSubstr("NO_AT_BRIDGE")));
    EXPECT_THAT(variables, ::testing::Not(HasSubstr("PULSE_SERVER"))); // started without sound

    // A stopped window manager cannot act on TERM; a process outside the desktop is left
    // alone.
    const std::vector<pid_t> pids = desktop.pids();
    ASSERT_EQ(pids.size(), 4u);
    ChildProcess sleeper({"/usr/bin/sleep", "600"});
    ::kill(pids[2], SIGSTOP);
    const ProcessResult stopped = ChildProcess::run({RecordingDesktop::script(), "stop", desktop.folder().string()});
    EXPECT_EQ(stopped.status, 0) << stopped.err;
    EXPECT_THAT(stopped.err, HasSubstr("openbox (" + std::to_string(pids[2]) + ") did not end within 3 s of TERM; killing it"));
    EXPECT_FALSE(anyRuns(pids));
    EXPECT_TRUE(processRuns(sleeper.pid()));
    EXPECT_FALSE(std::filesystem::exists(desktop.folder()));
}
