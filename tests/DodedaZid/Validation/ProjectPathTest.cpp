#include "DodedaZid/Validation/ProjectPath.h"

#include "DodedaZid/JSON/StudioError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DodedaZid {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

// "😀" (U+1F600) takes two UTF-16 code units.
std::string repeated(const std::string& piece, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

TEST(ValidatePath, AcceptsSafePathsAndGivesThemBackUnchanged) {
    const std::vector<std::string> accepted = {
        "scenes/intro/take.mov",
        "voices/a b.wav",
        "music/track~1.mp3",
        "a/b ",
        "Ünïcode/名前.png",
        "a%2e%2e/b",
        "a\x7f" "b",
        "a",
        repeated("a", 1000),
        repeated("😀", 500),
    };
    for (const auto& path : accepted) {
        SCOPED_TRACE(path);
        EXPECT_EQ(validatePath(path, "$.music.path"), path);
    }
}

TEST(ValidatePath, RefusesUnsafePathsWithTheOneMessage) {
    const std::vector<std::string> refused = {
        "",
        repeated("a", 1001),
        repeated("😀", 500) + "a",
        "/tmp/x",
        "\\share\\x",
        "C:\\x",
        "file:x",
        "https://example.com/a.wav",
        "a\\b",
        "a//b",
        "a/",
        "./a",
        "a/./b",
        "a/../b",
        "..",
        "...",
        ".studio/state.json",
        "a/.git/x",
        "a/ b",
        " a",
        "a?b",
        "a#b",
        "a\tb",
        "a\nb",
        "a\x1f" "b",
        std::string("a\0b", 3),
    };
    for (const auto& path : refused) {
        SCOPED_TRACE(path);
        EXPECT_THAT([&] { validatePath(path, "$.music.path"); },
                    ThrowsMessage<StudioError>(StrEq("$.music.path: must be a safe project-relative path, never a "
                                                     "URL, absolute path or traversal.")));
    }
}

TEST(ValidatePath, NamesTheCallersLabel) {
    EXPECT_THAT([] { validatePath("../x", "music path"); },
                ThrowsMessage<StudioError>(
                    StrEq("music path: must be a safe project-relative path, never a URL, absolute path or traversal.")));
}

TEST(StudioError, ComparesByMessageAndPrintsIt) {
    const StudioError first("$.a: is required.");
    EXPECT_EQ(first, StudioError("$.a: is required."));
    EXPECT_FALSE(first == StudioError("$.b: is required."));
    EXPECT_EQ(first.description(), "$.a: is required.");
    EXPECT_STREQ(first.what(), "$.a: is required.");
}

} // namespace
} // namespace DodedaZid
