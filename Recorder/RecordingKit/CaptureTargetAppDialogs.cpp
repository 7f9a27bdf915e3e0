// The windows above the selected one that belong to a take, and who receives the pointer.
#include "Recorder/RecordingCore/AppDialogPolicy.h"
#include "Recorder/RecordingKit/CaptureTarget.h"
#include "Recorder/RecordingKit/CaptureTargetDesktop.h"

#include <unistd.h>

#include <climits>

namespace RecordingKit {

using namespace RecordingCore;
using Row = AppDialogPolicy::WindowRow;

std::optional<CoordinateRect> CaptureTarget::dialogPicture() const {
    if (offCamera)
        return std::nullopt;
    return CoordinateRect{transform.x, transform.y, transform.width, transform.height};
}

std::vector<Row> CaptureTarget::windowsAbove() {
    const auto windows = systemWindows();
    const auto displays = systemDisplays();
    std::vector<Row> rows;
    bool found = false;
    for (const auto& window : windows) {
        if (window.number == options_.windowID) {
            found = true;
            break;
        }
        if (!window.viewable)
            continue;
        if (const auto row = rowOf(window, displays))
            rows.push_back(*row);
    }
    if (!found)
        return {};
    return AppDialogPolicy::withoutSharingIndicators(rows, options_.processID, windowBounds_);
}

std::optional<Row> CaptureTarget::windowRow(std::uint32_t windowID) {
    const auto displays = systemDisplays();
    for (const auto& window : systemWindows())
        if (window.number == windowID)
            return rowOf(window, displays);
    return std::nullopt;
}

std::optional<Row> CaptureTarget::panelHost(const Row& row) {
    // The file-chooser service draws an application's open or save dialog in a window of
    // its own process that it makes transient for the application's window.
    const auto windows = systemWindows();
    const auto displays = systemDisplays();
    const auto hosts = [&](const PlatformKit::SystemWindow& window) {
        return window.transientFor == row.windowID && window.processID && *window.processID != row.processID &&
               isPanelService(*window.processID);
    };
    if (const auto cached = dialogHosts.find(row.windowID); cached != dialogHosts.end())
        for (const auto& window : windows)
            if (window.number == cached->second && hosts(window))
                return rowOf(window, displays);
    for (const auto& window : windows)
        if (hosts(window))
            if (const auto host = rowOf(window, displays)) {
                dialogHosts[row.windowID] = host->windowID;
                return host;
            }
    return std::nullopt;
}

std::optional<Row> CaptureTarget::selectedWindowHost() {
    if (!showsAppWindows)
        return std::nullopt;
    if (!selectedHost)
        selectedHost = panelHost(Row{options_.windowID, options_.processID, 0, windowBounds_});
    return *selectedHost;
}

std::set<std::int32_t> CaptureTarget::panelServices() {
    std::set<std::int32_t> services;
    if (!showsAppWindows)
        return services;
    if (const auto host = selectedWindowHost())
        services.insert(host->processID);
    for (const auto& row : AppDialogPolicy::appWindows(windowsAbove(), options_.processID))
        if (const auto host = panelHost(row))
            services.insert(host->processID);
    return services;
}

std::optional<Row> CaptureTarget::menuReceiver(const CursorPoint& point) {
    if (!showsAppWindows)
        return std::nullopt;
    const auto above = windowsAbove();
    if (const auto menu = AppDialogPolicy::menu(point, above, options_.processID))
        return menu;
    for (const auto& row : above) {
        if (row.layer != AppDialogPolicy::menuLayer || !contains(row.bounds, point))
            continue;
        if (isPanelService(row.processID)) {
            if (panelServices().count(row.processID))
                return row;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<Row> CaptureTarget::dialogReceiver(const CursorPoint& point) {
    if (!showsAppWindows)
        return std::nullopt;
    return AppDialogPolicy::receiver(point, windowsAbove(), options_.processID, dialogPicture(),
                                     [this](std::uint32_t id) { return isDialogWindow(id); });
}

bool CaptureTarget::isDialogWindow(std::uint32_t windowID) {
    if (const auto cached = dialogRoles.find(windowID); cached != dialogRoles.end())
        return cached->second;
    const auto t = tree(options_.processID);
    if (!t)
        return false;
    const auto element = t->windowElement(windowID);
    if (!element)
        return false;
    const std::optional<std::string> role = t->role(*element);
    const auto subrole = t->subrole(*element);
    bool dialog = AppDialogPolicy::isDialog(role, subrole);
    if (!dialog) {
        const auto row = windowRow(windowID);
        if (row)
            dialog = panelHost(*row).has_value() ||
                     AppDialogPolicy::isInlineChildEditor(role, subrole, t->item(*element).name, row->layer, row->bounds,
                                                          windowBounds_);
    }
    dialogRoles[windowID] = dialog;
    return dialog;
}

std::optional<Row> CaptureTarget::popoverReceiver(const CursorPoint& point) {
    if (!showsAppWindows)
        return std::nullopt;
    const auto top = AppDialogPolicy::topAppWindow(point, windowsAbove(), options_.processID);
    if (!top || top->layer == AppDialogPolicy::menuLayer || isDialogWindow(top->windowID))
        return std::nullopt;
    if (const auto cached = popoverWindows.find(top->windowID); cached != popoverWindows.end())
        return cached->second ? top : std::nullopt;
    const auto t = tree(options_.processID);
    if (!t)
        return std::nullopt;
    const auto element = elementAt(*t, point);
    if (!element || t->windowNumber(*element) != top->windowID)
        return std::nullopt;
    const bool attached = attachment(*element).has_value();
    popoverWindows[top->windowID] = attached;
    return attached ? top : std::nullopt;
}

std::optional<AppDialogPolicy::Attachment> CaptureTarget::attachment(const PlatformKit::AccessibleReference& element) {
    const auto t = tree(options_.processID);
    if (!t)
        return std::nullopt;
    std::vector<AppDialogPolicy::ChainLink> chain;
    std::optional<std::size_t> at = t->find(element);
    while (at && chain.size() < 40) {
        chain.push_back({t->role(*at), t->windowNumber(*at)});
        at = t->parentOf(*at);
    }
    if (at == std::nullopt && chain.size() < 40 && !chain.empty())
        chain.push_back({std::string("AXApplication"), std::nullopt});
    return AppDialogPolicy::attachment(chain, options_.windowID);
}

CaptureTarget::PointerReceiver CaptureTarget::pointerReceiver(const CursorPoint& point) {
    const auto of = [](const Row& row) { return PointerReceiver{row.processID, row.windowID, {row.bounds.x, row.bounds.y}}; };
    if (const auto menu = menuReceiver(point))
        return of(*menu);
    if (const auto popover = popoverReceiver(point))
        return of(*popover);
    if (const auto dialog = dialogReceiver(point)) {
        if (const auto host = panelHost(*dialog))
            return of(*host);
        return of(*dialog);
    }
    if (const auto host = selectedWindowHost())
        return of(*host);
    return {options_.processID, options_.windowID, {windowBounds_.x, windowBounds_.y}};
}

std::vector<PlatformKit::AccessibleReference> CaptureTarget::dialogAXWindows() {
    if (!showsAppWindows)
        return {};
    const auto picture = dialogPicture();
    std::vector<Row> kept;
    for (const auto& row : AppDialogPolicy::appWindows(windowsAbove(), options_.processID))
        if (isDialogWindow(row.windowID) && (!picture || AppDialogPolicy::visible(row.bounds, *picture)))
            kept.push_back(row);
    std::vector<PlatformKit::AccessibleReference> result;
    if (kept.empty())
        return result;
    const auto t = tree(options_.processID);
    if (!t)
        return result;
    for (const auto& row : kept)
        if (const auto element = t->windowElement(row.windowID))
            result.push_back(t->item(*element).reference);
    return result;
}

std::uint32_t CaptureTarget::windowFocusTarget() {
    if (!showsAppWindows)
        return options_.windowID;
    const auto t = tree(options_.processID);
    if (!t)
        return options_.windowID;
    const auto focused = t->focusedWindow();
    const auto number = focused ? t->windowNumber(*focused) : std::nullopt;
    if (number && *number != options_.windowID &&
        AppDialogPolicy::admitsKeyboard(*number, windowsAbove(), options_.processID, dialogPicture(),
                                        [this](std::uint32_t id) { return isDialogWindow(id); }))
        return *number;
    return options_.windowID;
}

bool CaptureTarget::drawsWindowContent(std::int32_t processID) {
    if (processID == options_.processID)
        return true;
    if (showsAppWindows && isPanelService(processID))
        return true;
    return screen && std::find(screen->processIDs.begin(), screen->processIDs.end(), processID) != screen->processIDs.end();
}

std::optional<CoordinateRect> CaptureTarget::windowContentRect() const {
    if (!screen && !showsAppWindows && !showsBrowserPopups && !panelServiceFilter &&
        options_.captureMode == CaptureMode::window)
        return sourceRect;
    return std::nullopt;
}

std::optional<PlatformKit::AccessibleReference> CaptureTarget::elementAt(const AccessibleTree& t, const CursorPoint& point) {
    if (!desktop_.accessibility || !point.isFinite())
        return std::nullopt;
    for (const auto& window : systemWindows()) {
        if (!window.viewable || window.processID != t.processID() || !window.frame.contains(point.x, point.y))
            continue;
        const auto element = t.windowElement(window.number);
        if (!element)
            return std::nullopt;
        return desktop_.accessibility->elementAtPoint(t.item(*element).reference, point.x, point.y);
    }
    return std::nullopt;
}

std::pair<CursorShape, std::string> CaptureTarget::cursorShape(const CursorPoint& point, std::optional<CursorShape> hint) {
    if (hint)
        return {*hint, "explicit"};
    const std::pair<CursorShape, std::string> fallback{CursorShape::arrow, "fallback"};
    const auto resolveAt = [&](const AccessibleTree& t, const PlatformKit::AccessibleReference& element) {
        const auto i = t.find(element);
        if (!i)
            return std::pair<CursorShape, std::string>{
                CursorSemantics::resolve(std::nullopt, true, std::nullopt, CursorSemanticAction::hover), "fallback"};
        const bool enabled = t.item(*i).states.has(PlatformKit::AccessibleState::enabled) ||
                             t.item(*i).states.has(PlatformKit::AccessibleState::sensitive);
        return std::pair<CursorShape, std::string>{
            CursorSemantics::resolve(t.role(*i), enabled, std::nullopt, CursorSemanticAction::hover), "accessibility-role"};
    };
    if (screen) {
        const auto top = topWindow(point);
        if (!top || !top->processID ||
            std::find(screen->processIDs.begin(), screen->processIDs.end(), *top->processID) == screen->processIDs.end())
            return fallback;
        const auto t = tree(*top->processID);
        const auto element = t ? elementAt(*t, point) : std::nullopt;
        return element ? resolveAt(*t, *element) : fallback;
    }
    const auto t = tree(options_.processID);
    const auto element = t ? elementAt(*t, point) : std::nullopt;
    if (!element)
        return fallback;
    const auto number = t->windowNumber(*element);
    if (!number || *number != options_.windowID) {
        if (!showsAppWindows || (!dialogReceiver(point) && !popoverReceiver(point)))
            return fallback;
    }
    return resolveAt(*t, *element);
}

} // namespace RecordingKit
