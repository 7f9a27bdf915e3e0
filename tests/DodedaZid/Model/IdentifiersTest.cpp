#include "DodedaZid/Model/StableSort.h"
#include "DodedaZid/Model/UUIDSource.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace DodedaZid {
namespace {

TEST(UUIDSource, SequentialSourceCountsFromItsStart) {
    SequentialUUIDSource ids(1);
    EXPECT_EQ(ids.randomUUID(), "00000001-0000-4000-8000-000000000000");
    EXPECT_EQ(ids.randomUUID(), "00000002-0000-4000-8000-000000000000");

    SequentialUUIDSource cuts(255);
    EXPECT_EQ(Domain::uuid("cut", cuts), "cut-000000ff-000");
    EXPECT_EQ(Domain::uuid("cut", cuts), "cut-00000100-000");

    // Only the low 32 bits are written.
    SequentialUUIDSource wide(0x1'0000'0003);
    EXPECT_EQ(wide.randomUUID(), "00000003-0000-4000-8000-000000000000");

    SequentialUUIDSource a(7), b(7);
    for (const char* kind : {"scene", "voice", "take"})
        EXPECT_EQ(Domain::uuid(kind, a), Domain::uuid(kind, b));
}

TEST(UUIDSource, SharedSequentialSourceNeverGivesTheSameTextTwice) {
    SequentialUUIDSource ids(0);
    std::vector<std::vector<std::string>> drawn(4);
    std::vector<std::thread> threads;
    for (auto& list : drawn)
        threads.emplace_back([&ids, &list] {
            for (int i = 0; i < 250; ++i)
                list.push_back(ids.randomUUID());
        });
    for (auto& thread : threads)
        thread.join();
    std::set<std::string> all;
    for (const auto& list : drawn)
        all.insert(list.begin(), list.end());
    EXPECT_EQ(all.size(), 1000u);
    EXPECT_EQ(*all.rbegin(), "000003e7-0000-4000-8000-000000000000");
}

// Whether text has the form of pattern, where '#' stands for a lower-case hexadecimal digit
// and '?' for the variant digit 8, 9, a or b.
bool hasForm(const std::string& text, const std::string& pattern) {
    if (text.size() != pattern.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        if (pattern[i] == '#' ? !hex : pattern[i] == '?' ? std::string("89ab").find(c) == std::string::npos
                                                         : c != pattern[i])
            return false;
    }
    return true;
}

TEST(UUIDSource, SystemSourceGivesLowerCaseVersion4Texts) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        const std::string text = SystemUUIDSource::shared().randomUUID();
        EXPECT_TRUE(hasForm(text, "########-####-4###-?###-############")) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 20u);
    EXPECT_TRUE(hasForm(Domain::uuid("overlay", SystemUUIDSource::shared()), "overlay-########-###"));
    EXPECT_EQ(&SystemUUIDSource::shared(), &SystemUUIDSource::shared());
}

struct Span {
    double start;
    double end;
    bool operator==(const Span&) const = default;
};

TEST(StableSort, TiedElementsKeepTheirInputOrder) {
    const std::vector<Span> spans = {{2, 4}, {1, 3}, {2, 2.5}};
    const auto byStart = [](const Span& a, const Span& b) { return a.start < b.start; };
    EXPECT_EQ(stableSorted(spans, byStart), (std::vector<Span>{{1, 3}, {2, 4}, {2, 2.5}}));
    EXPECT_EQ(spans, (std::vector<Span>{{2, 4}, {1, 3}, {2, 2.5}}));

    const std::vector<Span> ties = {{5, 1}, {5, 2}, {5, 3}};
    EXPECT_EQ(stableSorted(ties, byStart), ties);
    EXPECT_EQ(stableSorted(spans, [](const Span&, const Span&) { return false; }), spans);
    EXPECT_TRUE(stableSorted(std::vector<Span>{}, byStart).empty());
}

} // namespace
} // namespace DodedaZid
