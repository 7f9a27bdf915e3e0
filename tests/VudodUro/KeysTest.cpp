#include "VudodUro/Keys/KeyStore.h"
#include "VudodUro/Keys/Redactor.h"
#include "VudodUro/VudodUroError.h"
#include "VudodUro/JSON/JSText.h"

#include <gtest/gtest.h>

#include <sstream>

namespace VudodUro {
namespace {

std::string secretOf(const APIKey& key) {
    return key.withSecret([](std::string_view secret) { return std::string(secret); });
}

APIKey keyOf(std::string_view text) { return *APIKey::make(text); }

TEST(APIKey, MadeOnlyFromUsableTextAndNeverPrinted) {
    EXPECT_EQ(APIKey::make(" \n\t "), std::nullopt);
    EXPECT_EQ(APIKey::make(""), std::nullopt);
    EXPECT_EQ(APIKey::make("ab\tcd"), std::nullopt);
    EXPECT_EQ(APIKey::make("ab\ncd"), std::nullopt);
    EXPECT_EQ(APIKey::make("ab\x7F" "cd"), std::nullopt);
    EXPECT_EQ(secretOf(keyOf("\n  sk_live_123 \r\n")), "sk_live_123");
    EXPECT_EQ(secretOf(keyOf("\xEF\xBB\xBFkey\xE3\x80\x80")), "key");

    const APIKey key = keyOf("very-secret-value");
    std::ostringstream printed;
    printed << key;
    EXPECT_EQ(printed.str(), "APIKey(<redacted>)");
    EXPECT_EQ(key.description(), "APIKey(<redacted>)");
    EXPECT_EQ(key, keyOf(" very-secret-value"));
    EXPECT_NE(key, keyOf("other"));
}

TEST(InMemoryKeyStore, StoresReplacesRemovesAndRequires) {
    InMemoryKeyStore store({{KeyProvider::openAI, keyOf("first")}});
    EXPECT_TRUE(store.hasAPIKey(KeyProvider::openAI));
    store.setAPIKey(keyOf("second"), KeyProvider::openAI);
    EXPECT_EQ(secretOf(store.requireKey(KeyProvider::openAI)), "second");
    store.removeAPIKey(KeyProvider::openAI);
    store.removeAPIKey(KeyProvider::soniox);
    EXPECT_FALSE(store.hasAPIKey(KeyProvider::openAI));
    try {
        store.requireKey(KeyProvider::openAI);
        ADD_FAILURE();
    } catch (const VudodUroError& error) {
        EXPECT_EQ(error, VudodUroError::missingKey(KeyProvider::openAI));
        EXPECT_EQ(error.errorDescription(), "Enter your OpenAI API key in the app's settings.");
    }
}

// A backend over a map, to check the store's own rules apart from the keyring.
class MapBackend final : public KeyringBackend {
public:
    std::map<std::string, std::pair<std::string, std::string>> items; // service -> label, secret
    std::optional<std::string> read(const std::string& service, const std::string&) const override {
        const auto found = items.find(service);
        if (found == items.end())
            return std::nullopt;
        return found->second.second;
    }
    void write(const std::string& service, const std::string&, const std::string& label, const std::string& secret) override {
        auto [entry, added] = items.try_emplace(service, label, secret);
        if (!added)
            entry->second.second = secret;
    }
    void remove(const std::string& service, const std::string&) override { items.erase(service); }
};

TEST(KeyringKeyStore, UnreadableBlankAndAdoptedKeys) {
    auto backend = std::make_shared<MapBackend>();
    KeyringKeyStore store("com.example.new", backend);
    EXPECT_EQ(store.service(KeyProvider::elevenLabs), "com.example.new.elevenlabs");

    backend->items["com.example.new.openai"] = {"OpenAI API key", "\xFF\xFE"};
    EXPECT_TRUE(store.hasAPIKey(KeyProvider::openAI));
    for (const auto& call : std::vector<std::function<void()>>{[&] { store.apiKey(KeyProvider::openAI); },
                                                               [&] { store.requireKey(KeyProvider::openAI); }}) {
        try {
            call();
            ADD_FAILURE();
        } catch (const VudodUroError& error) {
            EXPECT_EQ(error.errorDescription(), "The stored OpenAI key is not readable text. Enter it again.");
        }
    }
    backend->items["com.example.new.gemini"] = {"Gemini API key", "  "};
    EXPECT_EQ(store.apiKey(KeyProvider::gemini), std::nullopt);
    EXPECT_TRUE(store.hasAPIKey(KeyProvider::gemini));
    EXPECT_THROW(store.requireKey(KeyProvider::gemini), VudodUroError);

    // Adoption: earlier keys for openAI and soniox, a usable key here for openAI.
    backend->items.clear();
    backend->items["com.example.old.openai"] = {"OpenAI API key", "old-openai"};
    backend->items["com.example.old.soniox"] = {"Soniox API key", "old-soniox"};
    backend->items["com.example.new.openai"] = {"OpenAI API key", "new-openai"};
    EXPECT_EQ(store.adoptKeys("com.example.old"), std::vector<KeyProvider>{KeyProvider::soniox});
    EXPECT_EQ(secretOf(store.requireKey(KeyProvider::soniox)), "old-soniox");
    EXPECT_EQ(secretOf(store.requireKey(KeyProvider::openAI)), "new-openai");
    EXPECT_EQ(backend->items.count("com.example.old.soniox"), 1u);
    EXPECT_TRUE(store.adoptKeys("com.example.old").empty());

    // Stops at the first unreadable earlier item; the ones before stay copied.
    backend->items.clear();
    backend->items["com.example.old.elevenlabs"] = {"ElevenLabs API key", "old-eleven"};
    backend->items["com.example.old.openai"] = {"OpenAI API key", "\xC3"};
    backend->items["com.example.old.soniox"] = {"Soniox API key", "old-soniox"};
    EXPECT_THROW(store.adoptKeys("com.example.old"), VudodUroError);
    EXPECT_TRUE(store.hasAPIKey(KeyProvider::elevenLabs));
    EXPECT_FALSE(store.hasAPIKey(KeyProvider::soniox));
}

TEST(Redactor, KeysAndKeyShapes) {
    const std::string google = "AIza" + std::string(20, 'x');
    const std::vector<std::pair<std::string, std::string>> shapes = {
        {"plain text", "plain text"},
        {"k=" + google + "!", "k=[redacted key]!"},
        {"AIza" + std::string(19, 'x'), "AIza" + std::string(19, 'x')},
        {"sk_" + std::string(20, 'a') + " and sk-" + std::string(40, 'B'), "[redacted key] and [redacted key]"},
        {"sk_" + std::string(19, 'a'), "sk_" + std::string(19, 'a')},
        {"sk." + std::string(30, 'a'), "sk." + std::string(30, 'a')},
        {"sk " + std::string(30, 'a'), "sk " + std::string(30, 'a')},
        {"aiza" + std::string(30, 'a') + " SK_" + std::string(30, 'a'), "aiza" + std::string(30, 'a') + " SK_" + std::string(30, 'a')},
        {"wordsk_" + std::string(25, '1'), "word[redacted key]"},
    };
    for (const auto& [text, expected] : shapes)
        EXPECT_EQ(Redactor::sanitize(text, {}), expected) << text;

    const APIKey sent = keyOf("xk-secret-42");
    EXPECT_EQ(Redactor::sanitize("bad key xk-secret-42 (prefixxk-secret-42suffix)", {sent}),
              "bad key [redacted key] (prefix[redacted key]suffix)");
    EXPECT_EQ(Redactor::sanitize("abc and abc", {keyOf("abc")}), "abc and abc");
    EXPECT_EQ(Redactor::sanitize("", {}), "");

    // A key that straddles the cut never survives in part.
    std::string long1(2994, 'a');
    long1 += "xk-secret-42";
    long1 += std::string(4000 - long1.size(), 'b');
    const std::string cut = Redactor::sanitize(long1, {sent});
    EXPECT_EQ(JSText::length(cut), 3000u);
    EXPECT_EQ(cut.substr(2994), "[redac");
    // A character outside the BMP is never split.
    const std::string emoji = std::string(2999, 'a') + "\xF0\x9F\x98\x80";
    EXPECT_EQ(Redactor::sanitize(emoji, {}), std::string(2999, 'a'));
}

} // namespace
} // namespace VudodUro
