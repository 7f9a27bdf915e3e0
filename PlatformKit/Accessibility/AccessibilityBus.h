#pragma once
// The accessibility trees of running applications, read over the AT-SPI2 bus: an
// application by its process, the whole tree of it in one call, an element's frame and the
// element at a point. Every call waits at most the messaging time-out for the application;
// an element or value that cannot be read is absent, never an error.
#include "PlatformKit/Accessibility/AccessibilityRoles.h"
#include "PlatformKit/X11/WindowSystem.h"

#include <chrono>
#include <cstdint>
#include <map>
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

// The outcome of one read, as the accessibility words number them: an element that is gone,
// an application that did not answer in time, an interface the element lacks, else a failure.
enum class AccessibleCode : std::int32_t {
    success = 0,
    failure = -25200,
    illegalArgument = -25201,
    invalidElement = -25202,
    cannotComplete = -25204,
    attributeUnsupported = -25205,
    actionUnsupported = -25206,
    apiDisabled = -25211,
    noValue = -25212,
};

// One read: its code, and its value when the code is success.
template <class T>
struct AccessibleAnswer {
    AccessibleCode code = AccessibleCode::attributeUnsupported;
    std::optional<T> value;

    bool ok() const { return value.has_value(); }
};

// The facts a batch read asks for, one bit each.
namespace AccessibleFact {
inline constexpr std::uint32_t role = 1u << 0;
inline constexpr std::uint32_t states = 1u << 1;
inline constexpr std::uint32_t name = 1u << 2;
inline constexpr std::uint32_t description = 1u << 3;
inline constexpr std::uint32_t accessibleID = 1u << 4;
inline constexpr std::uint32_t extents = 1u << 5;
inline constexpr std::uint32_t text = 1u << 6;
inline constexpr std::uint32_t value = 1u << 7;
inline constexpr std::uint32_t children = 1u << 8;
inline constexpr std::uint32_t childCount = 1u << 9;
inline constexpr std::uint32_t parent = 1u << 10;
inline constexpr std::uint32_t interfaces = 1u << 11;
inline constexpr std::uint32_t actions = 1u << 12;
inline constexpr std::uint32_t attributes = 1u << 13;
inline constexpr std::uint32_t labelledBy = 1u << 14;
} // namespace AccessibleFact

// What one element answers to a batch of reads; a fact that was not asked stays
// "attribute unsupported".
struct AccessibleFacts {
    AccessibleAnswer<std::uint32_t> role;
    AccessibleAnswer<AccessibleStates> states;
    AccessibleAnswer<std::string> name;
    AccessibleAnswer<std::string> description;
    AccessibleAnswer<std::string> accessibleID;
    // Screen coordinates.
    AccessibleAnswer<ScreenRect> extents;
    // The element's text (its first million characters), for elements with text.
    AccessibleAnswer<std::string> text;
    // The current value of a ranged element (a slider, a spin button).
    AccessibleAnswer<double> value;
    AccessibleAnswer<std::vector<AccessibleReference>> children;
    AccessibleAnswer<std::int32_t> childCount;
    AccessibleAnswer<AccessibleReference> parent;
    AccessibleAnswer<std::vector<std::string>> interfaces;
    AccessibleAnswer<std::vector<AccessibleAction>> actions;
    // The toolkit's object attributes ("placeholder-text", "id", ...).
    AccessibleAnswer<std::map<std::string, std::string>> attributes;
    // The elements named by the element's labelled-by relation.
    AccessibleAnswer<std::vector<AccessibleReference>> labelledBy;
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

    // Whether the desktop has accessibility switched on (org.a11y.Status.IsEnabled).
    virtual bool accessibilityEnabled() { return true; }

    // The process of an application's bus name; none when the bus does not say.
    virtual std::optional<std::int32_t> processOf(const std::string& busName) {
        (void)busName;
        return std::nullopt;
    }

    // The asked facts of each element, read in one pipelined round: every call is sent
    // before any answer is awaited, and each waits at most `timeout`. One entry per element,
    // in order.
    virtual std::vector<AccessibleFacts> facts(const std::vector<AccessibleReference>& elements, std::uint32_t which,
                                               std::chrono::milliseconds timeout) {
        (void)which;
        (void)timeout;
        std::vector<AccessibleFacts> none(elements.size());
        for (auto& facts : none)
            facts.role.code = AccessibleCode::apiDisabled;
        return none;
    }
    // Performs the action at an index within the time-out, with the read's code: success
    // only when the application says it did it.
    virtual AccessibleCode perform(const AccessibleReference& element, std::int32_t index,
                                   std::chrono::milliseconds timeout) {
        (void)timeout;
        return doAction(element, index) ? AccessibleCode::success : AccessibleCode::failure;
    }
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
    std::vector<AccessibleFacts> facts(const std::vector<AccessibleReference>& elements, std::uint32_t which,
                                       std::chrono::milliseconds timeout) override;
    AccessibleCode perform(const AccessibleReference& element, std::int32_t index,
                           std::chrono::milliseconds timeout) override;
    std::optional<std::int32_t> processOf(const std::string& busName) override;
    bool accessibilityEnabled() override;

private:
    std::vector<AccessibleItem> walk(const AccessibleReference& application, std::size_t limit);

    struct Connection;
    std::unique_ptr<Connection> connection_;
};

} // namespace PlatformKit
