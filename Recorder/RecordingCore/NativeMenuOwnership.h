#pragma once
// Whether an open menu element may receive physical input while a native dialog is
// handed over: only a menu of the dialog's own process, under no menu bar, in no other
// window, and in the selected dialog window or while that window has the focus.
namespace RecordingCore {

struct NativeMenuOwnership {
    static bool permits(bool physicalInput, bool sameProcess, bool hasMenuAncestor, bool hasMenuBarAncestor,
                        bool belongsToSelectedWindow, bool belongsToOtherWindow, bool selectedWindowFocused);
};

} // namespace RecordingCore
