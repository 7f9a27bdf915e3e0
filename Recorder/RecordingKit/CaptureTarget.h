#pragma once
// What a take films and where its input may go. A capture target is resolved from a take's
// checked options: the window or area filmed, the filters and transforms of the movie and
// of the agent's pictures, the recorded process with its start time and the display it
// lies on, and the state the input checks, dialog handling and real-input bookkeeping keep
// while the take runs. It lives on the recorder's executor and is used from there only.
//
// The target reads the desktop through the window system (X) and the accessibility bus
// (AT-SPI) it was resolved with; both must outlive it.
#include "PlatformKit/Accessibility/AccessibilityBus.h"
#include "PlatformKit/Pictures/PixelPicture.h"
#include "PlatformKit/X11/RunningApplications.h"
#include "PlatformKit/X11/WindowSystem.h"
#include "Recorder/RecordingCore/AppDialogPolicy.h"
#include "Recorder/RecordingCore/CaptureGeometry.h"
#include "Recorder/RecordingCore/CaptureTransform.h"
#include "Recorder/RecordingCore/CursorGeometry.h"
#include "Recorder/RecordingCore/CursorTrackDocument.h"
#include "Recorder/RecordingCore/DesktopRecordingLock.h"
#include "Recorder/RecordingCore/JournalEvent.h"
#include "Recorder/RecordingCore/NativeDialogHandoff.h"
#include "Recorder/RecordingCore/RecorderExecutor.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/AccessibleTree.h"
#include "Recorder/RecordingKit/CaptureFilter.h"
#include "Recorder/RecordingKit/NativeDialogState.h"
#include "Recorder/RecordingKit/RecordableWindows.h"
#include "Recorder/RecordingKit/RecordingOptions.h"
#include "Recorder/RecordingKit/VirtualInputTarget.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace RecordingKit {

// The desktop a target reads: its windows, displays and applications, and their
// accessibility trees (absent when the desktop has no accessibility bus).
struct CaptureDesktop {
    PlatformKit::WindowSystem* windows = nullptr;
    PlatformKit::AccessibilityBus* accessibility = nullptr;
};

// The area, apps, display and backdrop of a screen or desktop take.
struct ScreenTarget {
    RecordingCore::CoordinateRect area;
    std::vector<std::int32_t> processIDs;
    PlatformKit::SystemDisplay display;
    // Shown where none of the take's apps has a window; absent for a desktop take and
    // when the request names no background.
    std::optional<PlatformKit::PixelPicture> backdrop;
    std::optional<DesktopCapture> desktop;
    // The process of the desktop's dock or panel, when a desktop take shows it.
    std::optional<std::int32_t> dockProcessID;

    // The backdrop scaled to fill width × height pixels, centred and cropped; absent
    // without a backdrop.
    std::optional<PlatformKit::PixelPicture> backdropAt(int width, int height) const;
    // The display's menu bar (its top-edge bar) clipped to the area; absent without one.
    std::optional<RecordingCore::CoordinateRect> menuBar(const std::vector<PlatformKit::SystemWindow>& windowsFrontFirst) const;
};

class CaptureTarget final : public VirtualInputTarget {
public:
    using PointerReceiver = RecordingKit::PointerReceiver;

    // What geometry repair did: the window followed (old, new), the prepared frame
    // restored, or a larger frame the app keeps accepted (its size).
    struct GeometryRepair {
        std::optional<std::pair<std::uint32_t, std::uint32_t>> followed;
        bool restored = false;
        std::optional<PlatformKit::ScreenSize> keptSize;
        bool operator==(const GeometryRepair&) const = default;
    };

    CaptureTarget(CaptureDesktop desktop, RivavuviVurordingOptions options, CaptureFilter filter,
                  RecordingCore::CaptureTransform transform, RecordingCore::CoordinateRect windowBounds,
                  std::uint32_t displayID, std::uint64_t launchDate, CaptureFilter observationFilter,
                  RecordingCore::CaptureTransform observationTransform,
                  std::optional<RecordingCore::CoordinateRect> sourceRect,
                  std::optional<RecordingCore::CoordinateRect> observationSourceRect, bool showsAppWindows,
                  bool showsBrowserPopups, std::optional<ScreenTarget> screen);

    // Resolution. Throws RecordingError, CaptureSizeMismatch or a callee's error; nothing
    // is left behind when it fails.
    static std::unique_ptr<CaptureTarget> resolve(CaptureDesktop desktop, const RivavuviVurordingOptions& options,
                                                  bool requireForeground);

    // A screen take: the area of the display with the take's apps alone on their backdrop.
    static std::unique_ptr<CaptureTarget> resolveScreen(CaptureDesktop desktop, const RivavuviVurordingOptions& options,
                                                        const ScreenCapture& screen,
                                                        const std::vector<PlatformKit::SystemWindow>& windows,
                                                        const PlatformKit::SystemWindow& window,
                                                        const PlatformKit::SystemDisplay& display,
                                                        std::uint64_t launchDate);
    // The accessible windows of a screen take's apps that show within its area, front first.
    std::vector<PlatformKit::AccessibleReference> screenAXWindows();
    // Rectangles the pointer-control panel should keep clear of, with their weights.
    std::vector<std::pair<RecordingCore::CoordinateRect, double>> pointerPanelAvoidance();
    // The process that owns a point: the owner of the front window there (the element's
    // process when accessibility names one), the dock's process on the dock, else 0.
    static std::int32_t screenOwner(CaptureDesktop desktop, const RecordingCore::CursorPoint& point);
    // The frame of a display's menu bar: a dock window along its top edge (within a point
    // of its top-left corner) lower than 80 points; absent without one.
    static std::optional<RecordingCore::CoordinateRect> menuBarFrame(
        const PlatformKit::SystemDisplay& display, const std::vector<PlatformKit::SystemWindow>& windowsFrontFirst,
        const std::vector<PlatformKit::SystemDisplay>& displays);
    // The pixel rectangle of a global rectangle within a screen take's frames at a scale.
    std::optional<RecordingCore::CoordinateRect> screenStripPlacement(const RecordingCore::CoordinateRect& rect,
                                                                      double scale) const;
    // Just right of the front app's menu titles, when the front app is one of the take's.
    std::optional<double> screenMenusEnd();
    // The part of the area under the open menus of a screen take's apps.
    std::optional<RecordingCore::CoordinateRect> screenOpenMenus();

    RecordingCore::ResolvedCaptureGeometry captureGeometry() const;

    // The front application's process is the one, or the process has the active window.
    static bool isFrontmost(CaptureDesktop desktop, std::int32_t processID);
    // Minimum x, minimum y, width and height each differ by less than 0.25 point.
    static bool sameBounds(const RecordingCore::CoordinateRect& a, const RecordingCore::CoordinateRect& b);

    // ---- Content area, usable area and even sizes.
    // Width and height of the usable area of the first display (in the desktop's order)
    // that holds the rectangle's centre, minimum edges included and maximum edges excluded.
    static std::optional<PlatformKit::ScreenSize> usableArea(const RecordingCore::CoordinateRect& window,
                                                             const std::vector<PlatformKit::SystemDisplay>& displays);
    // The display holds the whole window, edges included.
    static bool displayHoldsWindow(const PlatformKit::SystemDisplay& display, const RecordingCore::CoordinateRect& window);
    // A length made an even number of pixels at the scale (pixels per point; 1 when not
    // positive and finite), at least 16 pixels, given back in points.
    static double evenPixels(double points, double scale);
    // A length in points as messages write it: whole numbers plain, else two decimals.
    static std::string points(double value);
    // The message for a window its app keeps at one size.
    static std::string fixedSizeMessage(const PlatformKit::ScreenSize& size, bool moved);
    // The frame of an accessibility element in global points, none when it cannot be read.
    std::optional<RecordingCore::CoordinateRect> elementRectangle(const PlatformKit::AccessibleReference& element) const;

    // ---- Recordable windows and displays.
    // The windows a take could film, sorted by application, title and number.
    static std::vector<RecordingWindowChoice> windows(CaptureDesktop desktop, std::optional<std::int32_t> processID);
    // The frames of the active displays, in the desktop's order. Throws RecordingError
    // interrupted when they cannot be read.
    static std::vector<RecordingCore::CoordinateRect> displayBounds(CaptureDesktop desktop);
    std::vector<RecordingCore::CoordinateRect> displayBounds() const override;

    // ---- App dialogs, panels and input receivers.
    std::vector<RecordingCore::AppDialogPolicy::WindowRow> windowsAbove();
    std::optional<RecordingCore::AppDialogPolicy::WindowRow> panelHost(const RecordingCore::AppDialogPolicy::WindowRow& row);
    std::optional<RecordingCore::AppDialogPolicy::WindowRow> selectedWindowHost();
    std::set<std::int32_t> panelServices();
    std::optional<RecordingCore::AppDialogPolicy::WindowRow> menuReceiver(const RecordingCore::CursorPoint& point);
    std::optional<RecordingCore::AppDialogPolicy::WindowRow> dialogReceiver(const RecordingCore::CursorPoint& point);
    bool isDialogWindow(std::uint32_t windowID);
    std::optional<RecordingCore::AppDialogPolicy::WindowRow> popoverReceiver(const RecordingCore::CursorPoint& point);
    std::optional<RecordingCore::AppDialogPolicy::Attachment> attachment(const PlatformKit::AccessibleReference& element);
    PointerReceiver pointerReceiver(const RecordingCore::CursorPoint& point) override;
    std::vector<PlatformKit::AccessibleReference> dialogAXWindows();
    std::uint32_t windowFocusTarget();
    bool drawsWindowContent(std::int32_t processID);
    std::optional<RecordingCore::CoordinateRect> windowContentRect() const;
    std::pair<RecordingCore::CursorShape, std::string> cursorShape(const RecordingCore::CursorPoint& point,
                                                                   std::optional<RecordingCore::CursorShape> hint) override;

    // ---- Keyboard focus and owned native menus.
    std::int32_t keyboardProcess();
    std::set<std::int32_t> keyboardProcesses() const;
    // The process of the window that holds the X input focus.
    static std::optional<std::int32_t> focusedProcess(CaptureDesktop desktop);
    static bool reaches(std::optional<std::int32_t> focus, const std::set<std::int32_t>& allowed);
    // Waits up to 1.5 seconds, blocking, for the focus to come back to the app.
    void validateKeyboardFocusProcess();
    // The keyboard process and the window that should hold the focus.
    KeyboardReceiver keyboardReceiver() override;
    bool focusInAppWindow(const PlatformKit::AccessibleReference& element);
    bool focusedWindowReceivesKeys();
    std::optional<std::uint32_t> activeFocusedWindow();
    bool ownsNativeMenuElement(const PlatformKit::AccessibleReference& element);
    std::optional<PlatformKit::AccessibleReference> activeNativeMenu();
    std::string inputOwnershipDescription(const std::optional<PlatformKit::AccessibleReference>& element);

    // ---- Input validation.
    void validate(const std::optional<RecordingCore::CursorPoint>& pointer, bool requireForeground) override;
    bool originalProcessAlive() const override;
    void validateCleanupReceiver() override;
    void preflightPoint(const RecordingCore::CursorPoint& point);
    void validateInteractionPoint(const RecordingCore::CursorPoint& point) override;
    bool belongsToSelectedPanel(const PlatformKit::AccessibleReference& element);
    void validateKeyboardTarget() override;
    void validatePhysicalForeground();
    bool userInputTargetsApp(const RecordingCore::JournalEvent& event);

    // ---- Real input ownership: the real-input lock, held for a hybrid drag or a physical
    // action (the person's own input) while the take otherwise uses synthetic input.
    RecordingCore::Task<void> beginHybridDrag() override;
    void endHybridDrag() override;
    RecordingCore::Task<void> beginPhysicalAction();
    void endPhysicalAction();

    // ---- Native dialogs handed over to physical input (the target of the dialog).
    std::optional<PlatformKit::AccessibleReference> nativeDialogWindow();
    NativeDialogState nativeDialogState(const std::optional<std::string>& fileName);
    // Brings the dialog to the front with the keyboard focus in it, or refuses with a
    // rejection record saying what was in front instead. host is the take's own target.
    RecordingCore::Task<void> activateNativeDialog(CaptureTarget& host);
    // The window the dialog is a sheet of.
    std::optional<std::uint32_t> sheetParentWindowID();

    // ---- Geometry repair and dialogs that join the picture.
    void noteWindowsAtStart();
    std::vector<std::uint32_t> bringNewDialogsIntoPicture();
    RecordingCore::Task<GeometryRepair> repairGeometry();
    struct WindowPlace {
        std::uint32_t windowID = 0;
        RecordingCore::CoordinateRect bounds;
        bool operator==(const WindowPlace&) const = default;
    };
    static std::optional<WindowPlace> tabSuccessor(const std::vector<PlatformKit::SystemWindow>& windowsFrontFirst,
                                                   const std::vector<PlatformKit::SystemDisplay>& displays,
                                                   const RecordingCore::CoordinateRect& frame, std::int32_t processID,
                                                   std::uint32_t excluding);

    // ---- Fields.
    const RivavuviVurordingOptions& options() const override { return options_; }
    RecordingCore::CoordinateRect windowBounds() const override { return windowBounds_; }
    void setWindowBounds(const RecordingCore::CoordinateRect& bounds) { windowBounds_ = bounds; }
    std::uint32_t displayID() const override { return displayID_; }
    bool hybridDragActive() const override { return hybridDragActive_; }
    bool physicalActionActive() const override { return physicalActionActive_; }
    // When the recorded process started, in seconds since 2001-01-01T00:00:00Z.
    std::optional<double> launchDate() const override;

    RecordingCore::CaptureTransform transform;
    RecordingCore::CoordinateRect preparedBounds;
    CaptureFilter filter;
    CaptureFilter observationFilter;
    RecordingCore::CaptureTransform observationTransform;
    std::optional<RecordingCore::CoordinateRect> sourceRect;
    std::optional<RecordingCore::CoordinateRect> observationSourceRect;
    bool showsAppWindows = false;
    bool showsBrowserPopups = false;
    std::optional<CaptureFilter> browserPopupFilter;
    std::vector<std::uint32_t> browserPopupWindows;
    std::optional<std::pair<std::uint32_t, std::int64_t>> browserMenuHighlight;
    std::optional<std::pair<std::uint32_t, RecordingCore::CoordinateRect>> lastBrowserMenu;
    std::map<std::uint32_t, bool> dialogRoles;
    std::map<std::uint32_t, std::uint32_t> dialogHosts;
    std::optional<std::optional<RecordingCore::AppDialogPolicy::WindowRow>> selectedHost;
    std::map<std::uint32_t, bool> popoverWindows;
    bool offCamera = false;
    std::optional<std::set<std::uint32_t>> windowsAtStart;
    std::optional<CaptureFilter> panelServiceFilter;
    std::optional<ScreenTarget> screen;
    std::vector<std::string> applicationAliases;
    std::optional<PlatformKit::AccessibleReference> contentElement;
    std::optional<PlatformKit::AccessibleReference> applicationElement;
    std::optional<RecordingCore::NativeDialogIdentity> nativeDialogHost;
    std::optional<RecordingCore::NativeDialogRejection> nativeDialogRejection;

    // The start of the recorded process at resolution, in kernel ticks.
    std::uint64_t launchTicks() const { return launchDate_; }
    CaptureDesktop desktop() const { return desktop_; }
    // A fresh reading of a process's accessibility tree.
    std::optional<AccessibleTree> tree(std::int32_t processID) const;

private:

    // The window list front first; empty when it cannot be read.
    std::vector<PlatformKit::SystemWindow> systemWindows() const;
    std::vector<PlatformKit::SystemDisplay> systemDisplays() const;
    // The window as a row of the list (its layer from its type on its display).
    std::optional<RecordingCore::AppDialogPolicy::WindowRow> windowRow(std::uint32_t windowID);
    // The element of the process's tree at a point: in the front-most of its windows there.
    std::optional<PlatformKit::AccessibleReference> elementAt(const AccessibleTree& tree,
                                                             const RecordingCore::CursorPoint& point);
    // The front-most viewable window at a point, of any process.
    std::optional<PlatformKit::SystemWindow> topWindow(const RecordingCore::CursorPoint& point);
    std::optional<PlatformKit::SystemWindow> onScreenWindow(std::uint32_t windowID, std::int32_t processID);
    bool isHostedElsewhere(std::uint32_t windowID);
    void regainKeyboardFocus();
    std::optional<WindowPlace> replacementWindow();
    bool holdsFocus(const AccessibleTree& tree, std::size_t window);
    RecordingCore::RecordingError refuse(const std::string& code, const std::string& message, bool selected = false);
    bool setFrame(const RecordingCore::CoordinateRect& frame);
    std::optional<RecordingCore::CoordinateRect> dialogPicture() const;

    // Takes the real-input lock and brings the app (and the selected window) to the front.
    RecordingCore::Task<RecordingCore::DesktopRecordingLock> takeRealInput(std::string what, bool requireSelectedWindow);

    CaptureDesktop desktop_;
    RivavuviVurordingOptions options_;
    RecordingCore::CoordinateRect windowBounds_;
    std::uint32_t displayID_ = 0;
    bool hybridDragActive_ = false;
    bool physicalActionActive_ = false;
    std::uint64_t launchDate_ = 0;
    RecordingCore::CoordinateRect originalDisplayBounds_;
    PlatformKit::ScreenSize originalDisplayPixels_;
    std::optional<RecordingCore::DesktopRecordingLock> hybridDragLock_;
    std::optional<RecordingCore::DesktopRecordingLock> physicalActionLock_;
};

} // namespace RecordingKit
