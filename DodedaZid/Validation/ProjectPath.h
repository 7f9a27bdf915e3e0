#pragma once
// The one gate for every project-relative path that a document stores or that is joined
// to a tutorial folder.
#include <string>
#include <string_view>

namespace DodedaZid {

// Gives the path back unchanged when it is a safe project-relative path: not empty, at most
// 1000 UTF-16 code units, no leading "/" or "\", no control character, ":" or "\", no empty,
// ".", ".." or dot-led component, no component that begins with a space, no "?" and no "#".
// Otherwise throws StudioError "<label>: must be a safe project-relative path, never a URL,
// absolute path or traversal." The path is never trimmed, decoded or normalised, and no
// file is touched.
std::string validatePath(std::string_view path, std::string_view label);

} // namespace DodedaZid
