#include "Recorder/RecordingKit/CaptureContentArea.h"

#include <atspi/atspi-constants.h>
#include <gtest/gtest.h>

#include <map>

using namespace PlatformKit;
using namespace RecordingKit;
using RecordingCore::CoordinateRect;

namespace {

// One application's tree, built element by element under a parent.
class TreeBus final : public AccessibilityBus {
public:
    static constexpr std::int32_t pid = 10;
    std::vector<AccessibleItem> elements;
    std::map<std::string, ScreenRect> frames;

    std::string add(const std::string& parent, std::uint32_t role, std::optional<ScreenRect> frame,
                    std::string name = {}) {
        AccessibleItem item;
        item.reference = {":1.5", "/" + std::to_string(elements.size() + 1)};
        item.parent = {":1.5", parent};
        item.role = role;
        item.name = std::move(name);
        if (frame)
            frames[item.reference.path] = *frame;
        elements.push_back(item);
        return item.reference.path;
    }
    std::optional<AccessibleReference> application(std::int32_t p) override {
        return p == pid ? std::optional(AccessibleReference{":1.5", "/root"}) : std::nullopt;
    }
    std::vector<AccessibleItem> items(const AccessibleReference&, std::size_t limit) override {
        return std::vector<AccessibleItem>(elements.begin(), elements.begin() + std::min(limit, elements.size()));
    }
    std::optional<ScreenRect> extents(const AccessibleReference& element) override {
        const auto found = frames.find(element.path);
        return found == frames.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<AccessibleReference> elementAtPoint(const AccessibleReference&, double, double) override {
        return std::nullopt;
    }
    bool switchOnAccessibility() override { return true; }
};

const CoordinateRect bounds{100, 100, 800, 600};

std::vector<SystemWindow> windows() {
    SystemWindow w;
    w.number = 7;
    w.processID = TreeBus::pid;
    w.frame = {100, 100, 800, 600};
    w.title = "Editor";
    return {w};
}

TEST(ContentAreaTest, BarsInsideGroupsAreMeasuredAndContentIsNotSearched) {
    TreeBus bus;
    const auto window = bus.add("/root", ATSPI_ROLE_FRAME, ScreenRect{100, 100, 800, 600}, "Editor");
    const auto group = bus.add(window, ATSPI_ROLE_PANEL, ScreenRect{100, 100, 800, 600});
    bus.add(group, ATSPI_ROLE_TOOL_BAR, ScreenRect{100, 100, 800, 48});
    const auto page = bus.add(group, ATSPI_ROLE_DOCUMENT_WEB, ScreenRect{100, 148, 800, 552});
    // A toolbar drawn by the page is content, not a bar of the window.
    bus.add(page, ATSPI_ROLE_TOOL_BAR, ScreenRect{100, 148, 800, 100});
    EXPECT_EQ(CaptureContentArea::contentBelowBars(bus, windows(), TreeBus::pid, 7, bounds),
              (CoordinateRect{0, 48, 800, 552}));
    // Another window number, or a process without a tree, has none.
    EXPECT_FALSE(CaptureContentArea::contentBelowBars(bus, windows(), TreeBus::pid, 8, bounds));
    EXPECT_FALSE(CaptureContentArea::contentBelowBars(bus, windows(), 11, 7, bounds));
}

TEST(ContentAreaTest, TheContentElementIsTheOneElementWithTheFrame) {
    TreeBus bus;
    const auto window = bus.add("/root", ATSPI_ROLE_FRAME, ScreenRect{100, 100, 800, 600}, "Editor");
    const auto scroll = bus.add(window, ATSPI_ROLE_SCROLL_PANE, ScreenRect{100, 150, 800, 550});
    const auto view = bus.add(scroll, ATSPI_ROLE_TEXT, ScreenRect{100, 150, 780, 550});
    auto match = CaptureContentArea::matchingContentElement(bus, windows(), TreeBus::pid, 7, bounds, {0, 50, 780, 550});
    ASSERT_TRUE(match);
    EXPECT_EQ(match->path, view);
    EXPECT_TRUE(CaptureContentArea::matchingContentElement(bus, windows(), TreeBus::pid, 7, bounds, {0, 50.4, 780, 550}));
    EXPECT_FALSE(CaptureContentArea::matchingContentElement(bus, windows(), TreeBus::pid, 7, bounds, {0, 50.5, 780, 550}));

    // A scroll area and its only child with one frame: no single element.
    bus.frames[view] = ScreenRect{100, 150, 800, 550};
    EXPECT_FALSE(CaptureContentArea::matchingContentElement(bus, windows(), TreeBus::pid, 7, bounds, {0, 50, 800, 550}));
}

TEST(ContentAreaTest, AMatchInATreeBeyondTheBudgetIsDiscarded) {
    TreeBus bus;
    const auto window = bus.add("/root", ATSPI_ROLE_FRAME, ScreenRect{100, 100, 800, 600}, "Editor");
    bus.add(window, ATSPI_ROLE_TEXT, ScreenRect{100, 150, 640, 480});
    for (int i = 0; i < 999; ++i)
        bus.add(window, ATSPI_ROLE_LABEL, ScreenRect{100, 100, 10, 10});
    EXPECT_TRUE(CaptureContentArea::matchingContentElement(bus, windows(), TreeBus::pid, 7, bounds, {0, 50, 640, 480}));
    bus.add(window, ATSPI_ROLE_LABEL, ScreenRect{100, 100, 10, 10});
    EXPECT_FALSE(CaptureContentArea::matchingContentElement(bus, windows(), TreeBus::pid, 7, bounds, {0, 50, 640, 480}));
}

} // namespace
