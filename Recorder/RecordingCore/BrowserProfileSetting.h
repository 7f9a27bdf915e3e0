#pragma once
// The person's choice of browser profile for takes in a Chromium-family browser: a
// lasting profile folder per browser, where they sign in once and stay signed in, or a
// clean folder for every start of the browser. Never the person's everyday profile.
#include "PlatformKit/Defaults/Defaults.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace RecordingCore {

enum class BrowserProfileSetting { lasting, clean };
std::string_view toString(BrowserProfileSetting);
std::optional<BrowserProfileSetting> parseBrowserProfileSetting(std::string_view);

struct BrowserProfileSettings {
    static constexpr std::string_view key = "browserProfile";
    static constexpr std::array<BrowserProfileSetting, 2> allCases = {BrowserProfileSetting::lasting,
                                                                       BrowserProfileSetting::clean};

    // Exactly "clean" reads as clean; a missing key or anything else as lasting.
    static BrowserProfileSetting read(const PlatformKit::Defaults& defaults);
    // Lasting, the default, is stored as the absence of the key.
    static void write(BrowserProfileSetting setting, PlatformKit::Defaults& defaults);

    // <support>/Browsers/<the browser's name without extension, ":" as "-">, or
    // "Browser" for an empty or hidden name. Touches no file. A browser path holding a
    // NUL is refused with RecordingError invalid.
    static std::filesystem::path lastingFolder(std::string_view browser, const std::filesystem::path& support);
    // A new folder "wendlorin-browser-" + 8 lower-case hexadecimal digits in the user's
    // temporary folder, made exclusively and private to the user (mode 0700): a shared
    // temporary folder must not let another user place or read a profile. Throws
    // PlatformKit::SystemError when it cannot be made.
    static std::filesystem::path cleanFolder();
    // The process ID of the running browser that holds the profile folder, from the lock
    // link Chromium keeps there ("SingletonLock" -> "<host>-<pid>"); none without a lock,
    // with a malformed one, or when that process is gone.
    static std::optional<pid_t> holder(const std::filesystem::path& folder);
};

} // namespace RecordingCore
