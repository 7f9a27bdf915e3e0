// The accessibility bus against a real browser on a private desktop with its own session
// and accessibility buses.
#include "PlatformKit/Accessibility/AccessibilityBus.h"
#include "PlatformKit/X11/X11WindowSystem.h"
#include "tests/PlatformKit/X11/TestClient.h"
#include "tests/Support/RecordingDesktop.h"
#include "tests/Support/TemporaryFolder.h"

#include <atspi/atspi-constants.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace PlatformKit;
using namespace WendlorinTests;

namespace {

const AccessibleItem* findRole(const std::vector<AccessibleItem>& items, std::uint32_t role) {
    for (const auto& item : items)
        if (item.role == role)
            return &item;
    return nullptr;
}

TEST(ATSPIBusTest, ReadsABrowserPageTreeFramesAndTheElementAtAPoint) {
    RecordingDesktop desktop;
    TemporaryFolder profile;
    auto browser = desktop.launch({"/usr/lib/chromium/chromium", "--no-sandbox", "--no-first-run", "--no-default-browser-check",
                          "--password-store=basic", "--disable-gpu", "--force-renderer-accessibility",
                          "--user-data-dir=" + profile.path().string(), "--window-size=800,600",
                          "data:text/html,<title>Sign in</title><input type=password aria-label=Secret "
                          "style='width:300px;height:40px'><input aria-label=Name>"});
    const pid_t browserPID = browser->pid();
    ATSPIBus bus;
    std::optional<AccessibleReference> app;
    ASSERT_TRUE(waitUntil([&] { return (app = bus.application(browserPID)).has_value(); },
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
    // The page lays itself out after its tree appears: wait for the field's frame to settle
    // inside the window.
    std::optional<ScreenRect> field, window;
    ASSERT_TRUE(waitUntil([&] {
        field = bus.extents(password->reference);
        window = bus.extents(frame->reference);
        return field && window && field->width > 100 && window->contains(field->midX(), field->midY());
    }));
    std::optional<AccessibleReference> hit;
    EXPECT_TRUE(waitUntil([&] {
        hit = bus.elementAtPoint(frame->reference, field->midX(), field->midY());
        return hit == password->reference;
    })) << (hit ? hit->path : "nothing") << " at " << field->midX() << "," << field->midY();

    // The messaging limit holds for an application that is gone.
    ::kill(browserPID, SIGKILL);
    browser->finish();
    EXPECT_TRUE(waitUntil([&] { return bus.items(*app, 10).empty(); }));
    EXPECT_FALSE(bus.extents(password->reference));
}

TEST(ATSPIBusTest, NoSessionBusIsAClearError) {
    ScopedEnvironment noBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    EXPECT_THROW(ATSPIBus bus, AccessibilityError);
}

} // namespace
