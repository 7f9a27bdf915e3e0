#include "Recorder/RecordingKit/BrowserPopupMenu.h"

#include "PlatformKit/Text/Folding.h"
#include "PlatformKit/Text/WhiteSpace.h"
#include "PlatformKit/X11/SyntheticInput.h"
#include "Recorder/RecordingCore/CDP/CDPSelectField.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/AccessibleTree.h"
#include "Recorder/RecordingKit/CaptureTarget.h"
#include "Recorder/RecordingKit/CaptureTargetDesktop.h"
#include "Recorder/RecordingKit/KeyboardLayout.h"
#include "Recorder/RecordingKit/VirtualKeys.h"

#include <cmath>
#include <map>

namespace RecordingKit {

using namespace RecordingCore;

namespace {

// The keys a list takes, by name, as the recorder's key codes.
const std::map<std::string, std::uint16_t>& keyCodes() {
    static const std::map<std::string, std::uint16_t> codes = {
        {"down", 125}, {"arrowdown", 125}, {"up", 126},     {"arrowup", 126},    {"left", 123},
        {"arrowleft", 123}, {"right", 124}, {"arrowright", 124}, {"return", 36}, {"enter", 36},
        {"escape", 53}, {"esc", 53},        {"space", 49},   {"home", 115},       {"end", 119},
        {"pageup", 116}, {"pagedown", 121}, {"tab", 48},
    };
    return codes;
}

struct MenuKey {
    std::uint16_t code = 0;
    std::optional<std::string> text;
};

std::optional<MenuKey> menuKey(const std::string& name) {
    const std::string lower = PlatformKit::lowercased(name);
    if (const auto found = keyCodes().find(lower); found != keyCodes().end())
        return MenuKey{found->second, std::nullopt};
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return MenuKey{0, name};
    return std::nullopt;
}

// The list's items when one of its items lies under the point; the parent menu must hold
// items that all lie within the pop-up window's frame (2 points of slack).
std::optional<std::pair<BrowserPopupMenu::Items, std::size_t>> itemsAt(const AccessibleTree& tree,
                                                                       const CoordinateRect& frame,
                                                                       const CursorPoint& point) {
    const auto inFrame = [&](const PlatformKit::ScreenRect& r) {
        return r.x >= frame.x - 2 && r.y >= frame.y - 2 && r.x + r.width <= frame.x + frame.width + 2 &&
               r.y + r.height <= frame.y + frame.height + 2;
    };
    for (std::size_t i = 0; i < tree.items().size(); ++i) {
        if (tree.role(i) != "AXMenuItem")
            continue;
        const auto extents = tree.extents(i);
        if (!extents || !extents->contains(point.x, point.y) || !inFrame(*extents))
            continue;
        const auto parent = tree.parentOf(i);
        if (!parent || tree.role(*parent) != "AXMenu")
            return std::nullopt;
        BrowserPopupMenu::Items items;
        std::optional<std::size_t> under;
        for (const std::size_t child : tree.childrenOf(tree.item(*parent).reference)) {
            if (tree.role(child) != "AXMenuItem")
                continue;
            const auto box = tree.extents(child);
            if (!box || !inFrame(*box))
                return std::nullopt;
            if (child == i)
                under = items.elements.size();
            const auto& item = tree.item(child);
            if (!items.selected && item.states.has(PlatformKit::AccessibleState::focused))
                items.selected = items.elements.size();
            items.elements.push_back(item.reference);
            items.titles.push_back(item.name);
            items.enabled.push_back(item.states.has(PlatformKit::AccessibleState::enabled) ||
                                    item.states.has(PlatformKit::AccessibleState::sensitive));
        }
        if (items.elements.empty() || !under)
            return std::nullopt;
        return std::make_pair(std::move(items), *under);
    }
    return std::nullopt;
}

} // namespace

std::optional<BrowserPopupMenu> BrowserPopupMenu::open(CaptureTarget& target, PlatformKit::SyntheticInput& input) {
    if (!target.showsBrowserPopups)
        return std::nullopt;
    const auto& options = target.options();
    for (const auto& window : listWindows(target.desktop())) {
        if (window.number == options.windowID)
            break;
        const bool menuLevel = window.types.empty() || window.hasType("_NET_WM_WINDOW_TYPE_MENU") ||
                               window.hasType("_NET_WM_WINDOW_TYPE_POPUP_MENU") ||
                               window.hasType("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU");
        if (window.overrideRedirect && window.viewable && menuLevel && window.processID == options.processID)
            return BrowserPopupMenu(target, input, options.processID, window.number,
                                    {window.frame.x, window.frame.y, window.frame.width, window.frame.height});
    }
    return std::nullopt;
}

bool BrowserPopupMenu::isOpen() {
    for (const auto& window : listWindows(target_->desktop()))
        if (window.number == windowID_)
            return window.viewable;
    return false;
}

std::optional<std::pair<BrowserPopupMenu::Items, std::size_t>> BrowserPopupMenu::items(const CursorPoint& near) {
    auto* bus = target_->desktop().accessibility;
    if (!bus)
        return std::nullopt;
    const auto tree = AccessibleTree::read(*bus, listWindows(target_->desktop()), processID_);
    if (!tree)
        return std::nullopt;
    return itemsAt(*tree, frame_, near);
}

std::optional<BrowserPopupMenu::Items> BrowserPopupMenu::list() {
    auto* bus = target_->desktop().accessibility;
    if (!bus || !isOpen())
        return std::nullopt;
    const auto tree = AccessibleTree::read(*bus, listWindows(target_->desktop()), processID_);
    if (!tree)
        return std::nullopt;
    const double x = frame_.x + frame_.width / 2;
    for (double y = frame_.y + 8; y < frame_.y + frame_.height; y += y == frame_.y + 8 ? 4 : 12)
        if (auto found = itemsAt(*tree, frame_, {x, y}))
            return std::move(found->first);
    return std::nullopt;
}

Task<void> BrowserPopupMenu::key(std::string name, Pause pause, std::int64_t hold) {
    const auto key = menuKey(name);
    if (!key)
        throw RecordingError::invalid(
            "The page's list is open: it takes arrow keys, Return, Escape, Space, Home, End, Page Up, Page Down and "
            "letters, without modifiers. \u201C" + name + "\u201D was not sent.");
    if (!isOpen())
        throw RecordingError::interrupted("The page's list closed before \u201C" + name +
                                          "\u201D was sent. Look at the page.");
    std::optional<std::uint8_t> keycode;
    if (key->text) {
        // A letter or digit: the key that types it on the person's layout, else a spare key
        // bound to its keysym (letters and digits are their own keysyms).
        if (const auto layout = KeyboardLayout::current(*input_))
            if (const auto code = layout->keyCode(PlatformKit::lowercased(*key->text), false))
                keycode = VirtualKeys::xKeycode(*code);
        if (!keycode)
            keycode = input_->bindSpareKeycode(std::uint32_t(static_cast<unsigned char>((*key->text)[0])));
    } else {
        keycode = VirtualKeys::xKeycode(key->code);
    }
    if (!keycode)
        co_return;
    input_->key(*keycode, true);
    input_->sync();
    co_await pause(hold);
    input_->key(*keycode, false);
    input_->sync();
}

Task<void> BrowserPopupMenu::highlight(std::size_t index, Pause pause) {
    const auto first = list();
    const std::size_t count = first ? first->elements.size() : 0;
    for (std::size_t attempt = 0; attempt < count + 2; ++attempt) {
        const auto now = list();
        if (!now)
            throw RecordingError::interrupted("The page's list closed. Look at the page.");
        if (now->selected == index) {
            target_->browserMenuHighlight = std::make_pair(windowID_, std::int64_t(index));
            co_return;
        }
        co_await key(!now->selected || *now->selected < index ? "down" : "up", pause, 30);
        co_await pause(70);
    }
    const auto last = list();
    const std::string title = last && index < last->titles.size() ? last->titles[index] : "the option";
    throw RecordingError::interrupted("The list's highlight did not reach \u201C" + title +
                                      "\u201D. Press escape and look at the page.");
}

Task<void> BrowserPopupMenu::waitClosed(Pause pause) {
    for (int check = 0; check < 20; ++check)
        if (isOpen())
            co_await pause(25);
}

Task<void> BrowserPopupMenu::choose(Pause pause) {
    if (const auto recorded = target_->browserMenuHighlight; recorded && recorded->first == windowID_) {
        const auto now = list();
        if (!now || !now->selected || std::int64_t(*now->selected) != recorded->second)
            co_await highlight(std::size_t(recorded->second), pause);
    }
    co_await key("return", pause, 40);
    co_await waitClosed(pause);
    target_->browserMenuHighlight.reset();
    target_->lastBrowserMenu.reset();
}

Task<void> BrowserPopupMenu::type(std::string text, Pause pause) {
    const std::string trimmed = PlatformKit::trimmingWhitespaceAndNewlines(text);
    const auto items = list();
    if (!items)
        throw RecordingError::interrupted("The page's list closed. Look at the page.");
    std::vector<CDPSelectField::Option> options;
    for (std::size_t i = 0; i < items->titles.size(); ++i)
        options.push_back({items->titles[i], !items->enabled[i]});
    const std::int64_t index = CDPSelectField::choice(trimmed, options);
    co_await highlight(std::size_t(index), pause);
    co_await pause(250);
    co_await choose(pause);
}

} // namespace RecordingKit
