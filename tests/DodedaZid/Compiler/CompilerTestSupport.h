#pragma once
#include "tests/DodedaZid/Scene/SceneTestSupport.h"

#include "PlatformKit/Hashing/SHA256.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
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

// The event id of a recorded action: "action-" and the first 32 hex digits of its id's SHA-256.
inline std::string actionEventId(const std::string& actionId) {
    return "action-" + PlatformKit::sha256Hex(actionId).substr(0, 32);
}

// Writes a file, making its folders.
inline void writeFile(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace CompilerTests
