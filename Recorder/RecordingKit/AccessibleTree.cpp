#include "Recorder/RecordingKit/AccessibleTree.h"

#include "Recorder/RecordingKit/RecordableWindows.h"

#include <set>

namespace RecordingKit {

using PlatformKit::AccessibleReference;
using PlatformKit::AccessibleState;

std::optional<AccessibleTree> AccessibleTree::read(PlatformKit::AccessibilityBus& bus,
                                                   const std::vector<PlatformKit::SystemWindow>& windows,
                                                   std::int32_t processID, std::size_t limit) {
    const auto application = bus.application(processID);
    if (!application)
        return std::nullopt;
    AccessibleTree tree;
    tree.bus_ = &bus;
    tree.windows_ = windows;
    tree.processID_ = processID;
    tree.application_ = *application;
    tree.items_ = bus.items(*application, limit);
    for (std::size_t i = 0; i < tree.items_.size(); ++i) {
        tree.index_.emplace(key(tree.items_[i].reference), i);
        tree.children_[key(tree.items_[i].parent)].push_back(i);
    }
    return tree;
}

std::optional<std::size_t> AccessibleTree::find(const AccessibleReference& element) const {
    const auto found = index_.find(key(element));
    if (found == index_.end())
        return std::nullopt;
    return found->second;
}

const std::vector<std::size_t>& AccessibleTree::childrenOf(const AccessibleReference& element) const {
    static const std::vector<std::size_t> none;
    const auto found = children_.find(key(element));
    return found == children_.end() ? none : found->second;
}

std::optional<std::uint32_t> AccessibleTree::roleOf(const AccessibleReference& element) const {
    if (element == application_)
        return PlatformKit::applicationRole;
    const auto i = find(element);
    if (!i)
        return std::nullopt;
    return items_[*i].role;
}

std::optional<std::size_t> AccessibleTree::parentOf(std::size_t i) const { return find(items_[i].parent); }

namespace {

const PlatformKit::SystemWindow* windowOf(const std::vector<PlatformKit::SystemWindow>& windows, std::uint32_t number) {
    for (const auto& window : windows)
        if (window.number == number)
            return &window;
    return nullptr;
}

} // namespace

std::string AccessibleTree::role(std::size_t i) const {
    const auto& item = items_[i];
    PlatformKit::AccessibleKind kind{item.role, item.states, roleOf(item.parent)};
    if (item.parent == application_ && PlatformKit::isWindowRole(item.role)) {
        // A modal dialog held by another window of the same application is its sheet.
        if (const auto number = windowNumber(i))
            if (const auto* window = windowOf(windows_, *number); window && window->transientFor) {
                const auto* host = windowOf(windows_, *window->transientFor);
                const bool modal = item.states.has(AccessibleState::modal) || window->hasState("_NET_WM_STATE_MODAL");
                kind.modalOfWindow = modal && host && host->processID == processID_ && host->number != *number;
            }
    }
    return std::string(PlatformKit::accessibilityWords(kind).role);
}

std::optional<std::string> AccessibleTree::subrole(std::size_t i) const {
    const auto& item = items_[i];
    const auto words = PlatformKit::accessibilityWords({item.role, item.states, roleOf(item.parent)});
    if (role(i) == "AXSheet" || words.subrole.empty())
        return std::nullopt;
    return std::string(words.subrole);
}

std::vector<std::size_t> AccessibleTree::windowElements() const {
    std::vector<std::size_t> result;
    for (const auto i : childrenOf(application_))
        if (PlatformKit::isWindowRole(items_[i].role))
            result.push_back(i);
    return result;
}

std::optional<std::size_t> AccessibleTree::topLevel(std::size_t i) const {
    std::set<std::size_t> seen;
    for (std::optional<std::size_t> at = i; at; at = parentOf(*at)) {
        if (!seen.insert(*at).second)
            return std::nullopt;
        if (items_[*at].parent == application_)
            return PlatformKit::isWindowRole(items_[*at].role) ? at : std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> AccessibleTree::windowNumber(std::size_t i) const {
    const auto top = topLevel(i);
    if (!top)
        return std::nullopt;
    if (const auto known = numbers_.find(*top); known != numbers_.end())
        return known->second;
    std::optional<std::uint32_t> number;
    if (const auto frame = bus_->extents(items_[*top].reference))
        number = RecordingKit::windowNumber(*frame, items_[*top].name, processID_, windows_);
    if (number == 0u)
        number.reset();
    numbers_[*top] = number;
    return number;
}

std::optional<std::uint32_t> AccessibleTree::windowNumber(const AccessibleReference& element) const {
    const auto i = find(element);
    return i ? windowNumber(*i) : std::nullopt;
}

std::optional<std::size_t> AccessibleTree::windowElement(std::uint32_t windowID) const {
    for (const auto i : windowElements())
        if (windowNumber(i) == windowID)
            return i;
    return std::nullopt;
}

std::optional<std::size_t> AccessibleTree::focusedWindow() const {
    const auto elements = windowElements();
    for (const auto i : elements)
        if (items_[i].states.has(AccessibleState::active))
            return i;
    // In the background no window is active: the application's front-most window is the
    // one its focus returns to.
    for (const auto& window : windows_)
        if (!window.overrideRedirect && window.viewable && window.processID == processID_)
            return windowElement(window.number);
    return std::nullopt;
}

std::optional<std::size_t> AccessibleTree::focusedElement() const {
    // The deepest focused element of the active window: toolkits mark the focused widget,
    // and some mark its containers too.
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].states.has(AccessibleState::focused) && !PlatformKit::isWindowRole(items_[i].role))
            found = i;
    return found;
}

std::optional<PlatformKit::ScreenRect> AccessibleTree::extents(std::size_t i) const {
    return bus_->extents(items_[i].reference);
}

} // namespace RecordingKit
