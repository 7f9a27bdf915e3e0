#pragma once
// Which of the windows above a take's selected window belong to the take: the one that
// receives the pointer at a point, whether the focused window may receive keys, the
// application's menus and dialogs, screen-sharing indicators to ignore, and the window of
// the file-chooser service that draws an open or save dialog. Pure functions of window
// rows (front-most first) and accessibility attributes; the capture target reads the
// window list and the accessibility tree and passes them in.
#include "Recorder/RecordingCore/CursorGeometry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RecordingCore {

struct AppDialogPolicy {
    // One window of the window list.
    struct WindowRow {
        std::uint32_t windowID = 0;
        std::int32_t processID = 0;
        std::int64_t layer = 0;
        CoordinateRect bounds;

        bool operator==(const WindowRow&) const = default;
    };

    // How an accessibility element outside the selected window hangs off it.
    enum class Attachment { popover, list };

    // One element of an accessibility ancestor chain: its role and the window it lies in.
    struct ChainLink {
        std::optional<std::string> role;
        std::optional<std::uint32_t> windowID;
    };

    using DialogPredicate = std::function<bool(std::uint32_t windowID)>;
    using PanelServicePredicate = std::function<bool(std::int32_t processID)>;

    // The layers of an application's own windows and dialogs, of the top-edge bar, and of
    // open menus.
    static constexpr std::int64_t dialogLayers[] = {0, 3, 8};
    static constexpr std::int64_t menuBarOverlayLayer = 24;
    static constexpr std::int64_t menuLayer = 101;

    // 0 ≤ layer < 24.
    static bool isOverlayLayer(std::int64_t layer);
    // Layer 0 always; layers 3 and 8 for a regular application.
    static bool selectable(std::int64_t layer, bool regularApp);
    // Two places of one tab: same origin and width within a point, heights within 60.
    static bool sharesTabPlace(const CoordinateRect& a, const CoordinateRect& b);
    // The rectangle's centre lies in the valid container.
    static bool visible(const CoordinateRect& rect, const CoordinateRect& container);

    static std::vector<WindowRow> appWindows(const std::vector<WindowRow>& above, std::int32_t processID);
    static std::optional<WindowRow> menu(const CursorPoint& point, const std::vector<WindowRow>& above,
                                         std::int32_t processID);
    static std::optional<WindowRow> topAppWindow(const CursorPoint& point, const std::vector<WindowRow>& above,
                                                 std::int32_t processID);
    // The rows without the recorded application's small indicator windows over the corner
    // of one of its windows or of the selected rectangle.
    static std::vector<WindowRow> withoutSharingIndicators(const std::vector<WindowRow>& rows, std::int32_t processID,
                                                           const CoordinateRect& selected);

    static bool isDialog(const std::optional<std::string>& role, const std::optional<std::string>& subrole);
    // A completion list or in-place editor opened as a child window of the selected one.
    static bool isInlineChildEditor(const std::optional<std::string>& role, const std::optional<std::string>& subrole,
                                    const std::optional<std::string>& title, std::int64_t layer,
                                    const CoordinateRect& bounds, const CoordinateRect& selected);

    // The dialog of the recorded application that receives a pointer event at the point;
    // none when the front-most application window there is not an admitted dialog.
    static std::optional<WindowRow> receiver(const CursorPoint& point, const std::vector<WindowRow>& above,
                                             std::int32_t processID, const std::optional<CoordinateRect>& picture,
                                             const DialogPredicate& isDialog);
    static bool admitsKeyboard(std::uint32_t focused, const std::vector<WindowRow>& above, std::int32_t processID,
                               const std::optional<CoordinateRect>& picture, const DialogPredicate& isDialog);

    // How an element, given with its ancestors from the element up, hangs off the
    // selected window; none when it lies in that window or belongs to another window.
    static std::optional<Attachment> attachment(const std::vector<ChainLink>& chain, std::uint32_t selected);

    // Whether the executable is a desktop portal's file-chooser backend, whose process
    // draws the open and save dialogs of sandboxed and portal-using applications.
    static bool isPanelService(std::string_view executablePath);
    // The service's window that holds the dialog's content: same bounds, another process.
    static std::optional<WindowRow> contentHost(const WindowRow& dialog, const std::vector<WindowRow>& offScreen,
                                                const PanelServicePredicate& isPanelService);

    // Select all, undo, cut, copy or paste with the shortcut modifier alone.
    static bool isEditShortcut(const std::optional<std::string>& character, bool command, bool control, bool option);
};

std::string_view toString(AppDialogPolicy::Attachment);
std::optional<AppDialogPolicy::Attachment> parseAppDialogAttachment(std::string_view);

} // namespace RecordingCore
