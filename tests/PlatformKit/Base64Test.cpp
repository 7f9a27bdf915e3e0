// Base64 text of bytes: the RFC 4648 vectors, and the way back.
#include "PlatformKit/Text/Base64.h"

#include <gtest/gtest.h>

namespace {

TEST(Base64, EncodesTheStandardVectorsAndDecodesThemBack) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\x00", 3), "//4A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        EXPECT_EQ(PlatformKit::base64Encoded(c.first), c.second);
        const auto back = PlatformKit::base64Decoded(c.second);
        ASSERT_TRUE(back);
        EXPECT_EQ(std::string(back->begin(), back->end()), c.first);
    }
}

} // namespace
