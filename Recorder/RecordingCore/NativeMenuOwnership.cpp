#include "Recorder/RecordingCore/NativeMenuOwnership.h"

namespace RecordingCore {

bool NativeMenuOwnership::permits(bool physicalInput, bool sameProcess, bool hasMenuAncestor, bool hasMenuBarAncestor,
                                  bool belongsToSelectedWindow, bool belongsToOtherWindow,
                                  bool selectedWindowFocused) {
    return physicalInput && sameProcess && hasMenuAncestor && !hasMenuBarAncestor && !belongsToOtherWindow &&
           (belongsToSelectedWindow || selectedWindowFocused);
}

} // namespace RecordingCore
