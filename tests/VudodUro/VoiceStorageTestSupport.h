#pragma once
#include "VudodUro/VudodUroError.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace VudodUroTests {

// The sentence of the voice-side error the call throws, checked to be of the kind.
inline std::string failure(const std::function<void()>& run, VudodUro::VudodUroError::Kind kind = VudodUro::VudodUroError::Kind::file) {
    try {
        run();
    } catch (const VudodUro::VudodUroError& error) {
        EXPECT_EQ(error.kind(), kind) << error.what();
        return error.what();
    }
    return "(no error)";
}

} // namespace VudodUroTests
