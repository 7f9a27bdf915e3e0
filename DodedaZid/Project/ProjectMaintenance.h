#pragma once
// Maintenance of a whole tutorial folder: its inventory, the references of its text
// documents, and the pruning of files that nothing in the tutorial uses any more (earlier
// takes and their packages, superseded renders, orphaned voices, document history,
// proxies) into a folder that goes to the Trash, from where the person can get it back.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace DodedaZid::ProjectMaintenance {

// One file of a tutorial folder.
struct File {
    // Relative to the tutorial folder, "/" between components.
    std::string path;
    std::int64_t bytes = 0;
    // "<device>:<inode>:<size>:<modified>:<changed>": changes whenever the file is
    // rewritten, resized, touched, has its attributes changed or another file moved onto it.
    std::string stamp;
    // Milliseconds since 1970.
    double modified = 0;
};

// Every file of the folder, sorted by the code points of the composed paths. Refuses a
// folder it cannot describe completely: "Cannot read <path>.", "Remove or relocate symbolic
// links before project maintenance: <path>", "Unsupported project file: <path>", "Project
// has an unfinished write: <path>" (a name beginning ".upload-" or holding ".tmp-"); a folder
// that cannot be listed throws PlatformKit::SystemError.
std::vector<File> inventory(const std::string& root);

// The files a Markdown, HTML or CSS text refers to (after "](", after "src=" and a quote,
// after "url(" with or without a quote), each without its query and fragment, in order,
// duplicates kept. Nothing is resolved.
std::vector<std::string> references(std::string_view text);

// POSIX dirname: 'articles/intro.md' gives 'articles', 'index.html' gives '.'.
std::string posixDirname(std::string_view path);
// "." and ".." components and repeated "/" resolved without the file system.
std::string posixNormalize(std::string_view path);

// Whether the pattern matches somewhere in the text; a pattern that does not compile
// matches nothing.
bool matches(std::string_view text, std::string_view pattern, bool caseInsensitive = false);
// Every match replaced by the template ("$1" inserts a group); a pattern that does not
// compile leaves the text unchanged.
std::string replacing(std::string_view text, std::string_view pattern, std::string_view replacement,
                      bool caseInsensitive = false);

// One file to prune.
struct Entry {
    std::string path;
    std::int64_t bytes = 0;
    bool operator==(const Entry&) const = default;
};

// Which files can go, and the token over the folder's state and the decision.
struct Plan {
    std::string root;
    std::vector<Entry> files;
    std::int64_t keptFiles = 0;
    std::string token;

    std::int64_t fileCount() const { return static_cast<std::int64_t>(files.size()); }
    std::int64_t bytes() const;
    bool operator==(const Plan&) const = default;
};

// Looks at the folder and decides, changing nothing. Refuses a tutorial whose documents are
// not valid, whose scenes have recordings but no usable selected one, or that has an
// interrupted save waiting (messages as the person reads them).
Plan prunePlan(const std::string& folder);

struct Outcome {
    std::int64_t fileCount = 0;
    std::int64_t bytes = 0;
    // Where the folder of pruned files is now.
    std::filesystem::path folder;
    // The discard operation succeeded.
    bool trashed = false;
    bool operator==(const Outcome&) const = default;
};

// Takes the folder of pruned files and gives its new place; throws when it cannot.
using Discard = std::function<std::filesystem::path(const std::filesystem::path&)>;

// Makes the plan again and refuses "The tutorial changed after Studio looked at it. Look
// again before pruning." when its token differs; then moves every file of the plan into a
// new folder inside the tutorial (named from folderName, "Pruned files" by default, with
// " 2", " 3", ... when taken) at its own relative path, removes the folders the moves
// emptied, and hands the new folder to discard. File system failures stop the prune.
Outcome prune(const Plan& plan, const std::string& folderName, const Discard& discard);

// Moves the item into the person's Trash and gives its new place.
std::filesystem::path moveToTrash(const std::filesystem::path& item);

// The regular files below a folder at any depth (hidden ones too, links not followed) and
// their bytes; (0, 0) when the folder cannot be read.
std::pair<std::int64_t, std::int64_t> size(const std::filesystem::path& folder);

} // namespace DodedaZid::ProjectMaintenance
