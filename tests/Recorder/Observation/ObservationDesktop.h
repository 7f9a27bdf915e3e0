#pragma once
// A recording desktop with the GTK test app for the observation tests: the app started
// and its windows awaited, a capture target resolved for one of them, and its output read.
#include "PlatformKit/Accessibility/AccessibilityBus.h"
#include "PlatformKit/X11/X11WindowSystem.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/AccessibleTree.h"
#include "Recorder/RecordingKit/CapturePreparation.h"
#include "Recorder/RecordingKit/CaptureTarget.h"
#include "tests/PlatformKit/X11/TestClient.h"
#include "tests/Support/RecordingDesktop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace WendlorinTests {

// The message of a RecordingError thrown by the call, or "" when it returns.
template <class Call>
std::string refusalOf(Call call) {
    try {
        call();
    } catch (const RecordingCore::RecordingError& error) {
        return error.message();
    }
    return "";
}

class ObservationDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        bus = std::make_unique<PlatformKit::ATSPIBus>();
        access = {&system, bus.get()};
    }

    static std::string binaries() { return std::string(WENDLORIN_BINARY_DIR) + "/bin/"; }

    // Starts the test app; its main window once listed and accessible.
    std::uint32_t launch() {
        app = desktop.launch({binaries() + "gtk-test-app"});
        lineAfter("ready ");
        command("window");
        return awaitWindow(std::uint32_t(std::stoul(lineAfter("window "))));
    }

    // Opens a window of the app with a command and waits for it.
    std::uint32_t open(const std::string& line, const std::string& announcement) {
        command(line);
        return awaitWindow(std::uint32_t(std::stoul(lineAfter(announcement + " "))));
    }

    std::uint32_t awaitWindow(std::uint32_t window) {
        EXPECT_TRUE(waitUntil([&] {
            const auto t = RecordingKit::AccessibleTree::read(*bus, system.windows(), app->pid());
            for (const auto& w : system.windows())
                if (w.number == window && w.viewable)
                    return t && t->windowElement(window).has_value();
            return false;
        })) << "window " << window;
        return window;
    }

    std::unique_ptr<RecordingKit::CaptureTarget> target(std::uint32_t window) {
        auto options = RecordingKit::CapturePreparation::options(app->pid(), window, {});
        options.inputMode = RecordingCore::TutorialInputMode::virtualInput;
        return RecordingKit::CaptureTarget::resolve(access, options, false);
    }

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

    RecordingDesktop desktop;
    PlatformKit::X11WindowSystem system;
    std::unique_ptr<PlatformKit::ATSPIBus> bus;
    RecordingKit::CaptureDesktop access;
    std::unique_ptr<ChildProcess> app;
};

} // namespace WendlorinTests
