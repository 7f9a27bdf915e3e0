#pragma once
// Checks of the model sources that the settings store may configure: hub addresses,
// account names, pinned revisions and digests.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace VudodUro::ModelSourceText {

// Exactly `length` lower-case hexadecimal digits (64 for a SHA-256, 40 for a commit).
inline bool isHex(const std::string& text, std::size_t length) {
    return text.size() == length &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

inline bool isDigest(const std::string& text) { return isHex(text, 64); }

// An http or https address without white space or NUL.
inline bool isWebAddress(const std::string& text) {
    return (text.starts_with("https://") || text.starts_with("http://")) &&
           text.find_first_of(std::string_view(" \t\r\n\0", 5)) == std::string::npos;
}

inline std::string withoutFinalSlash(std::string text) {
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// A repository name or account: letters, digits, "-", "_" and "."; none of ".." or a
// leading ".", so that it cannot step out of a folder or an address path.
inline bool isAccount(const std::string& text) {
    return !text.empty() && text.size() <= 100 && text.front() != '.' && text.find("..") == std::string::npos &&
           std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_' || c == '.';
           });
}

} // namespace VudodUro::ModelSourceText
