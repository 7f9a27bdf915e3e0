#include "StudioMedia/Support/ProjectPath.h"

#include <climits>
#include <cstdlib>
#include <vector>

namespace StudioMedia::ProjectPath {

namespace {

// "." and ".." removed and the path made absolute, without the file system.
std::string standardised(const std::filesystem::path& path) {
    return std::filesystem::absolute(path).lexically_normal().string();
}

bool hasParentComponent(std::string_view path) {
    std::size_t start = 0;
    for (;;) {
        const auto slash = path.find('/', start);
        const auto part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part == "..")
            return true;
        if (slash == std::string_view::npos)
            return false;
        start = slash + 1;
    }
}

} // namespace

std::string realPath(const std::string& absolutePath) {
    std::string path = absolutePath;
    std::vector<std::string> kept;
    while (!path.empty() && path != "/") {
        char buffer[PATH_MAX];
        if (::realpath(path.c_str(), buffer) != nullptr) {
            std::string out = buffer;
            for (const auto& part : kept)
                out += (out.ends_with('/') ? "" : "/") + part;
            return out;
        }
        const auto slash = path.find_last_of('/');
        if (slash == std::string::npos) {
            kept.insert(kept.begin(), path);
            path.clear();
        } else {
            kept.insert(kept.begin(), path.substr(slash + 1));
            path.erase(slash);
        }
    }
    std::string out = "/";
    for (std::size_t i = 0; i < kept.size(); ++i)
        out += (i ? "/" : "") + kept[i];
    return out;
}

std::filesystem::path resolve(std::string_view path, const std::filesystem::path& root) {
    if (path.empty() || path.front() == '/' || hasParentComponent(path) || path.find('\0') != std::string_view::npos)
        throw Unsafe(std::string(path));
    const std::filesystem::path candidate = root / std::filesystem::path(std::string(path));
    const std::string rootPath = realPath(standardised(root));
    const std::string candidatePath = realPath(standardised(candidate));
    const std::string prefix = rootPath.ends_with('/') ? rootPath : rootPath + "/";
    if (candidatePath != rootPath && !candidatePath.starts_with(prefix))
        throw Unsafe(std::string(path));
    return candidate;
}

} // namespace StudioMedia::ProjectPath
