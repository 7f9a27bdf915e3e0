#pragma once
// The accessibility trees of running applications, read over the AT-SPI2 bus: an
// application by its process, the whole tree of it in one call, an element's frame and the
// element at a point. Every call waits at most the messaging time-out for the application;
// an element or value that cannot be read is absent, never an error.
#include "PlatformKit/Accessibility/AccessibilityRoles.h"
#include "PlatformKit/X11/WindowSystem.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace PlatformKit {

// One element: the bus name of its application and its object path there.
struct AccessibleReference {
    std::string bus;
    std::string path;
    bool operator==(const AccessibleReference&) const = default;
};

// An element as the application's cache lists it.
struct AccessibleItem {
    AccessibleReference reference;
    AccessibleReference parent;
    std::int32_t indexInParent = -1;
    std::int32_t childCount = 0;
    std::vector<std::string> interfaces;
    std::string name;
    std::uint32_t role = 0;
    AccessibleStates states;
};

// One action an element offers, with the key binding the toolkit announces for it (GTK
// writes "mnemonic;path;accelerator", for example "s;<Alt>f:s;<Control>s").
struct AccessibleAction {
    std::string name;
    std::string keyBinding;
    bool operator==(const AccessibleAction&) const = default;
};

class AccessibilityError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AccessibilityBus {
public:
    virtual ~AccessibilityBus() = default;

    // The application root of a process, when it has registered with the bus.
    virtual std::optional<AccessibleReference> application(std::int32_t processID) = 0;
    // Every element of an application, in one call when the application keeps the bus's
    // cache, else walked breadth first (parents before their children); at most `limit`.
    virtual std::vector<AccessibleItem> items(const AccessibleReference& application, std::size_t limit) = 0;
    // The element's frame in screen coordinates.
    virtual std::optional<ScreenRect> extents(const AccessibleReference& element) = 0;
    // The deepest element under a screen point, asked of a window element.
    virtual std::optional<AccessibleReference> elementAtPoint(const AccessibleReference& window, double x, double y) = 0;
    // Asks every toolkit on the desktop to expose its tree (org.a11y.Status.IsEnabled);
    // false when the bus refused.
    virtual bool switchOnAccessibility() = 0;
    // The element's actions, in the order it numbers them; none when it offers none.
    virtual std::vector<AccessibleAction> actions(const AccessibleReference&) { return {}; }
    // Performs the action at an index; false when the application refused or did not answer.
    virtual bool doAction(const AccessibleReference&, std::int32_t) { return false; }
    // The element's text (its first million characters); none when it has no text.
    virtual std::optional<std::string> text(const AccessibleReference&) { return std::nullopt; }
};

// The session's accessibility bus through GDBus.
class ATSPIBus final : public AccessibilityBus {
public:
    // Asks the session bus for the accessibility bus's address and connects to it. Throws
    // AccessibilityError when there is no session bus or no accessibility bus.
    explicit ATSPIBus(std::chrono::milliseconds messagingTimeout = std::chrono::milliseconds(300));
    ~ATSPIBus() override;
    ATSPIBus(const ATSPIBus&) = delete;
    ATSPIBus& operator=(const ATSPIBus&) = delete;

    std::optional<AccessibleReference> application(std::int32_t processID) override;
    std::vector<AccessibleItem> items(const AccessibleReference& application, std::size_t limit) override;
    std::optional<ScreenRect> extents(const AccessibleReference& element) override;
    std::optional<AccessibleReference> elementAtPoint(const AccessibleReference& window, double x, double y) override;
    bool switchOnAccessibility() override;
    std::vector<AccessibleAction> actions(const AccessibleReference& element) override;
    bool doAction(const AccessibleReference& element, std::int32_t index) override;
    std::optional<std::string> text(const AccessibleReference& element) override;

private:
    std::vector<AccessibleItem> walk(const AccessibleReference& application, std::size_t limit);

    struct Connection;
    std::unique_ptr<Connection> connection_;
};

} // namespace PlatformKit
