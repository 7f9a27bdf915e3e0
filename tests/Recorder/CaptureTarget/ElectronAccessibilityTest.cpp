#include "Recorder/RecordingKit/ElectronAccessibility.h"
#include "tests/Support/ChildProcess.h"
#include "tests/Support/TemporaryFolder.h"

#include <atspi/atspi-constants.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

using namespace PlatformKit;
using namespace RecordingKit;

namespace {

// An app's tree that shows web content once accessibility has been switched on.
class SwitchedBus final : public AccessibilityBus {
public:
    int switched = 0;
    bool webContent = true;

    std::optional<AccessibleReference> application(std::int32_t) override { return AccessibleReference{":1.1", "/root"}; }
    std::vector<AccessibleItem> items(const AccessibleReference& app, std::size_t) override {
        AccessibleItem frame;
        frame.reference = {app.bus, "/1"};
        frame.role = ATSPI_ROLE_FRAME;
        AccessibleItem page;
        page.reference = {app.bus, "/2"};
        page.role = ATSPI_ROLE_DOCUMENT_WEB;
        if (switched > 0 && webContent)
            return {frame, page};
        return {frame};
    }
    std::optional<ScreenRect> extents(const AccessibleReference&) override { return std::nullopt; }
    std::optional<AccessibleReference> elementAtPoint(const AccessibleReference&, double, double) override {
        return std::nullopt;
    }
    bool switchOnAccessibility() override {
        ++switched;
        return true;
    }
};

// A running program laid out as an Electron app: its executable with resources/app.asar beside it.
class ElectronLikeApp {
public:
    ElectronLikeApp() {
        std::filesystem::copy_file("/bin/sleep", folder_ / "electron-app");
        std::filesystem::create_directories(folder_ / "resources");
        std::ofstream(folder_ / "resources" / "app.asar") << "asar";
        process_ = std::make_unique<WendlorinTests::ChildProcess>(
            std::vector<std::string>{(folder_ / "electron-app").string(), "30"});
        // The child runs the test's own program until its exec is done.
        const auto link = "/proc/" + std::to_string(process_->pid()) + "/exe";
        for (int i = 0; i < 500; ++i) {
            std::error_code error;
            if (std::filesystem::read_symlink(link, error) == folder_ / "electron-app")
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    pid_t pid() const { return process_->pid(); }
    void stop() {
        ::kill(process_->pid(), SIGKILL);
        process_->finish();
    }

private:
    WendlorinTests::TemporaryFolder folder_;
    std::unique_ptr<WendlorinTests::ChildProcess> process_;
};

TEST(ElectronAccessibilityTest, AsksOncePerProcessInstanceAndOnlyElectronApps) {
    ElectronLikeApp electron;
    WendlorinTests::ChildProcess plain({"/bin/sleep", "30"});
    EXPECT_TRUE(ElectronAccessibility::isElectron(electron.pid()));
    EXPECT_FALSE(ElectronAccessibility::isElectron(plain.pid()));
    EXPECT_FALSE(ElectronAccessibility::isElectron(0));

    SwitchedBus bus;
    ElectronAccessibility accessibility(bus);
    accessibility.enable(plain.pid());
    EXPECT_EQ(bus.switched, 0);
    accessibility.enable(electron.pid());
    EXPECT_EQ(bus.switched, 1);
    accessibility.enable(electron.pid());
    EXPECT_EQ(bus.switched, 1);

    // A process that cannot be read is asked once; later calls for its id do nothing.
    electron.stop();
    accessibility.enable(electron.pid());
    accessibility.enable(electron.pid());
    EXPECT_EQ(bus.switched, 1);
}

TEST(ElectronAccessibilityTest, WaitsNoLongerThanItsLimitForWebContent) {
    ElectronLikeApp electron;
    SwitchedBus bus;
    bus.webContent = false;
    ElectronAccessibility accessibility(bus);
    accessibility.enable(electron.pid(), std::chrono::milliseconds(300));
    EXPECT_EQ(bus.switched, 1);
}

TEST(ElectronAccessibilityTest, CoveredShareCountsTheGridCellsUnderOtherWindows) {
    const ScreenRect window{0, 0, 120, 120};
    EXPECT_EQ(ElectronAccessibility::coveredShare(window, {}), 0);
    EXPECT_EQ(ElectronAccessibility::coveredShare({0, 0, 0, 120}, {window}), 0);
    EXPECT_EQ(ElectronAccessibility::coveredShare(window, {window}), 1);
    // Columns of 10 points: a cover up to x = 105 holds the centres of 10 full columns and
    // stops before the 11th (centre 105, excluded by the far edge).
    EXPECT_EQ(ElectronAccessibility::coveredShare(window, {{0, 0, 105, 120}}), 120 / 144.0);
    // 129 of 144 cells stay below 0.9, 130 reach it.
    const std::vector<ScreenRect> cells129{{0, 0, 120, 100}, {0, 100, 90, 10}};
    const std::vector<ScreenRect> cells130{{0, 0, 120, 100}, {0, 100, 100, 10}};
    EXPECT_LT(ElectronAccessibility::coveredShare(window, cells129), 0.9);
    EXPECT_EQ(ElectronAccessibility::coveredShare(window, cells129), 129 / 144.0);
    EXPECT_GE(ElectronAccessibility::coveredShare(window, cells130), 0.9);
}

TEST(ElectronAccessibilityTest, ACoveredElectronWindowGetsTheStalePictureNote) {
    ElectronLikeApp electron;
    WendlorinTests::ChildProcess plain({"/bin/sleep", "30"});
    const auto window = [](std::uint32_t number, std::int32_t pid, ScreenRect frame) {
        SystemWindow w;
        w.number = number;
        w.processID = pid;
        w.frame = frame;
        w.viewable = true;
        return w;
    };
    const std::vector<SystemDisplay> displays{{1, "screen", true, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 1920, 1080}};
    const ScreenRect frame{100, 100, 120, 120};
    // 129 of the 144 cells covered: no note; 130: the note.
    const std::vector<SystemWindow> almost{window(2, 99, {100, 100, 120, 100}), window(3, 99, {100, 200, 90, 10}),
                                           window(1, electron.pid(), frame)};
    const std::vector<SystemWindow> enough{window(2, 99, {100, 100, 120, 100}), window(3, 99, {100, 200, 100, 10}),
                                           window(1, electron.pid(), frame)};
    EXPECT_FALSE(ElectronAccessibility::stalePictureNote(electron.pid(), 1, almost, displays));
    const auto note = ElectronAccessibility::stalePictureNote(electron.pid(), 1, enough, displays);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->rfind("Other windows cover this window, and an Electron app stops drawing a covered window", 0), 0u);

    // The app's own windows, raised windows, windows behind it and unlisted windows never count.
    auto own = enough;
    own[0].processID = electron.pid();
    EXPECT_FALSE(ElectronAccessibility::stalePictureNote(electron.pid(), 1, own, displays));
    auto raised = enough;
    raised[0].states = {"_NET_WM_STATE_ABOVE"};
    EXPECT_FALSE(ElectronAccessibility::stalePictureNote(electron.pid(), 1, raised, displays));
    const std::vector<SystemWindow> behind{enough[2], enough[0], enough[1]};
    EXPECT_FALSE(ElectronAccessibility::stalePictureNote(electron.pid(), 1, behind, displays));
    EXPECT_FALSE(ElectronAccessibility::stalePictureNote(electron.pid(), 7, enough, displays));
    // Not an Electron app: no note whatever covers it.
    auto plainWindows = enough;
    plainWindows[2].processID = plain.pid();
    EXPECT_FALSE(ElectronAccessibility::stalePictureNote(plain.pid(), 1, plainWindows, displays));
}

} // namespace
