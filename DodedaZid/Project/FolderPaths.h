#pragma once
// Comparable forms of folder paths: one folder can be written with or without a trailing
// slash, with dot segments, or through the links "/tmp", "/var" and "/etc" into
// "/private" that some systems keep. And the system's temporary places, in which a
// tutorial folder outside the person's tutorials folder is left out of identity checks.
#include <optional>
#include <string>
#include <vector>

namespace DodedaZid {

namespace FolderPaths {

// Absolute (against the current folder), without dot segments, without one trailing "/".
std::string trimmed(const std::string& path);
// Without one trailing "/" when the text has at least two characters.
std::string withoutSlash(const std::string& path);
// Every symbolic link resolved; trimmed() when that fails.
std::string resolved(const std::string& path);
// The trimmed form, the resolved form, and their "/private" twins, without duplicates.
std::vector<std::string> forms(const std::string& path);
// The root is "/", or the path equals it, or the path begins with it and "/".
bool inside(const std::string& path, const std::string& root);
// The components of the path below the root (the caller knows it lies inside).
std::vector<std::string> relative(const std::string& path, const std::string& root);

} // namespace FolderPaths

namespace TemporaryFolders {

// The temporary roots of this system, computed once: "/tmp", "/private/tmp", "/var/tmp",
// "/private/var/tmp", "/var/folders", "/private/var/folders", then the per-user temporary
// folder ($TMPDIR) in each of its forms.
const std::vector<std::string>& system();
// Some form of the path lies inside some root (each taken without one trailing "/").
bool contain(const std::string& path, const std::vector<std::string>& roots);
// The path lies in a temporary root and not in the tutorials folder.
bool isTemporaryTutorial(const std::string& path, const std::optional<std::string>& tutorialsFolder,
                         const std::vector<std::string>& roots);

} // namespace TemporaryFolders

} // namespace DodedaZid
