#pragma once
// Project-relative paths of the media module: a path is joined to the tutorial folder only
// when the result, with every symbolic link of both resolved, stays inside the folder.
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace StudioMedia {

namespace ProjectPath {

// A path refused because it leaves the project (or could).
class Unsafe : public std::exception {
public:
    explicit Unsafe(std::string path)
        : path_(std::move(path)), message_("Expected a project-relative path inside the project: " + path_) {}
    const std::string& path() const noexcept { return path_; }
    const std::string& description() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string path_;
    std::string message_;
};

// root + "/" + path, unchanged, when the path is not empty, not absolute, has no ".."
// component, holds no NUL and, resolved through its longest existing part, stays inside
// root; otherwise throws Unsafe. The file need not exist.
std::filesystem::path resolve(std::string_view path, const std::filesystem::path& root);

// The absolute path with every symbolic link of its longest existing leading part resolved.
std::string realPath(const std::string& absolutePath);

} // namespace ProjectPath

} // namespace StudioMedia
