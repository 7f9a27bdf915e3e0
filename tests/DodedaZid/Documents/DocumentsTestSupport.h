#pragma once
// Helpers of the project document tests: documents written inline as JSON text, the exact
// message of a failed call, tutorial folders built from the model's own writers, and the
// environment (home folder, settings store) a test chooses for itself.
#include "tests/Support/ScopedEnvironment.h"
#include "DodedaZid/Documents/JSONPatch.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/Scene.h"
#include "DodedaZid/Model/Take.h"
#include "DodedaZid/Model/Tutorial.h"
#include "PlatformKit/Defaults/Defaults.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace DodedaZid::DocumentsTests {

inline JSONValue parse(const std::string& text) {
    return JSONParser::parse(text);
}

// The value with a JSON Patch (given as text) applied.
inline JSONValue patched(const JSONValue& value, const std::string& patch) {
    return JSONPatch::apply(parse(patch), value);
}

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

inline void writeJSON(const std::filesystem::path& file, const JSONValue& value) {
    writeText(file, JSONWriter::pretty(value) + "\n");
}

inline std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline JSONValue readJSON(const std::filesystem::path& file) {
    return parse(readText(file));
}

// Every entry below a folder, as paths relative to it ("a", "a/b.json"), sorted.
inline std::vector<std::string> tree(const std::filesystem::path& folder) {
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        entries.push_back(std::filesystem::relative(entry.path(), folder).string());
    std::sort(entries.begin(), entries.end());
    return entries;
}

// A tutorial.json with the given scenes, in the model's own written form.
inline JSONValue tutorialDocument(const std::vector<std::string>& sceneOrder) {
    Tutorial tutorial("tutorial-abc", "Export a report");
    tutorial.sceneOrder = sceneOrder;
    return tutorial.json();
}

inline JSONValue sceneDocument(const std::string& id, const std::optional<std::string>& selectedTake = {}) {
    Scene scene(id, "Scene " + id);
    scene.instructions = "Open the report.";
    scene.selectedTakeId = selectedTake;
    return scene.json();
}

inline JSONValue takeDocument(const std::string& scene, const std::string& id, const std::string& path,
                              const std::string& status = "complete",
                              const std::vector<std::string>& events = {}) {
    Take take(scene, id, path, "2025-03-04T05:06:07.089Z");
    take.status = status;
    for (std::size_t i = 0; i < events.size(); ++i)
        take.events.emplace_back(events[i], static_cast<double>(i), "action", "Click " + events[i], false);
    return take.json();
}

using EnvironmentVariable = WendlorinTests::ScopedEnvironment;

// A home folder and an empty settings store of the test's own, so that no level file,
// team setting or preference of the machine reaches the code under test.
class OwnEnvironment {
public:
    OwnEnvironment()
        : home_("HOME", folder_.path().string()),
          config_("XDG_CONFIG_HOME", (folder_.path() / ".config").string()),
          suite_("WENDLORIN_SETTINGS_SUITE", std::nullopt) {}

    const std::filesystem::path& home() const { return folder_.path(); }
    std::filesystem::path operator/(const std::string& name) const { return folder_.path() / name; }
    // Stores a preference in the application's settings store.
    void setPreference(const std::string& key, const JSONValue& value) const {
        PlatformKit::Defaults::application().set(key, value);
    }

private:
    WendlorinTests::TemporaryFolder folder_;
    EnvironmentVariable home_;
    EnvironmentVariable config_;
    EnvironmentVariable suite_;
};

} // namespace DodedaZid::DocumentsTests
