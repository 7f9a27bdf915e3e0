#include "PlatformKit/Defaults/Defaults.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Files/Folders.h"
#include "PlatformKit/System/SystemError.h"
#include "PlatformKit/System/UserFolders.h"

namespace PlatformKit {
namespace {

// The stored object; a file that is missing, unreadable or not a JSON object reads as
// empty, since reading settings never fails.
DodedaZid::JSONObject readStore(const std::filesystem::path& file) {
    std::optional<std::string> text;
    try {
        text = readFileIfPresent(file);
    } catch (const SystemError&) {
        return {};
    }
    if (!text)
        return {};
    try {
        DodedaZid::JSONValue value = DodedaZid::JSONParser::parse(*text);
        if (const auto* object = value.objectValue())
            return *object;
    } catch (const std::exception&) {
    }
    return {};
}

// An advisory lock on the defaults folder for one read, change and write, so that two
// processes changing different keys at once do not lose each other's change.
class FolderLock {
public:
    explicit FolderLock(const std::filesystem::path& folder) {
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0)
            throw SystemError("Could not open the settings folder " + folder.string(), errno);
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                int error = errno;
                ::close(fd_);
                throw SystemError("Could not lock the settings folder " + folder.string(), error);
            }
        }
    }
    ~FolderLock() { ::close(fd_); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace

std::optional<Defaults> Defaults::named(std::string_view suite) {
    if (suite.empty() || suite.front() == '.' || suite.find('/') != std::string_view::npos ||
        suite.find('\0') != std::string_view::npos)
        return std::nullopt;
    if (suite.size() + std::string_view(".json").size() > NAME_MAX)
        return std::nullopt;
    return Defaults(std::string(suite));
}

Defaults Defaults::application() {
    if (const char* suite = std::getenv(suiteVariable); suite && *suite)
        if (auto store = named(suite))
            return *store;
    return Defaults(std::string(applicationSuite));
}

std::filesystem::path Defaults::folder() {
    std::filesystem::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        config = xdg;
    else
        config = homeFolder() / ".config";
    return config / "wendlorin" / "defaults";
}

std::filesystem::path Defaults::file() const { return folder() / (suite_ + ".json"); }

std::optional<DodedaZid::JSONValue> Defaults::value(std::string_view key) const {
    DodedaZid::JSONObject stored = readStore(file());
    if (const DodedaZid::JSONValue* found = stored.get(key))
        return *found;
    return std::nullopt;
}

DodedaZid::JSONObject Defaults::values() const { return readStore(file()); }

void Defaults::set(const std::string& key, DodedaZid::JSONValue value) {
    update([&](DodedaZid::JSONObject& stored) { stored.set(key, std::move(value)); });
}

void Defaults::remove(std::string_view key) {
    update([&](DodedaZid::JSONObject& stored) { stored.remove(key); });
}

void Defaults::update(const std::function<void(DodedaZid::JSONObject&)>& change) {
    const std::filesystem::path store = folder();
    createFolders(store, 0755);
    FolderLock lock(store);
    const std::filesystem::path path = file();
    DodedaZid::JSONObject stored = readStore(path);
    DodedaZid::JSONObject changed = stored;
    change(changed);
    if (changed == stored)
        return;
    writeFileAtomically(path, DodedaZid::JSONWriter::pretty(DodedaZid::JSONValue(std::move(changed))) + "\n");
}

} // namespace PlatformKit
