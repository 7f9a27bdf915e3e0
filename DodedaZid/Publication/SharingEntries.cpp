#include "DodedaZid/Publication/SharingEntries.h"

#include "PlatformKit/Text/Folding.h"
#include "PlatformKit/Text/Graphemes.h"
#include "PlatformKit/Text/Normalization.h"
#include "PlatformKit/Text/UTF16.h"
#include "PlatformKit/Text/WhiteSpace.h"

#include <map>

namespace DodedaZid::SharingEntries {

namespace {

constexpr std::size_t problemsShown = 20;
constexpr std::size_t longestAddress = 254;

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::vector<std::string_view> splitKeepingEmpty(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

bool isDomainCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

bool meetsDomainRule(std::string_view domain) {
    const std::size_t length = PlatformKit::graphemeCount(domain);
    if (length < 3 || length > 253)
        return false;
    const auto labels = splitKeepingEmpty(domain, '.');
    if (labels.size() < 2)
        return false;
    for (const auto label : labels) {
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (const char c : label)
            if (!isDomainCharacter(c))
                return false;
    }
    return true;
}

bool hasForbidden(std::string_view part) {
    for (std::size_t at = 0; at < part.size();) {
        const char32_t scalar = PlatformKit::decodeUTF8(part, at);
        switch (scalar) {
        case '@': case ',': case ';': case '<': case '>': case '"':
            return true;
        default:
            if (PlatformKit::isWhitespaceOrNewline(scalar))
                return true;
        }
    }
    return false;
}

bool meetsAddressRule(std::string_view address) {
    const auto halves = splitKeepingEmpty(address, '@');
    if (halves.size() != 2 || halves[0].empty())
        return false;
    if (hasForbidden(halves[0]) || hasForbidden(halves[1]))
        return false;
    const auto labels = splitKeepingEmpty(halves[1], '.');
    return labels.size() >= 2 && !labels.front().empty() && !labels.back().empty();
}

} // namespace

const std::set<std::string>& openDomains() {
    static const std::set<std::string> domains = {
        "gmail.com",      "googlemail.com", "outlook.com",  "hotmail.com",  "hotmail.co.uk", "live.com",
        "msn.com",        "yahoo.com",      "yahoo.co.uk",  "ymail.com",    "aol.com",       "icloud.com",
        "me.com",         "mac.com",        "proton.me",    "protonmail.com", "pm.me",       "gmx.com",
        "gmx.net",        "gmx.de",         "web.de",       "mail.com",     "yandex.com",    "yandex.ru",
        "mail.ru",        "zoho.com",       "tutanota.com", "fastmail.com", "hey.com",       "qq.com",
        "163.com",        "126.com",        "naver.com",    "comcast.net",  "verizon.net",   "att.net",
        "sbcglobal.net",  "btinternet.com", "orange.fr",    "t-online.de"};
    return domains;
}

bool isSeparator(char32_t scalar) { return scalar == ',' || scalar == ';' || PlatformKit::isWhitespaceOrNewline(scalar); }

Parsed parse(std::string_view typed) {
    const std::string trimmed = PlatformKit::trimmingWhitespaceAndNewlines(typed);
    std::string value = PlatformKit::lowercased(trimmed);
    if (startsWith(value, "mailto:"))
        value.erase(0, 7);
    if (startsWith(value, "*@"))
        value.erase(0, 1);
    if (startsWith(value, "@")) {
        const std::string domain = value.substr(1);
        if (!meetsDomainRule(domain))
            return Parsed::problem(trimmed + " is not an email domain such as @" + std::string(exampleDomain) + ".");
        if (openDomains().contains(domain))
            return Parsed::problem("Anyone can get an address at " + domain + ". Add people's own addresses instead.");
        return Parsed::entry("@" + domain);
    }
    if (PlatformKit::graphemeCount(value) <= longestAddress && meetsAddressRule(value))
        return Parsed::entry(std::move(value));
    return Parsed::problem(trimmed + " is not an email address or a domain such as @" + std::string(exampleDomain) + ".");
}

ParsedList parseList(const std::vector<std::string>& items) {
    // Keyed by the composed form, so entries that are canonically the same count once; the
    // first one typed is kept. Byte order of UTF-8 is the order of the scalars.
    std::map<std::string, std::string> entries;
    ParsedList result;
    for (const auto& item : items) {
        if (PlatformKit::trimmingWhitespaceAndNewlines(item).empty())
            continue;
        Parsed parsed = parse(item);
        if (parsed.kind == Parsed::Kind::problem)
            result.problems.push_back(std::move(parsed.text));
        else
            entries.emplace(PlatformKit::canonicallyComposed(parsed.text), std::move(parsed.text));
    }
    if (entries.size() > limit)
        result.problems.push_back("A list has at most " + std::to_string(limit) +
                                  " entries. Add whole domains such as @" + std::string(exampleDomain) + " instead.");
    if (result.problems.size() > problemsShown)
        result.problems.resize(problemsShown);
    result.entries.reserve(entries.size());
    for (auto& [composed, entry] : entries)
        result.entries.push_back(std::move(entry));
    return result;
}

ParsedList parseText(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t pieceStart = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        bool wellFormed = true;
        const char32_t scalar = PlatformKit::decodeUTF8(text, at, wellFormed);
        if (wellFormed && isSeparator(scalar)) {
            pieces.emplace_back(text.substr(pieceStart, start - pieceStart));
            pieceStart = at;
        }
    }
    pieces.emplace_back(text.substr(pieceStart));
    return parseList(pieces);
}

std::optional<std::string> groupName(std::string_view typed) {
    std::string name;
    for (const auto& word : PlatformKit::splitAtWhiteSpace(typed)) {
        if (!name.empty())
            name += ' ';
        name += word;
    }
    if (name.empty() || PlatformKit::graphemeCount(name) > nameLength)
        return std::nullopt;
    return name;
}

std::string spoken(std::string_view entry) {
    if (startsWith(entry, "@"))
        return "everyone at " + std::string(entry.substr(1));
    return std::string(entry);
}

} // namespace DodedaZid::SharingEntries
