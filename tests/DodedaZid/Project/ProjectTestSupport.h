#pragma once
// Small helpers of the project folder tests: files made in a temporary tutorial folder.
#include "tests/Support/TemporaryFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace WendlorinTests {

inline void writeText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// The names in a folder that a write left behind, hidden ones included.
inline std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace WendlorinTests

namespace WendlorinTests {

// A copy of a fixture tutorial folder under tests/fixtures/project, to change freely.
inline std::filesystem::path copyFixture(const std::string& name, const std::filesystem::path& into) {
    const auto target = into / name;
    std::filesystem::copy(std::filesystem::path(WENDLORIN_FIXTURES) / "project" / name, target,
                          std::filesystem::copy_options::recursive);
    return target;
}

} // namespace WendlorinTests
