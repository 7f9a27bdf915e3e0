#include "VudodUro/VudodUroError.h"

#include <gtest/gtest.h>

namespace VudodUro {
namespace {

TEST(VudodUroError, SentencesOfTheComposedCases) {
    EXPECT_EQ(VudodUroError::missingKey(KeyProvider::gemini).errorDescription(),
              "Enter your Gemini API key in the app's settings.");
    EXPECT_EQ(VudodUroError::missingKey(KeyProvider::elevenLabs).errorDescription(),
              "Enter your ElevenLabs API key in the app's settings.");
    EXPECT_EQ(VudodUroError::provider("OpenAI", 429, "Rate limit reached").errorDescription(),
              "OpenAI 429: Rate limit reached. No automatic paid retry was made.");
    EXPECT_EQ(VudodUroError::provider("OpenAI", 429, "Rate limit reached.").errorDescription(),
              "OpenAI 429: Rate limit reached. No automatic paid retry was made.");
    EXPECT_EQ(VudodUroError::provider("Gemini", 500, "").errorDescription(),
              "Gemini 500: . No automatic paid retry was made.");
    EXPECT_EQ(VudodUroError::provider("Soniox", -1, "x").errorDescription(), "Soniox -1: x. No automatic paid retry was made.");
    EXPECT_EQ(VudodUroError::audio("").errorDescription(), "");
    EXPECT_STREQ(VudodUroError::file("The file is gone.").what(), "The file is gone.");
}

TEST(VudodUroError, KeyRefusalsAndEquality) {
    EXPECT_TRUE(VudodUroError::missingKey(KeyProvider::soniox).isKeyRefusal());
    for (int status : {401, 402, 403})
        EXPECT_TRUE(VudodUroError::provider("ElevenLabs", status, "no").isKeyRefusal()) << status;
    for (int status : {400, 404, 429, 500})
        EXPECT_FALSE(VudodUroError::provider("ElevenLabs", status, "no").isKeyRefusal()) << status;
    EXPECT_FALSE(VudodUroError::keychain("Could not read").isKeyRefusal());

    EXPECT_EQ(VudodUroError::missingKey(KeyProvider::openAI), VudodUroError::missingKey(KeyProvider::openAI));
    EXPECT_NE(VudodUroError::missingKey(KeyProvider::openAI), VudodUroError::missingKey(KeyProvider::gemini));
    EXPECT_NE(VudodUroError::provider("A", 400, "m"), VudodUroError::provider("A", 401, "m"));
    EXPECT_NE(VudodUroError::audio("x"), VudodUroError::file("x"));
    EXPECT_EQ(VudodUroError::model("x"), VudodUroError::model("x"));
}

TEST(KeyProvider, WordsAndNames) {
    EXPECT_EQ(parseKeyProvider("openai"), KeyProvider::openAI);
    EXPECT_EQ(parseKeyProvider("OpenAI"), std::nullopt);
    EXPECT_EQ(parseKeyProvider(""), std::nullopt);
    for (const KeyProvider provider : allKeyProviders)
        EXPECT_EQ(parseKeyProvider(toString(provider)), provider);
    EXPECT_EQ(displayName(KeyProvider::elevenLabs), "ElevenLabs");
}

} // namespace
} // namespace VudodUro
