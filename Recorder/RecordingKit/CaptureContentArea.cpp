#include "Recorder/RecordingKit/CaptureContentArea.h"

#include "Recorder/RecordingCore/CaptureGeometry.h"
#include "Recorder/RecordingKit/RecordableWindows.h"

#include <cmath>
#include <map>
#include <string>

namespace RecordingKit::CaptureContentArea {

using PlatformKit::AccessibleItem;
using PlatformKit::AccessibleReference;
using RecordingCore::CoordinateRect;

namespace {

// Elements asked of the application at most; the walks take their budgets from these.
constexpr std::size_t treeLimit = 20000;

struct Tree {
    AccessibleReference application;
    std::vector<AccessibleItem> items;
    // Children of each element, in the order the application lists them.
    std::map<std::string, std::vector<std::size_t>> children;
    std::map<std::string, std::size_t> index;

    static std::string key(const AccessibleReference& r) { return r.bus + r.path; }
    const std::vector<std::size_t>& childrenOf(const AccessibleReference& r) const {
        static const std::vector<std::size_t> none;
        const auto found = children.find(key(r));
        return found == children.end() ? none : found->second;
    }
    std::optional<std::uint32_t> roleOf(const AccessibleReference& r) const {
        const auto found = index.find(key(r));
        if (found == index.end())
            return std::nullopt;
        return items[found->second].role;
    }
};

std::optional<Tree> tree(PlatformKit::AccessibilityBus& bus, std::int32_t processID) {
    const auto application = bus.application(processID);
    if (!application)
        return std::nullopt;
    Tree t;
    t.application = *application;
    t.items = bus.items(*application, treeLimit);
    for (std::size_t i = 0; i < t.items.size(); ++i) {
        t.index.emplace(Tree::key(t.items[i].reference), i);
        t.children[Tree::key(t.items[i].parent)].push_back(i);
    }
    return t;
}

std::optional<AccessibleReference> windowIn(const Tree& t, PlatformKit::AccessibilityBus& bus,
                                            const std::vector<PlatformKit::SystemWindow>& windows,
                                            std::int32_t processID, std::uint32_t windowID) {
    if (windowID == 0)
        return std::nullopt;
    for (auto i : t.childrenOf(t.application)) {
        const auto& item = t.items[i];
        if (!PlatformKit::isWindowRole(item.role))
            continue;
        const auto frame = bus.extents(item.reference);
        if (frame && windowNumber(*frame, item.name, processID, windows) == windowID)
            return item.reference;
    }
    return std::nullopt;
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
    const auto t = tree(bus, processID);
    return t ? windowIn(*t, bus, windows, processID, windowID) : std::nullopt;
}

std::optional<CoordinateRect> contentBelowBars(PlatformKit::AccessibilityBus& bus,
                                               const std::vector<PlatformKit::SystemWindow>& windows,
                                               std::int32_t processID, std::uint32_t windowID,
                                               const CoordinateRect& windowBounds) {
    const auto t = tree(bus, processID);
    if (!t)
        return std::nullopt;
    const auto window = windowIn(*t, bus, windows, processID, windowID);
    if (!window)
        return std::nullopt;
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
        const auto& item = t->items[i];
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
    const auto t = tree(bus, processID);
    if (!t)
        return std::nullopt;
    const auto window = windowIn(*t, bus, windows, processID, windowID);
    if (!window)
        return std::nullopt;
    std::vector<std::size_t> queue = t->childrenOf(*window);
    std::optional<AccessibleReference> match;
    int matches = 0;
    std::size_t next = 0;
    for (; next < queue.size() && next <= 999; ++next) {
        const auto& item = t->items[queue[next]];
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
