#pragma once
// The text of a caught error as the recorder shows it: a RecordingError's description,
// any other error's own text.
#include "Recorder/RecordingCore/RecordingError.h"

#include <exception>
#include <string>

namespace RecordingKit {

inline std::string descriptionOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const RecordingCore::RecordingError& failure) {
        return failure.description();
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "Unknown error.";
    }
}

} // namespace RecordingKit
