#include "Recorder/RecordingCore/BrowserProfileSetting.h"

#include "PlatformKit/System/SystemError.h"
#include "PlatformKit/System/UUID.h"
#include "PlatformKit/System/UserFolders.h"
#include "Recorder/RecordingCore/RecordJSON.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RecordingCore {

namespace {
constexpr std::array<std::string_view, 2> settingWords = {"lasting", "clean"};
constexpr std::string_view cleanPrefix = "wendlorin-browser-";
} // namespace

std::string_view toString(BrowserProfileSetting value) { return settingWords[static_cast<std::size_t>(value)]; }
std::optional<BrowserProfileSetting> parseBrowserProfileSetting(std::string_view word) {
    return caseOfWord<BrowserProfileSetting>(settingWords, word);
}

BrowserProfileSetting BrowserProfileSettings::read(const PlatformKit::Defaults& defaults) {
    const auto value = defaults.value(key);
    const std::string* text = value ? value->stringValue() : nullptr;
    return text && *text == "clean" ? BrowserProfileSetting::clean : BrowserProfileSetting::lasting;
}

void BrowserProfileSettings::write(BrowserProfileSetting setting, PlatformKit::Defaults& defaults) {
    if (setting == BrowserProfileSetting::lasting)
        defaults.remove(key);
    else
        defaults.set(std::string(key), "clean");
}

std::filesystem::path BrowserProfileSettings::lastingFolder(std::string_view browser,
                                                            const std::filesystem::path& support) {
    if (browser.find('\0') != std::string_view::npos)
        throw RecordingError::invalid("The browser's path holds a NUL character.");
    // The last component of the path, as a file path without its trailing slashes.
    while (browser.size() > 1 && browser.back() == '/')
        browser.remove_suffix(1);
    std::string name = std::filesystem::path(browser).filename().string();
    // Drop the extension; a name that only begins with a dot has none.
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    for (char& c : name)
        if (c == ':')
            c = '-';
    if (name.empty() || name.front() == '.')
        name = "Browser";
    return support / "Browsers" / name;
}

std::filesystem::path BrowserProfileSettings::cleanFolder() {
    const std::string suffix = PlatformKit::UUID::random().lowercaseText().substr(0, 8);
    const std::filesystem::path temporary = PlatformKit::temporaryFolder();
    std::error_code error;
    std::filesystem::create_directories(temporary, error);
    if (error)
        throw PlatformKit::SystemError("Create the temporary folder " + temporary.string(), error.value());
    const std::filesystem::path folder = temporary / (std::string(cleanPrefix) + suffix);
    // mkdir fails on anything already there, a link included, so the folder is new and ours.
    if (::mkdir(folder.c_str(), 0700) != 0)
        throw PlatformKit::SystemError("Create the browser profile folder " + folder.string(), errno);
    return folder;
}

std::optional<pid_t> BrowserProfileSettings::holder(const std::filesystem::path& folder) {
    const std::string lock = (folder / "SingletonLock").string();
    if (lock.find('\0') != std::string::npos)
        return std::nullopt;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(lock.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target)
        return std::nullopt;
    const std::string_view text(target, static_cast<std::size_t>(length));
    const auto dash = text.rfind('-');
    if (dash == std::string_view::npos || dash + 1 == text.size())
        return std::nullopt;
    std::string_view digits = text.substr(dash + 1);
    if (digits.front() == '+')
        digits.remove_prefix(1);
    std::int32_t pid = 0;
    const auto [end, problem] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (digits.empty() || problem != std::errc() || end != digits.data() + digits.size() || pid <= 0)
        return std::nullopt;
    if (::kill(pid, 0) == 0 || errno == EPERM)
        return pid;
    return std::nullopt;
}

} // namespace RecordingCore
