#pragma once
// SVG path data ("M1.5 0h21l-1.91 21.563…z") as a path of moves, lines, cubic curves and
// closes, parsed once per text and kept in a process-wide cache that is emptied whole
// when it holds more than 512 paths. Text with an error gives the path built before it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace GraphicsKit {

struct PathElement {
    enum class Kind { move, line, curve, close };
    Kind kind;
    // The end point last; a curve's two control points first.
    double points[6] = {0, 0, 0, 0, 0, 0};
    bool operator==(const PathElement&) const = default;
};

using PathElements = std::vector<PathElement>;

namespace SVGPath {

// The path of a text, from the cache when it was parsed before.
std::shared_ptr<const PathElements> path(std::string_view text);
// The path of a text, parsed now.
PathElements parse(std::string_view text);
// How many paths the cache holds.
std::size_t cachedCount();

} // namespace SVGPath

} // namespace GraphicsKit
