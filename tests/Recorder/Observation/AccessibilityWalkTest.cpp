// The bounds of the element map's and the completion probe's walks, on a scripted
// accessibility bus: children per element, depth, vanished and slow elements, two roots,
// tiny elements, large lists, and the values and labels that are cut or dropped.
#include "Recorder/RecordingKit/NativeCompletionProbe.h"
#include "Recorder/RecordingKit/TargetedAXInspector.h"
#include "Recorder/RecordingKit/WindowElementMap.h"

#include <gtest/gtest.h>

#include <map>

#include "PlatformKit/Text/Graphemes.h"

using namespace RecordingKit;
using PlatformKit::AccessibleCode;
using PlatformKit::AccessibleFacts;
using PlatformKit::AccessibleReference;

namespace {

constexpr std::uint32_t pushButton = 43, panel = 39, frameRole = 23, listRole = 31, label = 29, listItem = 32;

struct Node {
    std::uint32_t role = panel;
    std::string name;
    std::string text;
    std::optional<PlatformKit::ScreenRect> extents = PlatformKit::ScreenRect{0, 0, 100, 30};
    std::vector<std::string> children;
    AccessibleCode childrenCode = AccessibleCode::success;
    bool showing = true;
    bool gone = false;
};

// A tree of elements by path on one bus name; answers as an application would.
class ScriptedBus final : public PlatformKit::AccessibilityBus {
public:
    std::map<std::string, Node> nodes;
    std::map<std::string, int> childrenReads;

    std::optional<AccessibleReference> application(std::int32_t) override { return std::nullopt; }
    std::vector<PlatformKit::AccessibleItem> items(const AccessibleReference&, std::size_t) override { return {}; }
    std::optional<PlatformKit::ScreenRect> extents(const AccessibleReference&) override { return std::nullopt; }
    std::optional<AccessibleReference> elementAtPoint(const AccessibleReference&, double, double) override {
        return std::nullopt;
    }
    bool switchOnAccessibility() override { return true; }

    std::vector<AccessibleFacts> facts(const std::vector<AccessibleReference>& elements, std::uint32_t which,
                                       std::chrono::milliseconds) override {
        namespace F = PlatformKit::AccessibleFact;
        std::vector<AccessibleFacts> result(elements.size());
        for (std::size_t i = 0; i < elements.size(); ++i) {
            auto& f = result[i];
            const auto found = nodes.find(elements[i].path);
            if (found == nodes.end() || found->second.gone) {
                f.role.code = f.children.code = f.states.code = AccessibleCode::invalidElement;
                continue;
            }
            const Node& n = found->second;
            auto set = [](auto& answer, auto value) {
                answer.code = AccessibleCode::success;
                answer.value = std::move(value);
            };
            if (which & F::role)
                set(f.role, n.role);
            if (which & F::states) {
                PlatformKit::AccessibleStates states;
                states = states.with(PlatformKit::AccessibleState::enabled);
                if (n.showing)
                    states = states.with(PlatformKit::AccessibleState::showing);
                set(f.states, states);
            }
            if (which & F::name)
                set(f.name, n.name);
            if (which & F::description)
                set(f.description, std::string());
            if (which & F::accessibleID)
                set(f.accessibleID, elements[i].path);
            if (which & F::interfaces) {
                std::vector<std::string> names{"org.a11y.atspi.Accessible", "org.a11y.atspi.Component"};
                if (!n.text.empty())
                    names.push_back("org.a11y.atspi.Text");
                set(f.interfaces, names);
            }
            if ((which & F::extents) && n.extents)
                set(f.extents, *n.extents);
            if ((which & F::text) && !n.text.empty())
                set(f.text, n.text);
            if (which & F::childCount)
                set(f.childCount, std::int32_t(n.children.size()));
            if (which & F::children) {
                ++childrenReads[elements[i].path];
                if (n.childrenCode != AccessibleCode::success) {
                    f.children.code = n.childrenCode;
                } else {
                    std::vector<AccessibleReference> children;
                    for (const auto& child : n.children)
                        children.push_back({":1.5", child});
                    set(f.children, children);
                }
            }
            if (which & F::attributes)
                set(f.attributes, std::map<std::string, std::string>{});
            if (which & F::labelledBy)
                set(f.labelledBy, std::vector<AccessibleReference>{});
        }
        return result;
    }

    // A root window with the given children, each a button.
    void window(const std::string& root, int buttons, const std::string& prefix = "b") {
        Node window;
        window.role = frameRole;
        window.name = "Window";
        window.extents = PlatformKit::ScreenRect{0, 0, 1000, 1000};
        for (int i = 0; i < buttons; ++i) {
            const std::string path = prefix + std::to_string(i);
            Node button;
            button.role = pushButton;
            button.name = "Button " + std::to_string(i);
            nodes[path] = button;
            window.children.push_back(path);
        }
        nodes[root] = window;
    }
};

AXElement element(const std::string& path) { return {{":1.5", path}}; }

TEST(AccessibilityWalk, TheMapsBoundsMarkItIncomplete) {
    struct Case {
        std::string name;
        std::vector<int> groups; // buttons in each panel under the window
        std::size_t mapped;
        bool complete;
    };
    const std::vector<Case> cases = {
        {"251 children: the first 250", {251}, 252, false},
        {"250 children", {250}, 252, true},
        {"1000 mappable elements and nothing left", {250, 250, 250, 245}, 1000, true},
        {"1001 mappable elements", {250, 250, 250, 246}, 1000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedBus bus;
        bus.window("w", 0);
        for (std::size_t g = 0; g < c.groups.size(); ++g) {
            const std::string group = "g" + std::to_string(g);
            bus.window(group, c.groups[g], group + "b");
            bus.nodes[group].role = panel;
            bus.nodes["w"].children.push_back(group);
        }
        const auto map = WindowElementMap::read(AXReader(bus), {element("w")});
        EXPECT_EQ(map.elements.size(), c.mapped);
        EXPECT_EQ(map.complete, c.complete);
        for (std::size_t i = 0; i < map.elements.size(); ++i)
            ASSERT_EQ(map.elements[i].id, "elem_" + std::to_string(i + 1));
    }
}

TEST(AccessibilityWalk, DepthTinyElementsAndChildrenErrors) {
    // A chain of 41 panels below the window: a leaf at level 40 keeps the map complete,
    // children at level 40 make it incomplete.
    for (const int levels : {40, 41}) {
        SCOPED_TRACE(levels);
        ScriptedBus bus;
        bus.window("w", 0);
        std::string parent = "w";
        for (int level = 1; level <= levels; ++level) {
            const std::string path = "p" + std::to_string(level);
            bus.nodes[path] = Node{};
            bus.nodes[parent].children.push_back(path);
            parent = path;
        }
        EXPECT_EQ(WindowElementMap::read(AXReader(bus), {element("w")}).complete, levels == 40);
    }

    ScriptedBus tiny;
    tiny.window("w", 3);
    tiny.nodes["w"].extents = PlatformKit::ScreenRect{0, 0, 5, 5};
    for (const auto* path : {"b0", "b1", "b2"})
        tiny.nodes[path].extents = PlatformKit::ScreenRect{0, 0, 5, 5};
    const auto none = WindowElementMap::read(AXReader(tiny), {element("w")});
    EXPECT_TRUE(none.elements.empty());
    EXPECT_TRUE(none.complete);

    struct ErrorCase {
        AccessibleCode code;
        bool complete;
        int reads;
    };
    for (const auto& c : std::vector<ErrorCase>{{AccessibleCode::cannotComplete, false, 2},
                                                {AccessibleCode::attributeUnsupported, true, 1},
                                                {AccessibleCode::noValue, true, 1},
                                                {AccessibleCode::failure, true, 2},
                                                {AccessibleCode::invalidElement, true, 1},
                                                {AccessibleCode::apiDisabled, false, 1}}) {
        SCOPED_TRACE(int(c.code));
        ScriptedBus bus;
        bus.window("w", 1);
        bus.nodes["b0"].childrenCode = c.code;
        EXPECT_EQ(WindowElementMap::read(AXReader(bus), {element("w")}).complete, c.complete);
        EXPECT_EQ(bus.childrenReads["b0"], c.reads);
    }
}

TEST(AccessibilityWalk, TwoRootsAreWalkedFirstRootFirstAndSharedElementsOnce) {
    ScriptedBus bus;
    bus.window("sheet", 1, "s");
    bus.window("w", 2);
    bus.nodes["sheet"].children.push_back("b0");
    const auto map = WindowElementMap::read(AXReader(bus), {element("w"), element("sheet")});
    std::vector<std::string> order;
    for (const auto& e : map.elements)
        order.push_back(*e.identifier);
    EXPECT_EQ(order, (std::vector<std::string>{"w", "b0", "b1", "sheet", "s0"}));
    EXPECT_TRUE(map.complete);
}

TEST(AccessibilityWalk, TheProbeSkipsVanishedElementsReadsLargeListsByVisibleRowsAndCutsTexts) {
    ScriptedBus bus;
    bus.window("w", 2);
    bus.nodes["b1"].gone = true; // vanished between the children read and its own read
    Node list;
    list.role = listRole;
    for (int i = 0; i < 101; ++i) {
        const std::string path = "row" + std::to_string(i);
        Node row;
        row.role = listItem;
        row.showing = i < 10;
        bus.nodes[path] = row;
        list.children.push_back(path);
    }
    bus.nodes["list"] = list;
    bus.nodes["w"].children.push_back("list");
    Node longText;
    longText.role = label;
    for (int i = 0; i < 600; ++i)
        longText.name += "e\u0301";
    longText.text = std::string(4097, 'x');
    bus.nodes["long"] = longText;
    bus.nodes["w"].children.push_back("long");

    const auto discovery = NativeCompletionProbe::discover(AXReader(bus), {element("w")});
    EXPECT_TRUE(discovery.complete);
    int rows = 0;
    const AXObservationItem* text = nullptr;
    for (const auto& node : discovery.nodes) {
        rows += node.item.identifier && node.item.identifier->rfind("row", 0) == 0;
        if (node.item.identifier == "long")
            text = &node.item;
        EXPECT_NE(node.item.identifier, "b1");
    }
    EXPECT_EQ(rows, 10);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->role, "AXStaticText");
    EXPECT_EQ(text->value, std::nullopt);
    EXPECT_EQ(PlatformKit::graphemeCount(*text->label), 512u);

    // 100 rows are all read.
    bus.nodes["list"].children.resize(100);
    int all = 0;
    for (const auto& node : NativeCompletionProbe::discover(AXReader(bus), {element("w")}).nodes)
        all += node.item.identifier && node.item.identifier->rfind("row", 0) == 0;
    EXPECT_EQ(all, 100);

    // No roots: nothing read and incomplete.
    EXPECT_FALSE(NativeCompletionProbe::discover(AXReader(bus), {}).complete);
}

} // namespace

namespace {

TEST(TargetedInspector, RefusalsNameTheSelectorAndWhatToUseInstead) {
    auto button = [](std::optional<std::string> label, double x, std::optional<bool> enabled = std::nullopt) {
        AXObservationItem item;
        item.role = "AXButton";
        item.label = std::move(label);
        item.frame = RecordingCore::CoordinateRect{x, 20.9, 50, 20};
        item.enabled = enabled;
        return item;
    };
    AXObservationItem bare;
    struct Case {
        std::optional<std::string> identifier;
        std::optional<std::string> label;
        std::vector<AXObservationItem> matches;
        bool complete;
        std::string message;
    };
    const std::string unreadable =
        "The window's controls could not all be read (the app answered too slowly, or the window has too many), so "
        "identifier \"save\" cannot be shown to be unique. Use an element ID from see or coordinates from the latest "
        "picture. No input sent.";
    const std::vector<Case> cases = {
        {"save", std::nullopt, {}, true,
         "No control in the recorded window matches identifier \"save\". Look with see for its element ID, identifier "
         "or label. No input sent."},
        {"save", std::nullopt, {}, false, unreadable},
        {"save", "Save", {button("Save", 1, false)}, false,
         "The control matching identifier \"save\" and query \"Save\" is disabled. No input sent."},
        {std::nullopt, "Save", {button("Save", 1)}, true,
         "The control matching query \"Save\" is no longer in the recorded window. Look again with see. No input sent."},
        {"save", std::nullopt, {button("Save", 1)}, false, unreadable},
        {std::nullopt, "Save",
         {button("Save", 10.7), button("Save", -3.9), bare, button(std::nullopt, 4), button("Save", 5)}, true,
         "5 controls match query \"Save\" (AXButton \"Save\" at 10,20; AXButton \"Save\" at -3,20; control; AXButton "
         "at 4,20). Use an element ID from see, or a more specific identifier. No input sent."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(TargetedAXInspector::selectorProblem(c.identifier, c.label, c.matches, c.complete, true), c.message);
    }
}

} // namespace
