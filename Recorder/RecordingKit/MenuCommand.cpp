#include "Recorder/RecordingKit/MenuCommand.h"

#include "PlatformKit/Accessibility/AccessibilityRoles.h"
#include "PlatformKit/Text/ASCIICase.h"
#include "PlatformKit/Text/Folding.h"
#include "PlatformKit/Text/Graphemes.h"
#include "PlatformKit/Text/WhiteSpace.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <map>

namespace RecordingKit::MenuCommand {

using PlatformKit::AccessibleItem;
using PlatformKit::AccessibleReference;
using RecordingCore::MenuPicture;
using RecordingCore::RecordingError;

namespace {

const char* const pathMessage =
    "menu names a menu and its item, for example \"Edit > Undo\" or \"Format > Font > Bold\".";
// The most elements of one application's tree that a menu command reads.
constexpr std::size_t treeLimit = 20000;
// Error numbers of the accessibility layer for a refused press: the element offers no
// action, or the application did not perform it.
constexpr int actionUnsupported = -25205;
constexpr int cannotComplete = -25204;

std::string joined(const std::vector<std::string>& names, const std::string& separator) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i ? separator : "") + names[i];
    return text;
}

std::string ellipsised(std::string text) {
    for (std::size_t at = text.find("..."); at != std::string::npos; at = text.find("...", at + 3))
        text.replace(at, 3, "\xE2\x80\xA6");
    return PlatformKit::lowercased(text);
}

// The application's tree, with each element's children in order.
struct Tree {
    std::vector<AccessibleItem> items;
    std::map<std::pair<std::string, std::string>, std::size_t> index;
    std::map<std::pair<std::string, std::string>, std::vector<std::size_t>> children;
    std::optional<std::size_t> menuBar;

    static std::optional<Tree> read(PlatformKit::AccessibilityBus& bus, std::int32_t processID) {
        const auto application = bus.application(processID);
        if (!application)
            return std::nullopt;
        Tree tree;
        tree.items = bus.items(*application, treeLimit);
        for (std::size_t i = 0; i < tree.items.size(); ++i)
            tree.index[key(tree.items[i].reference)] = i;
        for (std::size_t i = 0; i < tree.items.size(); ++i)
            tree.children[key(tree.items[i].parent)].push_back(i);
        for (auto& [parent, list] : tree.children)
            std::stable_sort(list.begin(), list.end(), [&](std::size_t a, std::size_t b) {
                return tree.items[a].indexInParent < tree.items[b].indexInParent;
            });
        for (std::size_t i = 0; i < tree.items.size() && !tree.menuBar; ++i)
            if (tree.word(i) == "AXMenuBar")
                tree.menuBar = i;
        return tree;
    }

    static std::pair<std::string, std::string> key(const AccessibleReference& r) { return {r.bus, r.path}; }

    std::string_view word(std::size_t i) const {
        std::optional<std::uint32_t> parentRole;
        if (auto parent = index.find(key(items[i].parent)); parent != index.end())
            parentRole = items[parent->second].role;
        return PlatformKit::accessibilityWords({items[i].role, items[i].states, parentRole, false}).role;
    }

    const std::vector<std::size_t>& childrenOf(std::size_t i) const {
        static const std::vector<std::size_t> none;
        auto found = children.find(key(items[i].reference));
        return found == children.end() ? none : found->second;
    }

    // The items below an element: its children, or the children of its one menu.
    std::vector<std::size_t> below(std::size_t i) const {
        const auto& list = childrenOf(i);
        if (list.size() == 1 && word(list[0]) == "AXMenu")
            return childrenOf(list[0]);
        return list;
    }

    std::string title(std::size_t i) const { return PlatformKit::trimmingWhitespaceAndNewlines(items[i].name); }
    bool enabled(std::size_t i) const { return items[i].states.has(PlatformKit::AccessibleState::enabled); }
};

std::string upperFirst(const std::string& text) { return PlatformKit::uppercasingFirstGrapheme(text); }

// The element of the path's last name, and every element on the way.
std::vector<std::size_t> walk(const Tree& tree, const std::vector<std::string>& names) {
    if (!tree.menuBar)
        throw RecordingError::invalid("The app shows no menu bar to Accessibility.");
    std::vector<std::size_t> chain;
    std::size_t current = *tree.menuBar;
    for (std::size_t n = 0; n < names.size(); ++n) {
        const std::vector<std::size_t> candidates = tree.below(current);
        std::vector<std::size_t> matches;
        for (std::size_t candidate : candidates)
            if (same(tree.title(candidate), names[n]))
                matches.push_back(candidate);
        if (matches.size() != 1) {
            const std::string place =
                n == 0 ? "the menu bar"
                       : "the menu " + joined(std::vector<std::string>(names.begin(), names.begin() + std::ptrdiff_t(n)), " > ");
            if (matches.size() > 1)
                throw RecordingError::invalid(std::to_string(matches.size()) + " items are called \"" + names[n] +
                                              "\" in " + place + ". No input sent.");
            std::vector<std::string> titles;
            for (std::size_t candidate : candidates)
                if (const std::string title = tree.title(candidate); !title.empty() && titles.size() < 24)
                    titles.push_back(title);
            throw RecordingError::invalid(upperFirst(place) + " has no item \"" + names[n] + "\". It has: " +
                                          joined(titles, ", ") + ". No input sent.");
        }
        current = matches.front();
        chain.push_back(current);
    }
    if (tree.word(current) != "AXMenuItem" || !tree.below(current).empty())
        throw RecordingError::invalid(joined(names, " > ") + " is a menu, not a command. Name one of its items. No input sent.");
    return chain;
}

} // namespace

std::vector<std::string> path(const std::vector<std::string>& names) {
    std::vector<std::string> result;
    for (const std::string& name : names)
        result.push_back(PlatformKit::trimmingWhitespaceAndNewlines(name));
    const bool valid = result.size() >= 2 && result.size() <= 6 &&
                       std::all_of(result.begin(), result.end(), [](const std::string& name) {
                           return !name.empty() && PlatformKit::graphemeCount(name) <= 128;
                       });
    if (!valid)
        throw RecordingError::invalid(pathMessage);
    return result;
}

std::vector<std::string> path(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find('>', start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            break;
        start = at + 1;
        if (parts.size() > 6)
            throw RecordingError::invalid(pathMessage);
    }
    return path(parts);
}

bool same(const std::optional<std::string>& title, const std::string& name) {
    return title && ellipsised(*title) == ellipsised(name);
}

AccessibleReference locate(PlatformKit::AccessibilityBus& bus, const std::vector<std::string>& names,
                           std::int32_t processID) {
    const std::optional<Tree> tree = Tree::read(bus, processID);
    if (!tree)
        throw RecordingError::invalid("The app shows no menu bar to Accessibility.");
    return tree->items[walk(*tree, names).back()].reference;
}

std::optional<std::string> choose(PlatformKit::AccessibilityBus& bus, PlatformKit::WindowSystem& windows,
                                  const std::vector<std::string>& names, std::int32_t processID,
                                  const std::function<void()>& willPress) {
    const std::optional<Tree> tree = Tree::read(bus, processID);
    if (!tree)
        throw RecordingError::invalid("The app shows no menu bar to Accessibility.");
    const std::size_t element = walk(*tree, names).back();
    const bool enabled = tree->enabled(element);
    const std::string whole = joined(names, " > ");
    bool frontmost = false;
    if (const auto active = windows.activeWindow())
        for (const auto& window : windows.windows())
            if (window.number == *active)
                frontmost = window.processID == processID;
    if (!enabled && frontmost)
        throw RecordingError::invalid(whole + " is unavailable in the app right now. No input sent.");
    const AccessibleReference reference = tree->items[element].reference;
    const std::vector<PlatformKit::AccessibleAction> actions = bus.actions(reference);
    std::optional<std::int32_t> press;
    for (std::size_t i = 0; i < actions.size() && !press; ++i)
        if (const std::string name = PlatformKit::asciiLowercased(actions[i].name);
            name == "click" || name == "press" || name == "activate")
            press = std::int32_t(i);
    if (willPress)
        willPress();
    if (!press)
        throw RecordingError::interrupted("The app did not take " + whole + " (Accessibility error " +
                                          std::to_string(actionUnsupported) + "); inspect before any retry.");
    if (!bus.doAction(reference, *press))
        throw RecordingError::interrupted("The app did not take " + whole + " (Accessibility error " +
                                          std::to_string(cannotComplete) + "); inspect before any retry.");
    if (!enabled)
        return "The app, in the background, reported " + whole +
               " as unavailable; its menus are checked only while it is frontmost. Check the result.";
    return std::nullopt;
}

std::optional<std::string> shortcut(const std::string& keyBinding) {
    // The accelerator is the last of GTK's three fields.
    std::string accelerator = keyBinding;
    if (const auto at = accelerator.rfind(';'); at != std::string::npos)
        accelerator = accelerator.substr(at + 1);
    std::string prefix;
    bool control = false, alt = false, shift = false, super = false;
    while (accelerator.size() > 2 && accelerator[0] == '<') {
        const auto end = accelerator.find('>');
        if (end == std::string::npos)
            return std::nullopt;
        const std::string modifier = PlatformKit::lowercased(accelerator.substr(1, end - 1));
        control |= modifier == "control" || modifier == "ctrl" || modifier == "primary";
        alt |= modifier == "alt" || modifier == "mod1";
        shift |= modifier == "shift";
        super |= modifier == "super" || modifier == "meta" || modifier == "mod4";
        accelerator.erase(0, end + 1);
    }
    if (accelerator.empty() || accelerator.size() > 16)
        return std::nullopt;
    static const std::map<std::string, std::string> named{
        {"escape", "\xE2\x8E\x8B"}, {"delete", "\xE2\x8C\xAB"}, {"backspace", "\xE2\x8C\xAB"},
        {"return", "\xE2\x86\xA9"}, {"kp_enter", "\xE2\x8C\xA4"}, {"tab", "\xE2\x87\xA5"}, {"space", "SPACE"}};
    std::string key;
    if (auto found = named.find(PlatformKit::lowercased(accelerator)); found != named.end())
        key = found->second;
    else if (PlatformKit::graphemeCount(accelerator) == 1)
        key = PlatformKit::uppercased(accelerator);
    else
        return std::nullopt;
    for (unsigned char c : key)
        if (c < 0x20 || c == 0x7F)
            return std::nullopt;
    if (control)
        prefix += "\xE2\x8C\x83";
    if (alt)
        prefix += "\xE2\x8C\xA5";
    if (shift)
        prefix += "\xE2\x87\xA7";
    if (super)
        prefix += "\xE2\x8C\x98";
    return prefix + key;
}

std::optional<MenuPicture> picture(PlatformKit::AccessibilityBus& bus, const std::vector<std::string>& names,
                                   std::int32_t processID) {
    const std::optional<Tree> tree = Tree::read(bus, processID);
    if (!tree || !tree->menuBar)
        return std::nullopt;
    MenuPicture result;
    result.path = names;
    std::size_t current = *tree->menuBar;
    for (std::size_t n = 0; n < names.size(); ++n) {
        const std::vector<std::size_t> items = tree->below(current);
        if (items.empty())
            return std::nullopt;
        const auto chosen = std::find_if(items.begin(), items.end(),
                                         [&](std::size_t i) { return same(tree->title(i), names[n]); });
        if (chosen == items.end())
            return std::nullopt;
        const std::int64_t at = chosen - items.begin();
        if (n == 0) {
            std::vector<std::string> titles;
            std::optional<std::int64_t> chosenIndex;
            for (std::size_t i = 0; i < items.size() && titles.size() < 24; ++i) {
                const std::string title = tree->title(items[i]);
                if (title.empty())
                    continue;
                if (std::int64_t(i) == at)
                    chosenIndex = std::int64_t(titles.size());
                titles.push_back(i == 0 && PlatformKit::lowercased(title) == "apple" ? std::string(MenuPicture::logoTitle)
                                                                                       : PlatformKit::graphemePrefix(title, 64));
            }
            if (chosenIndex) {
                result.barTitles = titles;
                result.chosenBarIndex = chosenIndex;
            }
        } else {
            const std::int64_t count = std::int64_t(items.size());
            const std::int64_t start = std::max<std::int64_t>(0, std::min(count - 40, at - 20));
            const std::int64_t end = std::min(start + 40, count);
            MenuPicture::Menu menu;
            for (std::int64_t i = start; i < end; ++i) {
                const std::size_t element = items[std::size_t(i)];
                MenuPicture::Item item;
                item.title = PlatformKit::graphemePrefix(tree->title(element), 128);
                for (const auto& action : bus.actions(tree->items[element].reference))
                    if (!item.shortcut && !action.keyBinding.empty())
                        item.shortcut = shortcut(action.keyBinding);
                item.enabled = tree->enabled(element);
                item.submenu = !tree->below(element).empty();
                menu.items.push_back(std::move(item));
            }
            menu.chosen = at - start;
            result.menus.push_back(std::move(menu));
        }
        current = *chosen;
    }
    if (!result.valid())
        return std::nullopt;
    return result;
}

} // namespace RecordingKit::MenuCommand
