#pragma once
// Plain file operations on absolute paths, and the project lock: an exclusive advisory
// lock on ".production/adapter.lock" inside a tutorial folder, which every guarded
// document write, import and other change of the folder holds, in whichever process it
// runs, so that at most one of them changes the folder at a time. These operations apply
// no path rule of their own: callers that take a path from the agent check it first.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Project/ProjectFiles.h"
#include "PlatformKit/Files/FileDescriptor.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace DodedaZid {

namespace ProjectDisk {

// The most a document may hold: every document read refuses a longer file.
inline constexpr std::int64_t documentLimit = ProjectFiles::textLimit;

// The whole regular file, read without blocking and at most documentLimit bytes: a longer
// file fails with "<file name>: exceeds 8 MiB", a FIFO, a device, a folder or any other
// failure with "[Errno 2] No such file or directory: '<path>'".
std::string read(const std::string& path);
// read, then the strict parser; a syntax error reads "<file name>: Invalid JSON at ...".
JSONValue readJSON(const std::string& path);
// The path itself can be examined (a dangling link exists).
bool exists(const std::string& path);
bool isFile(const std::string& path);
bool isDirectory(const std::string& path);
bool isSymlink(const std::string& path);
// Following links; none when the path cannot be examined.
std::optional<std::int64_t> size(const std::string& path);
// Lower-case hexadecimal SHA-256 of the file, read 1 MiB at a time; a file that cannot be
// opened fails as read does.
std::string sha256(const std::string& file);
// The real path when the path exists, else its standard form ("~" expanded, "." and ".."
// components and doubled "/" removed).
std::string resolved(const std::string& path);
// The real path of the deepest existing ancestor with the missing components appended.
std::string resolvedAllowingMissing(const std::string& path);
// A new empty folder "<folder>/<prefix>XXXXXX" with mode 0700. Throws "Cannot create a
// staging folder in <folder>: <error>".
std::string makeTemporaryFolder(const std::string& folder, const std::string& prefix);

// A held project lock; released (unlocked and closed) when it goes away. Closing the
// descriptor, also by the process ending, releases the lock, so a crashed holder never
// leaves the folder locked.
class Lock {
public:
    Lock() = default;
    explicit Lock(PlatformKit::FileDescriptor fd) : fd_(std::move(fd)) {}
    Lock(Lock&&) noexcept = default;
    Lock& operator=(Lock&& other) noexcept;
    ~Lock() { release(); }

    int descriptor() const { return fd_.get(); }
    bool isHeld() const { return fd_.isOpen(); }
    void release();

private:
    PlatformKit::FileDescriptor fd_;
};

// Takes the project lock of the folder, trying at once and then every 50 milliseconds
// until timeoutSeconds have passed. Throws "Project folder not found: <folder>", the path
// messages of ProjectWriter::resolve for ".production/adapter.lock", "Cannot open the
// project lock: <error>", "Cannot lock the project: <error>", or after the timeout
// "Another import or edit holds this project's lock (.production/adapter.lock); retry
// when it is finished." The lock is not re-entrant.
Lock lock(const std::string& folder, double timeoutSeconds);

// A lock file of its own inside a tutorial folder, for writers of one document that must
// not wait on (or block) the project lock: its project-relative path, the words for it in
// "Cannot open <what> lock: <error>" and "Cannot lock <what>: <error>", and the sentence
// given when it is still held after the timeout.
struct LockFile {
    std::string_view path;
    std::string_view what;
    std::string_view busy;
};
Lock lock(const std::string& folder, double timeoutSeconds, const LockFile& file);

// Runs work while holding the project lock, and releases it whether the work succeeds
// or fails.
template <class Work> auto withProjectLock(const std::string& folder, double timeoutSeconds, Work&& work) {
    Lock held = lock(folder, timeoutSeconds);
    return std::forward<Work>(work)();
}

// What every caller waits for the lock.
inline constexpr double lockTimeoutSeconds = 60;

} // namespace ProjectDisk

} // namespace DodedaZid
