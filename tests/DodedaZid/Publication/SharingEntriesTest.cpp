// Reading a sharing list: entries, domains, the refusals and their sentences, the limits,
// group names and how entries are said.
#include "DodedaZid/Publication/SharingEntries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace DodedaZid;
using SharingEntries::Parsed;
using testing::ElementsAre;

namespace {

Parsed domainProblem(const std::string& typed) {
    return Parsed::problem(typed + " is not an email domain such as @example.com.");
}
Parsed addressProblem(const std::string& typed) {
    return Parsed::problem(typed + " is not an email address or a domain such as @example.com.");
}

} // namespace

TEST(SharingEntries, ParsesOneTypedEntry) {
    const std::string label63(63, 'a');
    const std::string label64(64, 'a');
    const std::string local254 = std::string(254 - 12, 'x') + "@example.com";
    const std::string local255 = "y" + local254;
    struct Case {
        std::string typed;
        Parsed parsed;
    };
    const std::vector<Case> cases = {
        {"  MAILTO:Ann.Lee@Example.COM \n", Parsed::entry("ann.lee@example.com")},
        {"MAILTO:Ann Lee@Example.COM", addressProblem("MAILTO:Ann Lee@Example.COM")},
        {"*@acme.example", Parsed::entry("@acme.example")},
        {"mailto:*@Acme.Example", Parsed::entry("@acme.example")},
        {"@Gmail.com", Parsed::problem("Anyone can get an address at gmail.com. Add people's own addresses instead.")},
        {"someone@gmail.com", Parsed::entry("someone@gmail.com")},
        {"@", domainProblem("@")},
        {"@a.", domainProblem("@a.")},
        {"@acme", domainProblem("@acme")},
        {"@" + label64 + ".com", domainProblem("@" + label64 + ".com")},
        {"@" + label63 + ".com", Parsed::entry("@" + label63 + ".com")},
        {"@-acme.com", domainProblem("@-acme.com")},
        {"@acme-.com", domainProblem("@acme-.com")},
        {"@acme..com", domainProblem("@acme..com")},
        {"@.acme.com", domainProblem("@.acme.com")},
        {"@ac_me.com", domainProblem("@ac_me.com")},
        {"@bücher.de", domainProblem("@bücher.de")},
        {local254, Parsed::entry(local254)},
        {local255, addressProblem(local255)},
        {"a@b@c.com", addressProblem("a@b@c.com")},
        {"@@c.com", domainProblem("@@c.com")},
        {"a@.com", addressProblem("a@.com")},
        {"a@com.", addressProblem("a@com.")},
        {"a@com", addressProblem("a@com")},
        {"a,b@c.com", addressProblem("a,b@c.com")},
        {"a;b@c.com", addressProblem("a;b@c.com")},
        {"<a@c.com", addressProblem("<a@c.com")},
        {"a@c.com>", addressProblem("a@c.com>")},
        {"\"a\"@c.com", addressProblem("\"a\"@c.com")},
        {"a\u00a0b@c.com", addressProblem("a\u00a0b@c.com")},
        {"jörg@c..com", Parsed::entry("jörg@c..com")},
        {"ÄRGER@Beispiel.de", Parsed::entry("ärger@beispiel.de")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(SharingEntries::parse(c.typed), c.parsed);
    }
}

TEST(SharingEntries, OpenDomainsAreFortyLowerCaseDomains) {
    const auto& domains = SharingEntries::openDomains();
    EXPECT_EQ(domains.size(), 40u);
    for (const auto& domain : domains) {
        SCOPED_TRACE(domain);
        EXPECT_EQ(SharingEntries::parse("@" + domain).kind, Parsed::Kind::problem);
        EXPECT_EQ(SharingEntries::parse("someone@" + domain), Parsed::entry("someone@" + domain));
    }
}

TEST(SharingEntries, ListsKeepDistinctEntriesSortedAndTheFirstTwentyProblems) {
    // Blank items are skipped; an address typed in two cases counts once.
    auto list = SharingEntries::parseList({"b@example.com", "  ", "B@Example.com", "@acme.example", "bad"});
    EXPECT_THAT(list.entries, ElementsAre("@acme.example", "b@example.com"));
    EXPECT_THAT(list.problems, ElementsAre("bad is not an email address or a domain such as @example.com."));

    // Canonically equal entries count once and sort by their composed scalars.
    list = SharingEntries::parseList({"zo\u0065\u0301@example.com", "zo\u00e9@example.com", "zoe@example.com"});
    EXPECT_THAT(list.entries, ElementsAre("zoe@example.com", "zo\u0065\u0301@example.com"));

    std::vector<std::string> refused;
    for (int i = 0; i < 25; ++i)
        refused.push_back("bad" + std::to_string(i));
    list = SharingEntries::parseList(refused);
    ASSERT_EQ(list.problems.size(), 20u);
    EXPECT_EQ(list.problems.front(), "bad0 is not an email address or a domain such as @example.com.");
    EXPECT_EQ(list.problems.back(), "bad19 is not an email address or a domain such as @example.com.");

    std::vector<std::string> many;
    for (int i = 1000; i >= 0; --i)
        many.push_back("person" + std::to_string(i) + "@example.com");
    list = SharingEntries::parseList(many);
    EXPECT_EQ(list.entries.size(), 1001u);
    EXPECT_TRUE(std::is_sorted(list.entries.begin(), list.entries.end()));
    EXPECT_THAT(list.problems,
                ElementsAre("A list has at most 1000 entries. Add whole domains such as @example.com instead."));

    // With 20 refusals in front, the limit message is the one dropped.
    std::vector<std::string> both(refused.begin(), refused.begin() + 20);
    both.insert(both.end(), many.begin(), many.end());
    list = SharingEntries::parseList(both);
    EXPECT_EQ(list.entries.size(), 1001u);
    ASSERT_EQ(list.problems.size(), 20u);
    EXPECT_EQ(list.problems.back(), "bad19 is not an email address or a domain such as @example.com.");
}

TEST(SharingEntries, TypedTextSplitsAtEverySeparator) {
    const auto list = SharingEntries::parseText("a@example.com,,b@example.com;\t\n c@example.com\u2029@acme.example ;");
    EXPECT_THAT(list.entries, ElementsAre("@acme.example", "a@example.com", "b@example.com", "c@example.com"));
    EXPECT_TRUE(list.problems.empty());
    EXPECT_TRUE(SharingEntries::isSeparator(U'\u3000'));
    EXPECT_FALSE(SharingEntries::isSeparator(U'@'));
}

TEST(SharingEntries, GroupNamesAreCleanedAndLimitedToEightyCharacters) {
    EXPECT_EQ(SharingEntries::groupName("  Sales \t team\u00a0 north\n"), "Sales team north");
    EXPECT_EQ(SharingEntries::groupName(" \t\u2003 "), std::nullopt);
    // Counted as a reader sees characters: "é" written with a combining accent is one.
    std::string eighty;
    for (int i = 0; i < 80; ++i)
        eighty += "e\u0301";
    EXPECT_EQ(SharingEntries::groupName(eighty), eighty);
    EXPECT_EQ(SharingEntries::groupName(eighty + "x"), std::nullopt);
    EXPECT_EQ(SharingEntries::groupName(std::string(80, 'n')), std::string(80, 'n'));
    EXPECT_EQ(SharingEntries::groupName(std::string(81, 'n')), std::nullopt);
}

TEST(SharingEntries, EntriesAreSaidInWords) {
    EXPECT_EQ(SharingEntries::spoken("@acme.example"), "everyone at acme.example");
    EXPECT_EQ(SharingEntries::spoken("ann@acme.example"), "ann@acme.example");
    EXPECT_EQ(SharingEntries::spoken("@"), "everyone at ");
}
