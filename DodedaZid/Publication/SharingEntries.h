#pragma once
// Who may view a restricted publication: reading what a person types into a sharing list.
// An entry is a lower-case e-mail address or "@" and a whole domain; whole public mail
// domains are refused, and every refusal is one sentence for the person.
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace DodedaZid::SharingEntries {

// The most distinct entries of one list.
inline constexpr std::size_t limit = 1000;
// The most characters of a group name.
inline constexpr std::size_t nameLength = 80;
// The domain the messages give as an example of an organisation's own.
inline constexpr std::string_view exampleDomain = "example.com";

// Large free mail services and the mail of internet providers, where anyone can get an
// address, lower case.
const std::set<std::string>& openDomains();
// Whether typed text is split at the character: white space and line breaks, "," and ";".
bool isSeparator(char32_t scalar);

// The result of reading one typed entry.
struct Parsed {
    enum class Kind { entry, problem };
    Kind kind;
    // The normalised entry, or the message for the person.
    std::string text;

    static Parsed entry(std::string text) { return {Kind::entry, std::move(text)}; }
    static Parsed problem(std::string text) { return {Kind::problem, std::move(text)}; }
    bool operator==(const Parsed&) const = default;
};

// Entries and the problems of the refused pieces.
struct ParsedList {
    std::vector<std::string> entries;
    std::vector<std::string> problems;
    bool operator==(const ParsedList&) const = default;
};

Parsed parse(std::string_view typed);
// Every non-blank item read in order; distinct entries sorted by the scalars of their
// composed forms (all kept, with a problem past the limit); at most the first 20 problems.
ParsedList parseList(const std::vector<std::string>& items);
// The text split at every separator, then read as a list.
ParsedList parseText(std::string_view text);

// The words of a group name joined by single blanks; none when that is empty or longer
// than nameLength characters.
std::optional<std::string> groupName(std::string_view typed);

// "everyone at <domain>" for a domain entry; an address unchanged.
std::string spoken(std::string_view entry);

} // namespace DodedaZid::SharingEntries
