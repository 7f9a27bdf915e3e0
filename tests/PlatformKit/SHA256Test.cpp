#include "PlatformKit/Hashing/SHA256.h"

#include <gtest/gtest.h>

using namespace PlatformKit;

TEST(SHA256, KnownDigests) {
    struct Case { std::string text; std::string hex; };
    const std::vector<Case> cases = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sha256Hex(c.text), c.hex);
    }
}

TEST(SHA256, IncrementalEqualsOneShot) {
    std::string text(1'000'003, 'x');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>(i * 31 % 251);
    SHA256Hasher hasher;
    for (std::size_t at = 0; at < text.size(); at += 4093)
        hasher.update(std::string_view(text).substr(at, 4093));
    EXPECT_EQ(hasher.finishHex(), sha256Hex(text));
}
