#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Project/ProjectMaintenance.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Files/Folders.h"
#include "PlatformKit/Files/Trash.h"
#include "PlatformKit/System/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace DodedaZid::ProjectMaintenance {

namespace {

std::string folderNameFor(const std::string& given) {
    std::string name = given;
    std::replace(name.begin(), name.end(), '/', '-');
    std::replace(name.begin(), name.end(), ':', '-');
    name = jsTrimmed(name);
    if (name.empty() || name.front() == '.')
        return "Pruned files";
    return name;
}

bool somethingAt(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

} // namespace

Outcome prune(const Plan& plan, const std::string& folderName, const Discard& discard) {
    const Plan fresh = prunePlan(plan.root);
    if (fresh.token != plan.token)
        throw StudioError("The tutorial changed after Studio looked at it. Look again before pruning.");

    const std::filesystem::path root = plan.root;
    const std::string base = folderNameFor(folderName);
    std::string name = base;
    for (int number = 2; somethingAt(root / name); ++number)
        name = base + " " + std::to_string(number);
    const std::filesystem::path pruned = root / name;
    if (::mkdir(pruned.c_str(), 0777) != 0)
        throw PlatformKit::SystemError("Could not create folder " + pruned.string(), errno);

    std::int64_t moved = 0;
    std::set<std::string> touched;
    for (const auto& entry : plan.files) {
        const std::filesystem::path target = pruned / entry.path;
        PlatformKit::createFolders(target.parent_path(), 0777);
        // Never over anything: the folder of pruned files is new, but a move must not
        // replace a file even if something appeared in it meanwhile.
        PlatformKit::renameExclusively(root / entry.path, target);
        moved += entry.bytes;
        for (auto slash = entry.path.rfind('/'); slash != std::string::npos && slash > 0;
             slash = entry.path.rfind('/', slash - 1))
            touched.insert(entry.path.substr(0, slash));
    }
    std::vector<std::string> emptied(touched.begin(), touched.end());
    std::stable_sort(emptied.begin(), emptied.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const auto& folder : emptied)
        ::rmdir((root / folder).c_str()); // only an empty folder goes; a failure leaves it

    Outcome outcome{plan.fileCount(), moved, pruned, false};
    try {
        outcome.folder = discard(pruned);
        outcome.trashed = true;
    } catch (const std::exception&) {
        // The files stay together in the tutorial folder, where the person can find them.
    }
    return outcome;
}

std::filesystem::path moveToTrash(const std::filesystem::path& item) {
    return PlatformKit::moveToTrash(item);
}

std::pair<std::int64_t, std::int64_t> size(const std::filesystem::path& folder) {
    std::int64_t count = 0;
    std::int64_t bytes = 0;
    std::error_code error;
    std::filesystem::recursive_directory_iterator walk(
        folder, std::filesystem::directory_options::skip_permission_denied, error);
    if (error)
        return {0, 0};
    for (auto it = walk; it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (error)
            break;
        const auto status = it->symlink_status(error);
        if (error || !std::filesystem::is_regular_file(status)) {
            error.clear();
            continue;
        }
        ++count;
        const auto fileSize = it->file_size(error);
        if (!error)
            bytes += static_cast<std::int64_t>(fileSize);
        error.clear();
    }
    return {count, bytes};
}

} // namespace DodedaZid::ProjectMaintenance
