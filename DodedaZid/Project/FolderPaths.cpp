#include "DodedaZid/Project/FolderPaths.h"

#include "PlatformKit/System/UserFolders.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace DodedaZid {

namespace FolderPaths {

namespace {

void addOnce(std::vector<std::string>& list, std::string form) {
    if (std::find(list.begin(), list.end(), form) == list.end())
        list.push_back(std::move(form));
}

} // namespace

std::string withoutSlash(const std::string& path) {
    if (path.size() >= 2 && path.back() == '/')
        return path.substr(0, path.size() - 1);
    return path;
}

std::string trimmed(const std::string& path) {
    std::error_code ignored;
    std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    if (absolute.empty())
        absolute = path;
    return withoutSlash(absolute.lexically_normal().string());
}

std::string resolved(const std::string& path) {
    const std::string standard = trimmed(path);
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(standard.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : standard;
}

std::vector<std::string> forms(const std::string& path) {
    std::vector<std::string> list{trimmed(path)};
    addOnce(list, resolved(path));
    const std::vector<std::string> written = list;
    for (const auto& form : written) {
        for (const std::string prefix : {"/tmp", "/var", "/etc"}) {
            if (inside(form, prefix))
                addOnce(list, "/private" + form);
            if (inside(form, "/private" + prefix))
                addOnce(list, form.substr(8));
        }
    }
    return list;
}

bool inside(const std::string& path, const std::string& root) {
    return root == "/" || path == root ||
           (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

std::vector<std::string> relative(const std::string& path, const std::string& root) {
    std::vector<std::string> parts;
    const std::string rest = path.size() > root.size() ? path.substr(root.size()) : std::string();
    std::size_t start = 0;
    while (start <= rest.size()) {
        const auto end = rest.find('/', start);
        std::string piece = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!piece.empty())
            parts.push_back(std::move(piece));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return parts;
}

} // namespace FolderPaths

namespace TemporaryFolders {

const std::vector<std::string>& system() {
    static const std::vector<std::string> roots = [] {
        std::vector<std::string> list = {
            "/tmp", "/private/tmp", "/var/tmp", "/private/var/tmp", "/var/folders", "/private/var/folders"};
        const std::string own = PlatformKit::temporaryFolder().string();
        std::vector<std::string> candidates{own};
        for (auto& form : FolderPaths::forms(own))
            candidates.push_back(std::move(form));
        for (const auto& candidate : candidates) {
            const std::string text = FolderPaths::withoutSlash(candidate);
            if (text.size() < 2)
                continue;
            if (std::find(list.begin(), list.end(), text) == list.end())
                list.push_back(text);
        }
        return list;
    }();
    return roots;
}

bool contain(const std::string& path, const std::vector<std::string>& roots) {
    const auto pathForms = FolderPaths::forms(path);
    for (const auto& root : roots) {
        const std::string bare = FolderPaths::withoutSlash(root);
        for (const auto& form : pathForms)
            if (FolderPaths::inside(form, bare))
                return true;
    }
    return false;
}

bool isTemporaryTutorial(const std::string& path, const std::optional<std::string>& tutorialsFolder,
                         const std::vector<std::string>& roots) {
    if (!contain(path, roots))
        return false;
    if (!tutorialsFolder)
        return true;
    const std::string folder = FolderPaths::trimmed(*tutorialsFolder);
    std::vector<std::string> folderForms{folder};
    for (auto& form : FolderPaths::forms(folder))
        folderForms.push_back(std::move(form));
    for (const auto& form : FolderPaths::forms(path))
        for (const auto& tutorials : folderForms)
            if (FolderPaths::inside(form, tutorials))
                return false;
    return true;
}

} // namespace TemporaryFolders

} // namespace DodedaZid
