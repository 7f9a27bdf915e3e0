#include "DodedaZid/Project/ProjectFiles.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/StudioError.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/SystemError.h"
#include "PlatformKit/Text/Normalization.h"
#include "PlatformKit/Text/UTF16.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

namespace DodedaZid {

namespace {

constexpr std::size_t maximumPathUnits = 1000;

bool isSafeFilePath(std::string_view path) {
    if (path.empty() || PlatformKit::utf16Length(path) > maximumPathUnits)
        return false;
    if (path.front() == '/' || path.front() == '\\')
        return false;
    // Bytes of multi-byte UTF-8 sequences are all 0x80 or above, so single bytes find
    // exactly the ASCII characters refused here.
    for (const char c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == ':' || c == '\\' || c == '?' || c == '#')
            return false;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find('/', start);
        const std::string_view piece = path.substr(start, end == std::string_view::npos ? end : end - start);
        if (piece.empty() || piece == "." || piece == ".." || piece.back() == '.' || piece.back() == ' ')
            return false;
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

// The real path, or none with errno set.
std::optional<std::string> realPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved)
        return std::nullopt;
    return std::string(resolved.get());
}

std::string insidePrefix(const std::string& root) {
    return root == "/" ? root : root + "/";
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

std::int64_t milliseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000 + time.tv_nsec / 1'000'000;
}

} // namespace

std::string checkProjectFilePath(std::string_view path) {
    if (!isSafeFilePath(path))
        throw StudioError(
            "path: must be a safe project-relative path, never a URL, absolute path or traversal.");
    return std::string(path);
}

std::string ProjectFiles::FileInfo::name() const {
    const auto slash = relativePath.rfind('/');
    return slash == std::string::npos ? relativePath : relativePath.substr(slash + 1);
}

ProjectFiles::ProjectFiles(const std::string& root) {
    auto resolved = realPath(root);
    if (!resolved)
        throw StudioError("Project folder not found: " + root);
    root_ = std::move(*resolved);
}

std::optional<ProjectFiles::FileInfo> ProjectFiles::optionalFile(std::string_view path) const {
    checkProjectFilePath(path);
    const std::string joined = root_ + "/" + std::string(path);
    auto resolved = realPath(joined);
    if (!resolved) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        throw StudioError(PlatformKit::errnoText(errno));
    }
    if (!startsWith(*resolved, insidePrefix(root_)) || *resolved == root_)
        throw StudioError("Path escapes project.");
    struct stat info {};
    if (::stat(resolved->c_str(), &info) != 0)
        return std::nullopt;
    if (!S_ISREG(info.st_mode))
        throw StudioError("Expected a project file.");
    return FileInfo{std::string(path), std::move(*resolved), static_cast<std::int64_t>(info.st_size),
                    milliseconds(info.st_mtim)};
}

ProjectFiles::FileInfo ProjectFiles::file(std::string_view path) const {
    auto found = optionalFile(path);
    if (!found)
        throw StudioError("Missing " + std::string(path));
    return std::move(*found);
}

std::string ProjectFiles::text(const FileInfo& file, std::int64_t limit, std::string_view limitMessage) {
    if (file.size > limit)
        throw StudioError(std::string(limitMessage));
    std::string bytes;
    try {
        bytes = PlatformKit::readRegularFile(file.absolutePath, static_cast<std::uint64_t>(std::max<std::int64_t>(limit, 0)));
    } catch (const PlatformKit::SystemError& error) {
        if (error.error() == EFBIG)
            throw StudioError(std::string(limitMessage));
        throw;
    }
    return PlatformKit::fromUTF16(PlatformKit::toUTF16(bytes));
}

std::optional<JSONValue> ProjectFiles::readJSON(std::string_view path) const {
    const auto found = optionalFile(path);
    if (!found)
        return std::nullopt;
    return JSONParser::parse(text(*found));
}

std::optional<std::string> ProjectFiles::relativePath(std::string_view absolutePath) const {
    if (absolutePath.empty() || absolutePath.front() != '/')
        return std::nullopt;
    const std::string prefix = insidePrefix(root_);
    std::string standard = std::filesystem::path(absolutePath).lexically_normal().string();
    if (standard.size() > 1 && standard.back() == '/')
        standard.pop_back();
    std::vector<std::string> candidates{standard};
    if (auto resolved = realPath(std::string(absolutePath)))
        candidates.push_back(std::move(*resolved));
    for (const auto& candidate : candidates)
        if (candidate.size() > prefix.size() && startsWith(candidate, prefix))
            return candidate.substr(prefix.size());
    // A file that does not exist yet: its folder decides.
    const auto slash = standard.rfind('/');
    if (slash == std::string::npos || slash + 1 >= standard.size())
        return std::nullopt;
    const std::string last = standard.substr(slash + 1);
    const auto parent = realPath(slash == 0 ? std::string("/") : standard.substr(0, slash));
    if (!parent)
        return std::nullopt;
    if (*parent == root_)
        return last;
    if (parent->size() > prefix.size() && startsWith(*parent, prefix))
        return parent->substr(prefix.size()) + "/" + last;
    return std::nullopt;
}

std::vector<std::string> ProjectFiles::directoryNames(std::string_view path) const {
    try {
        checkProjectFilePath(path);
    } catch (const StudioError&) {
        return {};
    }
    // A folder reached through a link that leaves the tutorial folder is not listed.
    const auto resolved = realPath(root_ + "/" + std::string(path));
    if (!resolved || !startsWith(*resolved, insidePrefix(root_)) || *resolved == root_)
        return {};
    struct CloseFolder {
        void operator()(DIR* folder) const { ::closedir(folder); }
    };
    std::unique_ptr<DIR, CloseFolder> folder(::opendir(resolved->c_str()));
    if (!folder)
        return {};
    std::vector<std::pair<std::string, std::string>> names;
    while (const dirent* entry = ::readdir(folder.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        names.emplace_back(PlatformKit::canonicallyComposed(name), std::string(name));
    }
    // UTF-8 byte order is code point order.
    std::sort(names.begin(), names.end());
    std::vector<std::string> result;
    result.reserve(names.size());
    for (auto& name : names)
        result.push_back(std::move(name.second));
    return result;
}

} // namespace DodedaZid
