#pragma once
// The person's settings that belong to no tutorial (music level, frame rate, video size
// and the like): one JSON object per named store at
// $XDG_CONFIG_HOME/wendlorin/defaults/<suite>.json. Every access reads the file afresh
// and every change is written atomically under a lock on the folder, so the application
// and the engine processes that agents drive see the same values.
#include "DodedaZid/JSON/JSONValue.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace PlatformKit {

class Defaults {
public:
    // The application's identifier and the name of its store.
    static constexpr std::string_view applicationSuite = "com.orvistrand.wendlorin";
    // The environment variable that names another store for every process of the system.
    static constexpr const char* suiteVariable = "WENDLORIN_SETTINGS_SUITE";

    // The store of that name, or none when the name could leave the defaults folder
    // (empty, holding "/" or a NUL, beginning with ".") or is too long for a file name.
    static std::optional<Defaults> named(std::string_view suite);
    // The store every process of the system shares: the one WENDLORIN_SETTINGS_SUITE
    // names when it is set, not empty and usable, else the application's own.
    static Defaults application();
    // $XDG_CONFIG_HOME/wendlorin/defaults (XDG_CONFIG_HOME, when unset or relative, is
    // ~/.config).
    static std::filesystem::path folder();

    const std::string& suite() const { return suite_; }
    std::filesystem::path file() const;

    // The value stored under key, read from the file now; none when the key, the file or
    // a readable JSON object is missing.
    std::optional<DodedaZid::JSONValue> value(std::string_view key) const;
    // Every stored value, read from the file now (empty when there is none).
    DodedaZid::JSONObject values() const;

    // Stores value under key. Throws PlatformKit::SystemError when the file cannot be
    // written.
    void set(const std::string& key, DodedaZid::JSONValue value);
    // Removes key; a missing key leaves the file alone.
    void remove(std::string_view key);
    // Applies several changes in one locked read, change and write.
    void update(const std::function<void(DodedaZid::JSONObject&)>& change);

private:
    explicit Defaults(std::string suite) : suite_(std::move(suite)) {}
    std::string suite_;
};

} // namespace PlatformKit
