#pragma once
// Helpers shared by the level and document tests: documents written inline as JSON text,
// the exact message of a failed call, level files written into temporary folders, and a
// home folder the test chooses.
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/JSON/StudioError.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace DodedaZid::LevelsTests {

inline JSONValue parse(const std::string& text) { return JSONParser::parse(text); }

// The message of the StudioError the call throws; a call that does not throw fails the test.
inline std::string failure(const std::function<void()>& call) {
    try {
        call();
    } catch (const StudioError& error) {
        return error.message();
    }
    ADD_FAILURE() << "expected a StudioError";
    return {};
}

inline void writeText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

inline std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Points $HOME at a folder for the life of the value, and back afterwards.
class HomeFolder {
public:
    explicit HomeFolder(const std::filesystem::path& home) {
        if (const char* old = std::getenv("HOME"))
            old_ = old;
        ::setenv("HOME", home.c_str(), 1);
    }
    ~HomeFolder() {
        if (old_)
            ::setenv("HOME", old_->c_str(), 1);
        else
            ::unsetenv("HOME");
    }
    HomeFolder(const HomeFolder&) = delete;
    HomeFolder& operator=(const HomeFolder&) = delete;

private:
    std::optional<std::string> old_;
};

} // namespace DodedaZid::LevelsTests
