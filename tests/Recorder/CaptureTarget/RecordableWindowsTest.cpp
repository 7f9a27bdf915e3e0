#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/RecordableWindows.h"

#include <atspi/atspi-constants.h>
#include <gtest/gtest.h>

#include <map>

using namespace PlatformKit;
using namespace RecordingKit;

namespace {

SystemWindow window(std::uint32_t number, std::int32_t pid, ScreenRect frame, std::string title) {
    SystemWindow w;
    w.number = number;
    w.processID = pid;
    w.frame = frame;
    w.title = std::move(title);
    w.viewable = true;
    return w;
}

// Two applications' accessibility trees, as the bus would list them.
class ScriptedBus final : public AccessibilityBus {
public:
    struct Element {
        std::int32_t pid;
        std::string path;
        std::uint32_t role;
        std::string name;
        std::optional<ScreenRect> frame;
        AccessibleStates states;
    };
    std::vector<Element> elements;
    std::set<std::int32_t> asked;

    std::optional<AccessibleReference> application(std::int32_t pid) override {
        asked.insert(pid);
        for (const auto& e : elements)
            if (e.pid == pid)
                return AccessibleReference{":1." + std::to_string(pid), "/root"};
        return std::nullopt;
    }
    std::vector<AccessibleItem> items(const AccessibleReference& app, std::size_t limit) override {
        std::vector<AccessibleItem> result;
        for (const auto& e : elements) {
            if (":1." + std::to_string(e.pid) != app.bus || result.size() >= limit)
                continue;
            AccessibleItem item;
            item.reference = {app.bus, e.path};
            item.parent = app;
            item.role = e.role;
            item.name = e.name;
            item.states = e.states;
            result.push_back(item);
        }
        return result;
    }
    std::optional<ScreenRect> extents(const AccessibleReference& element) override {
        for (const auto& e : elements)
            if (":1." + std::to_string(e.pid) == element.bus && e.path == element.path)
                return e.frame;
        return std::nullopt;
    }
    std::optional<AccessibleReference> elementAtPoint(const AccessibleReference&, double, double) override {
        return std::nullopt;
    }
    bool switchOnAccessibility() override { return true; }
};

TEST(RecordableWindowsTest, AnAccessibleTopLevelIsTheOneWindowOfItsProcessWithItsFrame) {
    const std::vector windows{
        window(1, 10, {100, 100, 800, 600}, "Editor"),
        window(2, 10, {300, 200, 400, 300}, "Open"),
        window(3, 10, {300, 200, 400, 300}, "Save"),
        window(4, 10, {900, 100, 200, 200}, "Twin"),
        window(5, 10, {900, 100, 200, 200}, "Twin"),
        window(6, 20, {100, 100, 800, 600}, "Editor"),
    };
    struct Case {
        ScreenRect extents;
        std::string name;
        std::int32_t pid;
        std::optional<std::uint32_t> expected;
    } cases[] = {
        {{100, 100, 800, 600}, "anything", 10, 1u},
        {{100.2, 99.8, 800.2, 600}, "", 10, 1u},
        {{100.25, 100, 800, 600}, "Editor", 10, std::nullopt},
        {{300, 200, 400, 300}, "Save", 10, 3u},
        {{300, 200, 400, 300}, "Print", 10, std::nullopt},
        {{900, 100, 200, 200}, "Twin", 10, std::nullopt},
        {{100, 100, 800, 600}, "Editor", 20, 6u},
        {{100, 100, 800, 600}, "Editor", 30, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(windowNumber(c.extents, c.name, c.pid, windows), c.expected) << c.name << " " << c.extents.x;
}

TEST(RecordableWindowsTest, RolesOfWindowsWithAModalDialogAsItsWindowsSheet) {
    auto main = window(1, 10, {100, 100, 800, 600}, "Editor");
    auto dialog = window(2, 10, {300, 200, 400, 300}, "Save");
    dialog.transientFor = 1;
    dialog.states = {"_NET_WM_STATE_MODAL"};
    auto palette = window(3, 10, {950, 100, 200, 400}, "Palette");
    palette.transientFor = 1;
    auto stranger = window(4, 20, {0, 0, 300, 300}, "Other");
    auto unknown = window(5, 10, {0, 800, 300, 200}, "Not accessible");
    const std::vector windows{main, dialog, palette, stranger, unknown};

    ScriptedBus bus;
    bus.elements = {
        {10, "/1", ATSPI_ROLE_FRAME, "Editor", ScreenRect{100, 100, 800, 600}, {}},
        {10, "/2", ATSPI_ROLE_DIALOG, "Save", ScreenRect{300, 200, 400, 300}, {}},
        {10, "/3", ATSPI_ROLE_DIALOG, "Palette", ScreenRect{950, 100, 200, 400}, {}},
        {10, "/4", ATSPI_ROLE_PUSH_BUTTON, "OK", ScreenRect{0, 800, 300, 200}, {}},
        {10, "/5", ATSPI_ROLE_FRAME, "Gone", std::nullopt, {}},
        {20, "/1", ATSPI_ROLE_FRAME, "Other", ScreenRect{0, 0, 300, 300}, {}},
    };
    const auto roles = accessibilityRoles({10}, bus, windows);
    EXPECT_EQ(bus.asked, (std::set<std::int32_t>{10}));
    const std::map<std::uint32_t, WindowRole> expected{
        {1, {"AXWindow", std::nullopt}},
        {2, {"AXSheet", 1u}},
        {3, {"AXWindow", std::nullopt}},
    };
    EXPECT_EQ(roles, expected);
}

TEST(RecordableWindowsTest, ChoicesTravelAsJSONWithTheirOptionalKeysLeftOut) {
    RecordingWindowChoice choice;
    choice.pid = 4242;
    choice.windowID = 4194305;
    choice.application = "Tool";
    choice.title = "Untitled";
    choice.widthPoints = 800;
    choice.heightPoints = 600.5;
    choice.nativePixelWidth = 800;
    choice.nativePixelHeight = 600;
    auto json = choice.json();
    EXPECT_FALSE(json.objectValue()->has("x"));
    EXPECT_FALSE(json.objectValue()->has("sheetOf"));
    EXPECT_EQ(RecordingWindowChoice::fromJSON(json, "window"), choice);

    choice.x = -1920;
    choice.y = 24;
    choice.role = "AXSheet";
    choice.sheetOf = 4194304;
    EXPECT_EQ(RecordingWindowChoice::fromJSON(choice.json(), "window"), choice);

    auto missing = choice.json();
    missing.objectValue()->remove("nativePixelHeight");
    EXPECT_THROW(RecordingWindowChoice::fromJSON(missing, "window"), RecordingCore::RecordingError);
}

} // namespace
