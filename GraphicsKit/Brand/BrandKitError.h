#pragma once
// The error of brand kits and their files (a list of complete problems, shown joined by
// line feeds) and the one fault of reading a kit's JSON, which names the key path of the
// value at fault.
#include <cstddef>
#include <exception>
#include <string>
#include <variant>
#include <vector>

namespace GraphicsKit {

class BrandKitError : public std::exception {
public:
    explicit BrandKitError(std::vector<std::string> problems);

    const std::vector<std::string>& problems() const noexcept { return problems_; }
    // The problems joined by single line feeds, without one after the last.
    const std::string& message() const noexcept { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::vector<std::string> problems_;
    std::string text_;
};

// Problems joined by single line feeds, without one after the last: the text form of
// every error that carries a list of problems.
std::string joinedProblems(const std::vector<std::string>& problems);

// One step of a key path: an object key or an array position.
using KeyPathPiece = std::variant<std::string, std::size_t>;
using KeyPath = std::vector<KeyPathPiece>;

// The first fault met while reading a kit (or a template description) from JSON.
class KitReadingFault : public std::exception {
public:
    enum class Kind { missingKey, wrongKind, refusedValue, jsonText };

    KitReadingFault(Kind kind, KeyPath path, std::string reason = {});

    Kind kind() const noexcept { return kind_; }
    const KeyPath& path() const noexcept { return path_; }
    const std::string& reason() const noexcept { return reason_; }
    // The one-line description: "missing <path>", "wrong type at <path>",
    // "<path>: <reason>", or ": <reason>" for text that is not JSON.
    const std::string& description() const noexcept { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    Kind kind_;
    KeyPath path_;
    std::string reason_;
    std::string description_;
};

// "colors.gradient.stops[1].offset": keys after ".", positions in brackets, the dots at
// either end removed.
std::string keyPathText(const KeyPath& path);

// The one-line description of any error: a reading fault's own, a BrandKitError's text,
// else what() of the error.
std::string describeKitError(const std::exception& error);

} // namespace GraphicsKit
