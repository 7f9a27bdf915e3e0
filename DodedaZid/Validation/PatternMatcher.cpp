#include "DodedaZid/Validation/PatternMatcher.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace DodedaZid::PatternMatcher {

namespace {

bool isASCIILetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isASCIIDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isASCIIDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isLowerHexDigit(char c) { return isASCIIDigit(c) || (c >= 'a' && c <= 'f'); }

// The three patterns tested without the engine. Every character they allow is ASCII, and a
// byte of a multi-byte UTF-8 sequence is never ASCII, so byte counts stand for UTF-16 counts
// wherever the text can match at all.
bool testID(std::string_view text) {
    if (text.empty() || text.size() > 80 || !isASCIILetter(text.front()))
        return false;
    for (const char c : text.substr(1)) {
        if (!isASCIILetter(c) && !isASCIIDigit(c) && c != '_' && c != '-')
            return false;
    }
    return true;
}

bool testColour(std::string_view text) {
    if (text.size() != 7 || text.front() != '#')
        return false;
    for (const char c : text.substr(1)) {
        if (!isHexDigit(c))
            return false;
    }
    return true;
}

bool testDigest(std::string_view text) {
    if (text.size() != 64)
        return false;
    for (const char c : text) {
        if (!isLowerHexDigit(c))
            return false;
    }
    return true;
}

// The patterns are written for ECMAScript, where "$" (outside a class, without the
// multiline flag) matches only at the very end of the text. The engine's "$" also matches
// before a final line terminator, so "en\n" would pass "^[a-z]{2,3}$"; "\z" is the
// engine's end of the text and nothing else.
std::string engineSyntax(std::string_view pattern) {
    std::string out;
    out.reserve(pattern.size() + 4);
    bool inClass = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\' && i + 1 < pattern.size()) {
            out += c;
            out += pattern[++i];
            continue;
        }
        if (inClass) {
            if (c == ']')
                inClass = false;
        } else if (c == '[') {
            inClass = true;
            out += c;
            // A "]" first in a class (after an optional "^") is a member, not the end.
            if (i + 1 < pattern.size() && pattern[i + 1] == '^')
                out += pattern[++i];
            if (i + 1 < pattern.size() && pattern[i + 1] == ']')
                out += pattern[++i];
            continue;
        } else if (c == '$') {
            out += "\\z";
            continue;
        }
        out += c;
    }
    return out;
}

// Each distinct pattern is compiled once; a compiled pattern makes matchers for any
// number of threads at once. A pattern that does not compile is kept as null.
std::shared_ptr<const icu::RegexPattern> compiled(std::string_view pattern) {
    static std::mutex lock;
    static std::unordered_map<std::string, std::shared_ptr<const icu::RegexPattern>> cache;

    const std::scoped_lock guard(lock);
    const std::string key(pattern);
    if (const auto found = cache.find(key); found != cache.end())
        return found->second;
    const std::string translated = engineSyntax(pattern);
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::shared_ptr<const icu::RegexPattern> result(icu::RegexPattern::compile(
        icu::UnicodeString::fromUTF8(icu::StringPiece(translated.data(), static_cast<int32_t>(translated.size()))),
        0, parseError, status));
    if (U_FAILURE(status))
        result.reset();
    cache.emplace(key, result);
    return result;
}

bool testWithEngine(std::string_view pattern, std::string_view text) {
    const auto regex = compiled(pattern);
    if (!regex)
        return false;
    const icu::UnicodeString input =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::RegexMatcher> matcher(regex->matcher(input, status));
    if (U_FAILURE(status) || !matcher)
        return false;
    const bool found = matcher->find(status);
    return U_SUCCESS(status) && found;
}

} // namespace

bool test(std::string_view pattern, std::string_view text) {
    if (pattern == "^[A-Za-z][A-Za-z0-9_-]{0,79}$")
        return testID(text);
    if (pattern == "^#[0-9A-Fa-f]{6}$")
        return testColour(text);
    if (pattern == "^[0-9a-f]{64}$")
        return testDigest(text);
    return testWithEngine(pattern, text);
}

} // namespace DodedaZid::PatternMatcher
