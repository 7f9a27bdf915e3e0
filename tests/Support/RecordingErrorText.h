#pragma once
// The sentence of the recorder's error that a call throws, for tests that compare it.
#include "Recorder/RecordingCore/RecordingError.h"

#include <string>

namespace WendlorinTests {

// The RecordingError's message, or "(no error)" when the call returns.
template <class Call>
std::string recordingErrorOf(Call call) {
    try {
        call();
    } catch (const RecordingCore::RecordingError& error) {
        return error.message();
    }
    return "(no error)";
}

} // namespace WendlorinTests
