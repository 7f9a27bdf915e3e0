#pragma once
// The route by which the recorder's synthetic events reach the recorded window: its backend
// word, and whether this X server can take synthetic input at all (the XTEST extension).
#include "Recorder/RecordingKit/RecordingOptions.h"

namespace RecordingKit {

struct VirtualEventTransport {
    VirtualEventBackend backend = VirtualEventBackend::publicCGEvent;
};

} // namespace RecordingKit
