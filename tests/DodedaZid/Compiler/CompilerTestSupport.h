#pragma once
#include "tests/DodedaZid/Scene/SceneTestSupport.h"

#include <string>
#include <vector>

namespace CompilerTests {

using SceneTests::compact;
using SceneTests::failure;
using SceneTests::parse;
using SceneTests::Refusal;

// The keys of an object value, in order.
inline std::vector<std::string> keysOf(const DodedaZid::JSONValue& value) {
    return value.objectValue()->keys();
}

} // namespace CompilerTests
