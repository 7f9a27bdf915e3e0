#pragma once
// Reading inside one tutorial folder by project-relative path. The folder is pinned by its
// real path; no path can leave it, neither by a traversal nor through a symbolic link that
// points outside. Nothing is cached: every call asks the file system again.
#include "DodedaZid/JSON/JSONValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid {

// The path rule of files inside a tutorial folder. Gives the path back unchanged, or throws
// StudioError "path: must be a safe project-relative path, never a URL, absolute path or
// traversal." for: the empty path; more than 1000 UTF-16 code units; a leading "/" or "\";
// a control character, ":" or "\" anywhere; a component (split at "/", empty parts kept)
// that is empty, "." or "..", or ends with "." or a blank; "?" or "#" anywhere. Components
// that begin with a dot (".studio", ".production") are the studio's own folders and pass.
std::string checkProjectFilePath(std::string_view path);

class ProjectFiles {
public:
    // One file found inside the folder.
    struct FileInfo {
        // As the caller gave it, not normalised.
        std::string relativePath;
        // The real path, every symbolic link resolved.
        std::string absolutePath;
        std::int64_t size = 0;
        // Milliseconds since 1970: whole seconds × 1000 plus the nanoseconds ÷ 1,000,000.
        std::int64_t lastModified = 0;

        // The last component of relativePath.
        std::string name() const;
        bool operator==(const FileInfo&) const = default;
    };

    static constexpr std::int64_t textLimit = 8'388'608;
    static constexpr std::string_view textLimitMessage = "Project text exceeds 8 MiB.";

    // The folder's real path (absolute, or relative to the working folder as given).
    // Throws StudioError "Project folder not found: <path>" when it cannot be resolved.
    explicit ProjectFiles(const std::string& root);

    // Absolute real path of the tutorial folder, no trailing "/".
    const std::string& root() const { return root_; }

    // The file, or none when it does not exist. Throws the path rule's message, "Path
    // escapes project.", "Expected a project file." or the system's text of a failure.
    std::optional<FileInfo> optionalFile(std::string_view path) const;
    // As optionalFile; a missing file throws "Missing <path>".
    FileInfo file(std::string_view path) const;
    // The file's content as UTF-8 (ill-formed bytes become U+FFFD), read without blocking
    // and only from a regular file. Throws limitMessage when the file holds more than
    // limit bytes, and PlatformKit::SystemError unchanged when it cannot be read (a FIFO
    // or device put in its place included).
    static std::string text(const FileInfo& file, std::int64_t limit = textLimit,
                            std::string_view limitMessage = textLimitMessage);
    // The parsed file of any JSON kind, or none when it does not exist; the parser's
    // syntax error passes unchanged.
    std::optional<JSONValue> readJSON(std::string_view path) const;
    // The project-relative form of an absolute path, also of a file not made yet in an
    // existing folder; none when the path is not inside the folder.
    std::optional<std::string> relativePath(std::string_view absolutePath) const;
    // The names in a project folder (hidden ones too), sorted by the code points of their
    // composed forms; empty when the folder cannot be listed or its path breaks the rule.
    std::vector<std::string> directoryNames(std::string_view path) const;

    bool operator==(const ProjectFiles&) const = default;

private:
    std::string root_;
};

} // namespace DodedaZid
