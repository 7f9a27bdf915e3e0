#pragma once
// Long media operations (a render, a validation) stop at their next check when their
// caller asks them to, with the recorder's one cancellation error, after cleaning up what
// they started.
#include "Recorder/RecordingCore/TaskCancelled.h"

namespace RecordingKit {

using CancellationError = RecordingCore::TaskCancelled;
using RecordingCore::checkCancellation;

} // namespace RecordingKit
