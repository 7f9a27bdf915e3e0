#include "Recorder/RecordingCore/AppDialogPolicy.h"

#include "Recorder/RecordingCore/CaptureTransform.h"
#include "Recorder/RecordingCore/RecorderText.h"
#include "Recorder/RecordingCore/SharingIndicator.h"

#include <array>
#include <cmath>

namespace RecordingCore {

namespace {

constexpr std::array<std::string_view, 2> attachmentWords = {"popover", "list"};
constexpr std::array<std::string_view, 2> dialogRoles = {"AXSheet", "AXPopover"};
constexpr std::array<std::string_view, 5> dialogSubroles = {"AXDialog", "AXSystemDialog", "AXFloatingWindow",
                                                            "AXSystemFloatingWindow", "AXPopover"};
// The file-chooser backends of the desktop portal; the portal front end itself draws
// nothing.
constexpr std::array<std::string_view, 4> fileChooserBackends = {
    "xdg-desktop-portal-gtk", "xdg-desktop-portal-gnome", "xdg-desktop-portal-kde", "xdg-desktop-portal-lxqt"};
constexpr std::array<std::string_view, 5> editShortcutCharacters = {"a", "z", "x", "c", "v"};

template <std::size_t N>
bool oneOf(const std::array<std::string_view, N>& words, const std::optional<std::string>& text) {
    if (!text)
        return false;
    for (const auto word : words)
        if (*text == word)
            return true;
    return false;
}

bool onAppLayer(std::int64_t layer) { return AppDialogPolicy::isOverlayLayer(layer); }

} // namespace

std::string_view toString(AppDialogPolicy::Attachment value) {
    return attachmentWords[static_cast<std::size_t>(value)];
}
std::optional<AppDialogPolicy::Attachment> parseAppDialogAttachment(std::string_view word) {
    return caseOfWord<AppDialogPolicy::Attachment>(attachmentWords, word);
}

bool AppDialogPolicy::isOverlayLayer(std::int64_t layer) { return layer >= 0 && layer < menuBarOverlayLayer; }

bool AppDialogPolicy::selectable(std::int64_t layer, bool regularApp) {
    if (layer == 0)
        return true;
    if (layer == 3 || layer == 8)
        return regularApp;
    return false;
}

bool AppDialogPolicy::sharesTabPlace(const CoordinateRect& a, const CoordinateRect& b) {
    // Comparisons with NaN are false; an infinite difference is never below the limits.
    return std::fabs(a.x - b.x) < 1 && std::fabs(a.y - b.y) < 1 && std::fabs(a.width - b.width) < 1 &&
           std::fabs(a.height - b.height) <= 60;
}

bool AppDialogPolicy::visible(const CoordinateRect& rect, const CoordinateRect& container) {
    const CursorPoint centre{rect.x + rect.width * 0.5, rect.y + rect.height * 0.5};
    return contains(container, centre);
}

std::vector<AppDialogPolicy::WindowRow> AppDialogPolicy::appWindows(const std::vector<WindowRow>& above,
                                                                   std::int32_t processID) {
    std::vector<WindowRow> rows;
    for (const auto& row : above)
        if (row.processID == processID && onAppLayer(row.layer))
            rows.push_back(row);
    return rows;
}

std::optional<AppDialogPolicy::WindowRow> AppDialogPolicy::menu(const CursorPoint& point,
                                                                const std::vector<WindowRow>& above,
                                                                std::int32_t processID) {
    for (const auto& row : above)
        if (row.processID == processID && row.layer == menuLayer && contains(row.bounds, point))
            return row;
    return std::nullopt;
}

std::optional<AppDialogPolicy::WindowRow> AppDialogPolicy::topAppWindow(const CursorPoint& point,
                                                                        const std::vector<WindowRow>& above,
                                                                        std::int32_t processID) {
    for (const auto& row : above)
        if (row.processID == processID && (row.layer == menuLayer || onAppLayer(row.layer)) &&
            contains(row.bounds, point))
            return row;
    return std::nullopt;
}

std::vector<AppDialogPolicy::WindowRow> AppDialogPolicy::withoutSharingIndicators(const std::vector<WindowRow>& rows,
                                                                                 std::int32_t processID,
                                                                                 const CoordinateRect& selected) {
    std::vector<CoordinateRect> references;
    for (const auto& row : rows)
        if (row.processID == processID)
            references.push_back(row.bounds);
    references.push_back(selected);
    std::vector<WindowRow> kept;
    for (const auto& row : rows)
        if (row.processID != processID || !SharingIndicator::isIndicator(row.bounds, references))
            kept.push_back(row);
    return kept;
}

bool AppDialogPolicy::isDialog(const std::optional<std::string>& role, const std::optional<std::string>& subrole) {
    return oneOf(dialogRoles, role) || oneOf(dialogSubroles, subrole);
}

bool AppDialogPolicy::isInlineChildEditor(const std::optional<std::string>& role,
                                          const std::optional<std::string>& subrole,
                                          const std::optional<std::string>& title, std::int64_t layer,
                                          const CoordinateRect& bounds, const CoordinateRect& selected) {
    if (role != "AXWindow")
        return false;
    if (!(bounds.width > 0 && bounds.height > 0 && bounds.width < selected.width * 0.75 &&
          bounds.height < selected.height * 0.65))
        return false;
    if (!visible(bounds, selected))
        return false;
    if (layer >= 1 && layer <= 23)
        return true;
    if (subrole && !subrole->empty() && *subrole != "AXUnknown")
        return false;
    return isBlank(title.value_or(""));
}

std::optional<AppDialogPolicy::WindowRow> AppDialogPolicy::receiver(const CursorPoint& point,
                                                                    const std::vector<WindowRow>& above,
                                                                    std::int32_t processID,
                                                                    const std::optional<CoordinateRect>& picture,
                                                                    const DialogPredicate& isDialog) {
    if (picture && !contains(*picture, point))
        return std::nullopt;
    for (const auto& row : appWindows(above, processID)) {
        if (!contains(row.bounds, point))
            continue;
        // Only the front-most window under the point can receive; the search stops here.
        if (picture && !visible(row.bounds, *picture))
            return std::nullopt;
        if (!isDialog(row.windowID))
            return std::nullopt;
        return row;
    }
    return std::nullopt;
}

bool AppDialogPolicy::admitsKeyboard(std::uint32_t focused, const std::vector<WindowRow>& above,
                                     std::int32_t processID, const std::optional<CoordinateRect>& picture,
                                     const DialogPredicate& isDialog) {
    for (const auto& row : appWindows(above, processID)) {
        if (row.windowID != focused)
            continue;
        if (picture && !visible(row.bounds, *picture))
            return false;
        return isDialog(row.windowID);
    }
    return false;
}

std::optional<AppDialogPolicy::Attachment> AppDialogPolicy::attachment(const std::vector<ChainLink>& chain,
                                                                       std::uint32_t selected) {
    if (chain.empty() || chain.front().windowID == selected)
        return std::nullopt;
    Attachment kind = chain.front().role == "AXPopover" ? Attachment::popover : Attachment::list;
    for (std::size_t i = 1; i < chain.size(); ++i) {
        const auto& ancestor = chain[i];
        if (ancestor.windowID == selected)
            return kind;
        if (ancestor.role == "AXWindow" || ancestor.role == "AXApplication")
            return std::nullopt;
        if (ancestor.role == "AXPopover")
            kind = Attachment::popover;
    }
    return std::nullopt;
}

bool AppDialogPolicy::isPanelService(std::string_view executablePath) {
    // Installed by the system's packages: under /usr/libexec/ or /usr/lib/ (Debian puts
    // some backends in a multiarch libexec folder below /usr/lib/).
    if (!executablePath.starts_with("/usr/libexec/") && !executablePath.starts_with("/usr/lib/"))
        return false;
    const auto name = executablePath.substr(executablePath.rfind('/') + 1);
    for (const auto backend : fileChooserBackends)
        if (name == backend)
            return true;
    return false;
}

std::optional<AppDialogPolicy::WindowRow> AppDialogPolicy::contentHost(const WindowRow& dialog,
                                                                       const std::vector<WindowRow>& offScreen,
                                                                       const PanelServicePredicate& isPanelService) {
    for (const auto& row : offScreen)
        if (row.processID != dialog.processID && row.bounds.x == dialog.bounds.x &&
            row.bounds.y == dialog.bounds.y && row.bounds.width == dialog.bounds.width &&
            row.bounds.height == dialog.bounds.height && isPanelService(row.processID))
            return row;
    return std::nullopt;
}

bool AppDialogPolicy::isEditShortcut(const std::optional<std::string>& character, bool command, bool control,
                                     bool option) {
    // The edit shortcuts of Linux applications are control chords (Ctrl+C copies); the
    // command key (Super) edits nothing.
    return control && !command && !option && oneOf(editShortcutCharacters, character);
}

} // namespace RecordingCore
