#include "Recorder/RecordingKit/CaptureContentArea.h"

#include "Recorder/RecordingCore/CaptureGeometry.h"
#include "Recorder/RecordingKit/AccessibleTree.h"
#include "Recorder/RecordingKit/RecordableWindows.h"

#include <cmath>
#include <map>
#include <string>

namespace RecordingKit::CaptureContentArea {

using PlatformKit::AccessibleItem;
using PlatformKit::AccessibleReference;
using RecordingCore::CoordinateRect;

namespace {

// The window's element in a fresh reading of the application's tree.
struct WindowTree {
    AccessibleTree tree;
    AccessibleReference window;
};

std::optional<WindowTree> windowTree(PlatformKit::AccessibilityBus& bus,
                                     const std::vector<PlatformKit::SystemWindow>& windows, std::int32_t processID,
                                     std::uint32_t windowID) {
    if (windowID == 0)
        return std::nullopt;
    auto tree = AccessibleTree::read(bus, windows, processID);
    if (!tree)
        return std::nullopt;
    const auto window = tree->windowElement(windowID);
    if (!window)
        return std::nullopt;
    const auto reference = tree->item(*window).reference;
    return WindowTree{std::move(*tree), reference};
}

CoordinateRect local(const PlatformKit::ScreenRect& frame, const CoordinateRect& window) {
    return {frame.x - window.x, frame.y - window.y, frame.width, frame.height};
}

bool finite(const PlatformKit::ScreenRect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

} // namespace

std::optional<AccessibleReference> windowElement(PlatformKit::AccessibilityBus& bus,
                                                 const std::vector<PlatformKit::SystemWindow>& windows,
                                                 std::int32_t processID, std::uint32_t windowID) {
    const auto found = windowTree(bus, windows, processID, windowID);
    return found ? std::optional(found->window) : std::nullopt;
}

std::optional<CoordinateRect> contentBelowBars(PlatformKit::AccessibilityBus& bus,
                                               const std::vector<PlatformKit::SystemWindow>& windows,
                                               std::int32_t processID, std::uint32_t windowID,
                                               const CoordinateRect& windowBounds) {
    const auto found = windowTree(bus, windows, processID, windowID);
    if (!found)
        return std::nullopt;
    const auto* t = &found->tree;
    const auto* window = &found->window;
    struct Entry {
        std::size_t item;
        std::int64_t depth;
    };
    std::vector<Entry> queue;
    for (auto child : t->childrenOf(*window))
        queue.push_back({child, 1});
    std::vector<RecordingCore::WindowBars::Element> candidates;
    const auto& contentRoles = RecordingCore::WindowBars::contentRoles();
    for (std::size_t next = 0; next < queue.size() && next < 1500; ++next) {
        const auto [i, depth] = queue[next];
        const auto& item = t->item(i);
        const auto words = PlatformKit::accessibilityWords({item.role, item.states, t->roleOf(item.parent)});
        if (const auto frame = bus.extents(item.reference); frame && finite(*frame)) {
            RecordingCore::WindowBars::Element element;
            element.role = std::string(words.role);
            if (!words.subrole.empty())
                element.subrole = std::string(words.subrole);
            element.frame = local(*frame, windowBounds);
            element.depth = depth;
            candidates.push_back(std::move(element));
        }
        if (depth <= 7 && !contentRoles.count(words.role))
            for (auto child : t->childrenOf(item.reference))
                queue.push_back({child, depth + 1});
    }
    const auto height = RecordingCore::WindowBars::height(candidates, windowBounds.width, windowBounds.height);
    if (!height)
        return std::nullopt;
    return CoordinateRect{0, *height, windowBounds.width, windowBounds.height - *height};
}

std::optional<AccessibleReference> matchingContentElement(PlatformKit::AccessibilityBus& bus,
                                                          const std::vector<PlatformKit::SystemWindow>& windows,
                                                          std::int32_t processID, std::uint32_t windowID,
                                                          const CoordinateRect& windowBounds,
                                                          const CoordinateRect& rectangle) {
    const auto found = windowTree(bus, windows, processID, windowID);
    if (!found)
        return std::nullopt;
    const auto* t = &found->tree;
    const auto* window = &found->window;
    std::vector<std::size_t> queue = t->childrenOf(*window);
    std::optional<AccessibleReference> match;
    int matches = 0;
    std::size_t next = 0;
    for (; next < queue.size() && next <= 999; ++next) {
        const auto& item = t->item(queue[next]);
        if (const auto frame = bus.extents(item.reference); frame && finite(*frame)) {
            const auto r = local(*frame, windowBounds);
            if (std::abs(r.x - rectangle.x) < 0.5 && std::abs(r.y - rectangle.y) < 0.5 &&
                std::abs(r.width - rectangle.width) < 0.5 && std::abs(r.height - rectangle.height) < 0.5) {
                match = item.reference;
                ++matches;
            }
        }
        if (queue.size() <= 999) {
            const auto& children = t->childrenOf(item.reference);
            queue.insert(queue.end(), children.begin(), children.end());
        }
    }
    // A walk cut off before the end of the tree cannot tell that the match is the only one.
    if (next < queue.size() || matches != 1)
        return std::nullopt;
    return match;
}

} // namespace RecordingKit::CaptureContentArea
