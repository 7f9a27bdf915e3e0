#include "VudodUro/Storage/ProjectFiles.h"

#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/SystemError.h"
#include "PlatformKit/System/UUID.h"
#include "PlatformKit/Text/UTF16.h"
#include "VudodUro/JSON/JSONParser.h"
#include "VudodUro/JSON/JSONWriter.h"
#include "VudodUro/VudodUroError.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace VudodUro {

namespace {

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool inside(const std::string& resolved, const std::string& root) {
    if (resolved == root)
        return true;
    const std::string prefix = !root.empty() && root.back() == '/' ? root : root + "/";
    return resolved.compare(0, prefix.size(), prefix) == 0;
}

std::string parentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

} // namespace

ProjectFiles::ProjectFiles(const std::filesystem::path& root) {
    std::string standard = std::filesystem::absolute(root).lexically_normal().string();
    while (standard.size() > 1 && standard.back() == '/')
        standard.pop_back();
    root_ = standard;
}

void ProjectFiles::validateRelativePath(std::string_view path) {
    const auto refuse = [] { return VudodUroError::file("Invalid project-relative path."); };
    if (path.empty() || PlatformKit::utf16Length(path) > 1000 || path.front() == '/')
        throw refuse();
    for (const char c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == ':' || c == '\\')
            throw refuse();
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find('/', start);
        const std::string_view piece = path.substr(start, end == std::string_view::npos ? end : end - start);
        if (piece.empty() || piece == "." || piece == "..")
            throw refuse();
        if (end == std::string_view::npos)
            return;
        start = end + 1;
    }
}

bool ProjectFiles::isValidID(std::string_view id) {
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (id.empty() || id.size() > 80 || !letter(id.front()))
        return false;
    for (const char c : id.substr(1))
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '_' && c != '-')
            return false;
    return true;
}

std::string ProjectFiles::realPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved)
        throw VudodUroError::file("Project folder not found: " + path);
    return resolved.get();
}

std::filesystem::path ProjectFiles::url(std::string_view path) const {
    validateRelativePath(path);
    const std::string root = realPath(root_.string());
    const std::string candidate = (root == "/" ? root : root + "/") + std::string(path);
    std::string folder = parentOf(candidate);
    while (!exists(folder))
        folder = parentOf(folder);
    if (!inside(realPath(folder), root))
        throw VudodUroError::file("Symlink escapes project.");
    if (!exists(candidate))
        return candidate;
    std::string resolved = realPath(candidate);
    if (!inside(resolved, root))
        throw VudodUroError::file("Path escapes project.");
    return resolved;
}

std::optional<std::int64_t> ProjectFiles::size(std::string_view path) const {
    const auto resolved = url(path);
    struct stat info {};
    if (::stat(resolved.c_str(), &info) != 0)
        return std::nullopt;
    return static_cast<std::int64_t>(info.st_size);
}

Bytes ProjectFiles::read(std::string_view path) const {
    const auto resolved = url(path);
    try {
        const std::string bytes = PlatformKit::readRegularFile(resolved, maxReadBytes);
        return Bytes(bytes.begin(), bytes.end());
    } catch (const PlatformKit::SystemError& error) {
        throw VudodUroError::file("Could not read " + std::string(path) + ": " + PlatformKit::errnoText(error.error()));
    }
}

std::optional<Bytes> ProjectFiles::readIfPresent(std::string_view path) const {
    if (!exists(url(path).string()))
        return std::nullopt;
    return read(path);
}

JSValue ProjectFiles::readJSON(std::string_view path) const {
    const Bytes bytes = read(path);
    try {
        return JSONParser::parse(bytes);
    } catch (const JSONParseError&) {
        throw VudodUroError::file(std::string(path) + " is not valid JSON.");
    }
}

void ProjectFiles::write(std::span<const std::uint8_t> bytes, std::string_view path) const {
    const std::filesystem::path target = url(path);
    const std::filesystem::path folder = target.parent_path();
    std::filesystem::create_directories(folder);
    if (!inside(realPath(folder.string()), realPath(root_.string())))
        throw VudodUroError::file("Symlink escapes project.");
    const std::filesystem::path temporary =
        folder / (target.filename().string() + ".tmp-" + PlatformKit::UUID::random().lowercaseText());
    const std::string relative(path);
    try {
        PlatformKit::writeFileExclusively(temporary,
                                          std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        if (::rename(temporary.c_str(), target.c_str()) != 0)
            throw VudodUroError::file("Could not save " + relative + " (error " + std::to_string(errno) + ").");
    } catch (const VudodUroError&) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw;
    } catch (const PlatformKit::SystemError& error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw VudodUroError::file("Could not save " + relative + ": " + PlatformKit::errnoText(error.error()));
    }
}

void ProjectFiles::writeJSON(const JSValue& value, std::string_view path) const {
    write(projectFileData(value), path);
}

} // namespace VudodUro
