#pragma once
// The check of drag data that the browser hands over when it intercepts a drag: only
// plain, bounded, file-free data may be kept and forwarded.
#include "Recorder/RecordingCore/CDP/CDPJSON.h"

namespace RecordingCore::CDPDragPayload {

// Returns when the data may be forwarded; otherwise throws RecordingError interrupted
// saying that nothing was forwarded, or that file URLs need a native take.
void validate(const CDPJSON& data);

} // namespace RecordingCore::CDPDragPayload
