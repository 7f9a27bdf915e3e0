#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Project/ProjectMaintenance.h"
#include "PlatformKit/System/SystemError.h"
#include "PlatformKit/Text/Normalization.h"
#include "PlatformKit/Text/UTF16.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

#include <unicode/regex.h>

namespace DodedaZid::ProjectMaintenance {

namespace {

double milliseconds(const timespec& time) {
    return static_cast<double>(time.tv_sec) * 1000.0 + static_cast<double>(time.tv_nsec) / 1'000'000.0;
}

// The shortest text that reads back as the same number, a whole number with ".0".
std::string millisecondsText(double value) {
    std::string text = jsNumberString(value);
    if (text.find_first_of(".eE") == std::string::npos && text != "NaN" &&
        text.find("Infinity") == std::string::npos)
        text += ".0";
    return text;
}

void walk(const std::string& root, const std::string& folder, std::vector<File>& files) {
    struct CloseFolder {
        void operator()(DIR* d) const { ::closedir(d); }
    };
    std::unique_ptr<DIR, CloseFolder> listing(::opendir(folder.c_str()));
    if (!listing)
        throw PlatformKit::SystemError("Could not list " + folder, errno);
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing.get());
        if (!entry) {
            if (errno != 0)
                throw PlatformKit::SystemError("Could not list " + folder, errno);
            return;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string full = folder + "/" + name;
        const std::string relative = full.substr(root.size() + 1);
        struct stat info {};
        if (::lstat(full.c_str(), &info) != 0)
            throw StudioError("Cannot read " + relative + ".");
        if (S_ISLNK(info.st_mode))
            throw StudioError("Remove or relocate symbolic links before project maintenance: " + relative);
        if (S_ISDIR(info.st_mode)) {
            walk(root, full, files);
            continue;
        }
        if (!S_ISREG(info.st_mode))
            throw StudioError("Unsupported project file: " + relative);
        if (name.rfind(".upload-", 0) == 0 || name.find(".tmp-") != std::string::npos)
            throw StudioError("Project has an unfinished write: " + relative);
        const double modified = milliseconds(info.st_mtim);
        // The whole device number: on this system it does not fit 32 bits.
        const std::string stamp = std::to_string(static_cast<std::uint64_t>(info.st_dev)) + ":" +
                                  std::to_string(static_cast<std::uint64_t>(info.st_ino)) + ":" +
                                  std::to_string(static_cast<std::int64_t>(info.st_size)) + ":" +
                                  millisecondsText(modified) + ":" +
                                  millisecondsText(milliseconds(info.st_ctim));
        files.push_back({relative, static_cast<std::int64_t>(info.st_size), stamp, modified});
    }
}

bool isReferenceEnd(char32_t scalar) {
    return scalar == ')' || scalar == '"' || scalar == '\'' || isJSWhiteSpace(scalar);
}

std::unique_ptr<icu::RegexPattern> compile(std::string_view pattern, bool caseInsensitive) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
        icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size()))),
        caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, where, status));
    if (U_FAILURE(status))
        return nullptr;
    return compiled;
}

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

} // namespace

std::vector<File> inventory(const std::string& root) {
    std::vector<File> files;
    walk(root, root, files);
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        keys.emplace_back(PlatformKit::canonicallyComposed(files[i].path), i);
    // UTF-8 byte order is code point order.
    std::sort(keys.begin(), keys.end());
    std::vector<File> sorted;
    sorted.reserve(files.size());
    for (const auto& key : keys)
        sorted.push_back(std::move(files[key.second]));
    return sorted;
}

std::vector<std::string> references(std::string_view text) {
    std::vector<std::string> found;
    // The run of characters after an opener, up to white space, ")" or a quote; the
    // position after it, or none when the run is empty.
    const auto runAt = [&](std::size_t start) -> std::optional<std::size_t> {
        std::size_t at = start;
        while (at < text.size()) {
            std::size_t next = at;
            if (isReferenceEnd(PlatformKit::decodeUTF8(text, next)))
                break;
            at = next;
        }
        if (at == start)
            return std::nullopt;
        return at;
    };
    std::size_t at = 0;
    while (at < text.size()) {
        std::optional<std::size_t> start;
        std::optional<std::size_t> end;
        const std::string_view rest = text.substr(at);
        if (rest.starts_with("](")) {
            start = at + 2;
            end = runAt(*start);
        } else if ((rest.starts_with("src=\"") || rest.starts_with("src='"))) {
            start = at + 5;
            end = runAt(*start);
        } else if (rest.starts_with("url(")) {
            start = at + 4;
            if (start < text.size() && (text[*start] == '"' || text[*start] == '\'')) {
                end = runAt(*start + 1);
                if (end)
                    ++*start;
            } else {
                end = runAt(*start);
            }
        }
        if (!end) {
            ++at;
            continue;
        }
        std::string reference(text.substr(*start, *end - *start));
        reference = reference.substr(0, reference.find('?'));
        reference = reference.substr(0, reference.find('#'));
        found.push_back(std::move(reference));
        at = *end;
    }
    return found;
}

std::string posixDirname(std::string_view path) {
    std::string text(path);
    if (text.size() > 1 && text.back() == '/')
        text.pop_back();
    const auto slash = text.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return text.substr(0, slash);
}

std::string posixNormalize(std::string_view path) {
    if (path.empty())
        return ".";
    const bool absolute = path.front() == '/';
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto end = path.find('/', start);
        const std::string piece(path.substr(start, end == std::string_view::npos ? end : end - start));
        if (piece.empty() || piece == ".") {
        } else if (piece == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(piece);
        } else {
            parts.push_back(piece);
        }
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    std::string joined;
    for (const auto& part : parts)
        joined += (joined.empty() ? "" : "/") + part;
    if (path.back() == '/' && !joined.empty())
        joined += "/";
    if (absolute)
        return "/" + joined;
    return joined.empty() ? "." : joined;
}

bool matches(std::string_view text, std::string_view pattern, bool caseInsensitive) {
    const auto compiled = compile(pattern, caseInsensitive);
    if (!compiled)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = unicode(text);
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(input, status));
    if (U_FAILURE(status))
        return false;
    const bool found = matcher->find(status);
    return U_SUCCESS(status) && found;
}

std::string replacing(std::string_view text, std::string_view pattern, std::string_view replacement,
                      bool caseInsensitive) {
    const auto compiled = compile(pattern, caseInsensitive);
    if (!compiled)
        return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = unicode(text);
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(input, status));
    if (U_FAILURE(status))
        return std::string(text);
    const icu::UnicodeString result = matcher->replaceAll(unicode(replacement), status);
    if (U_FAILURE(status))
        return std::string(text);
    std::string out;
    result.toUTF8String(out);
    return out;
}

} // namespace DodedaZid::ProjectMaintenance
