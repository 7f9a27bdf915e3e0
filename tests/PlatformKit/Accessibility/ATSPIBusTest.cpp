// The accessibility bus against a real browser on a private desktop with its own session
// and accessibility buses.
#include "PlatformKit/Accessibility/AccessibilityBus.h"
#include "PlatformKit/X11/X11WindowSystem.h"
#include "tests/PlatformKit/X11/TestDesktop.h"

#include <atspi/atspi-constants.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace PlatformKit;
using namespace WendlorinTests;

namespace {

// A session bus with the accessibility bus on it, switched on for every toolkit.
class AccessibilityDesktop {
public:
    AccessibilityDesktop() {
        sessionBus_ = std::make_unique<ChildProcess>(std::vector<std::string>{
            "/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"});
        const std::string address = sessionBus_->readLine();
        if (address.empty())
            throw std::runtime_error("dbus-daemon did not start");
        address_.emplace("DBUS_SESSION_BUS_ADDRESS", address);
        noBridge_.emplace("NO_AT_BRIDGE", std::nullopt);
        enabled_.emplace("ACCESSIBILITY_ENABLED", "1");
        launcher_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"});
        if (!waitUntil([] {
                return ChildProcess::run({"/usr/bin/gdbus", "call", "--session", "--dest", "org.a11y.Bus",
                                          "--object-path", "/org/a11y/bus", "--method", "org.a11y.Bus.GetAddress"})
                           .status == 0;
            }))
            throw std::runtime_error("the accessibility bus did not start");
        ChildProcess::run({"/usr/bin/gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                           "/org/a11y/bus", "--method", "org.freedesktop.DBus.Properties.Set", "org.a11y.Status",
                           "IsEnabled", "<true>"});
    }
    // The launcher's own bus daemon outlives a killed launcher: it is stopped first.
    ~AccessibilityDesktop() {
        const auto pid = std::to_string(launcher_->pid());
        std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
        for (pid_t child; children >> child;) {
            ::kill(child, SIGTERM);
            ::waitpid(child, nullptr, 0);
        }
        launcher_.reset();
        sessionBus_.reset();
    }

private:
    std::unique_ptr<ChildProcess> sessionBus_;
    std::optional<ScopedEnvironment> address_, noBridge_, enabled_;
    std::unique_ptr<ChildProcess> launcher_;
};

const AccessibleItem* findRole(const std::vector<AccessibleItem>& items, std::uint32_t role) {
    for (const auto& item : items)
        if (item.role == role)
            return &item;
    return nullptr;
}

TEST(ATSPIBusTest, ReadsABrowserPageTreeFramesAndTheElementAtAPoint) {
    TestDesktop desktop;
    AccessibilityDesktop accessibility;
    TemporaryFolder profile;
    ChildProcess browser({"/usr/lib/chromium/chromium", "--no-sandbox", "--no-first-run", "--no-default-browser-check",
                          "--password-store=basic", "--disable-gpu", "--force-renderer-accessibility",
                          "--user-data-dir=" + profile.path().string(), "--window-size=800,600",
                          "data:text/html,<title>Sign in</title><input type=password aria-label=Secret "
                          "style='width:300px;height:40px'><input aria-label=Name>"});
    ATSPIBus bus;
    std::optional<AccessibleReference> app;
    ASSERT_TRUE(waitUntil([&] { return (app = bus.application(browser.pid())).has_value(); },
                          std::chrono::seconds(30)));
    std::vector<AccessibleItem> items;
    ASSERT_TRUE(waitUntil(
        [&] {
            items = bus.items(*app, 20000);
            return findRole(items, ATSPI_ROLE_PASSWORD_TEXT) != nullptr;
        },
        std::chrono::seconds(30)))
        << [&] {
               std::string roles = std::to_string(items.size()) + " items:";
               for (const auto& item : items)
                   roles += " " + std::to_string(item.role) + "/" + std::to_string(item.childCount) + "'" + item.name + "'";
               return roles;
           }();

    const auto* password = findRole(items, ATSPI_ROLE_PASSWORD_TEXT);
    EXPECT_EQ(accessibilityWords({password->role, password->states, std::nullopt}),
              (AccessibilityWords{"AXTextField", "AXSecureTextField"}));
    const auto* frame = findRole(items, ATSPI_ROLE_FRAME);
    ASSERT_NE(frame, nullptr);

    // The password field's frame lies in the browser window, and the point at its centre
    // finds it again.
    const auto field = bus.extents(password->reference);
    ASSERT_TRUE(field);
    EXPECT_GT(field->width, 100);
    const auto window = bus.extents(frame->reference);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->contains(field->midX(), field->midY()));
    const auto hit = bus.elementAtPoint(frame->reference, field->midX(), field->midY());
    ASSERT_TRUE(hit);
    EXPECT_EQ(*hit, password->reference);

    // The messaging limit holds for an application that is gone.
    ::kill(browser.pid(), SIGKILL);
    browser.finish();
    EXPECT_TRUE(waitUntil([&] { return bus.items(*app, 10).empty(); }));
    EXPECT_FALSE(bus.extents(password->reference));
}

TEST(ATSPIBusTest, NoSessionBusIsAClearError) {
    ScopedEnvironment noBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    EXPECT_THROW(ATSPIBus bus, AccessibilityError);
}

} // namespace
