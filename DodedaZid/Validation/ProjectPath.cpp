#include "DodedaZid/Validation/ProjectPath.h"

#include "DodedaZid/JSON/StudioError.h"
#include "PlatformKit/Text/UTF16.h"

namespace DodedaZid {

namespace {

constexpr std::size_t maximumPathUnits = 1000;

bool isSafe(std::string_view path) {
    if (path.empty())
        return false;
    if (PlatformKit::utf16Length(path) > maximumPathUnits)
        return false;
    if (path.front() == '/' || path.front() == '\\')
        return false;
    // Bytes of multi-byte UTF-8 sequences are all 0x80 or above, so looking at single
    // bytes finds exactly the ASCII characters refused here.
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || c == ':' || c == '\\')
            return false;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find('/', start);
        const std::string_view piece =
            path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // An empty piece (a//b, a trailing slash), ".", ".." and every hidden name begin
        // with nothing or with a dot.
        if (piece.empty() || piece.front() == '.' || piece.front() == ' ')
            return false;
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return path.find('?') == std::string_view::npos && path.find('#') == std::string_view::npos;
}

} // namespace

std::string validatePath(std::string_view path, std::string_view label) {
    if (!isSafe(path)) {
        std::string message(label);
        message += ": must be a safe project-relative path, never a URL, absolute path or traversal.";
        throw StudioError(std::move(message));
    }
    return std::string(path);
}

} // namespace DodedaZid
