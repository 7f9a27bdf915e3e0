#include "Recorder/RecordingCore/ActionInput.h"
#include "Recorder/RecordingCore/CDP/CDPPageElements.h"

#include "tests/Recorder/Action/ActionTestSupport.h"

#include <gtest/gtest.h>

using namespace RecordingCore;
using namespace ActionTests;

namespace {

std::string repeated(std::string_view piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

InputField named(std::vector<std::string> names) {
    InputField field;
    field.names = std::move(names);
    return field;
}

} // namespace

TEST(KeyChords, NormalisesAsWritten) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Command + Shift + K", "cmd+shift+k"},
        {"shift+cmd+K", "cmd+shift+k"},
        {"meta+shift+K", "cmd+shift+k"},
        {"meta+K", "cmd+k"},
        {"alt+opt+x", "option+x"},
        {"fn+shift+option+control+super+a", "cmd+ctrl+option+shift+fn+a"},
        {"Return", "enter"},
        {"ctrl+minus", "ctrl+-"},
        {"equal", "="},
        {"Delete", "backspace"},
        {"forwardDelete", "delete"},
        {"delete", "backspace"},
        {"F5", "f5"},
        {"ArrowLeft", "left"},
        {"hyper+cmd+k", "cmd+hyper+k"},
        {"zeta+alpha+ctrl+k", "ctrl+alpha+zeta+k"},
        {"cmd+command+k", "cmd+k"},
        {"", ""},
        {"+", "+"},
        {"cmd++", "cmd++"},
        {"shift+A", "shift+a"},
        {"\tcmd\t+ s ", "cmd+s"},
        {"Ctrl+Ä", "ctrl+ä"},
    };
    for (const auto& [chord, expected] : cases) {
        SCOPED_TRACE(chord);
        EXPECT_EQ(KeyChords::normalised(chord), expected);
    }
}

TEST(KeyChords, TellsWhichChordsTypeACharacter) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"a", true},      {"shift+a", true}, {"option+e", true}, {"fn+f", true},  {"space", true},
        {"-", true},      {"é", true},       {"cmd+a", false},   {"ctrl+a", false}, {"enter", false},
        {"tab", false},   {"f5", false},     {"", false},        {"left", false},  {"shift+cmd+a", false},
    };
    for (const auto& [chord, types] : cases) {
        SCOPED_TRACE(chord);
        EXPECT_EQ(KeyChords::isCharacter(chord), types);
    }
}

TEST(InputPrivacy, WordsOfFieldNames) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"userPassword", {"user", "password"}},
        {"APIKey", {"api", "key"}},
        {"new-password", {"new", "password"}},
        {"cc_csc", {"cc", "csc"}},
        {"2FA", {"2fa"}},
        {"cvv2Code", {"cvv2code"}},
        {"HTMLParserX", {"html", "parser", "x"}},
        {"  ", {}},
        {"ÜberName", {"über", "name"}},
    };
    for (const auto& [name, words] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(InputPrivacy::words(name), words);
    }
}

TEST(InputPrivacy, SecretFields) {
    InputField secureFlag;
    secureFlag.secure = true;
    InputField secureRole;
    secureRole.role = "AXSecureTextField";
    InputField secureSubrole;
    secureSubrole.subrole = "AXSecureTextField";
    InputField lowerRole;
    lowerRole.role = "axsecuretextfield";
    InputField password;
    password.inputType = "PassWord";
    InputField autocomplete;
    autocomplete.autocomplete = "section-login  current-password\tusername";
    InputField plainAutocomplete;
    plainAutocomplete.autocomplete = "username email";
    InputField pageField = CDPFocusedElement{"input", "Card number", "field-1", {}, "text", std::nullopt, false,
                                             std::nullopt, std::nullopt}
                               .inputField();

    const std::vector<std::tuple<std::string, std::optional<InputField>, bool>> cases = {
        {"absent", std::nullopt, false},
        {"secure flag", secureFlag, true},
        {"secure role", secureRole, true},
        {"secure subrole", secureSubrole, true},
        {"role in other case", lowerRole, false},
        {"password type in mixed case", password, true},
        {"current-password among tokens", autocomplete, true},
        {"plain autocomplete", plainAutocomplete, false},
        {"cardNumber", named({"cardNumber"}), true},
        {"card_number", named({"card_number"}), true},
        {"APIKey", named({"APIKey"}), true},
        {"description", named({"description"}), false},
        {"one-time code phrase", named({"Your one time code"}), true},
        {"second name secret", named({"Email", "user-pin"}), true},
        {"page label", pageField, true},
        {"spin is no pin", named({"spinner"}), false},
    };
    for (const auto& [name, field, secret] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(InputPrivacy::isSecretField(field), secret);
    }
}

TEST(InputPrivacy, SecretLookingTexts) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"hello world", false},
        {"-----BEGIN RSA PRIVATE KEY-----\nMIIE...", true},
        {"-----BEGIN PUBLIC KEY-----", false},
        {"sk-proj1234567890abcdefXYZ", true},
        {"token=ghp_a1b2c3d4e5f6g7h8i9j0", true},
        {"ghp_abcdefghijklmnopqrst", false},       // known prefix but no digit in the body
        {"AKIAIOSFODNN7EXAMPLE", true},
        {"xoxb-1234-abcdefghijkl", true},
        {"glpat-abcdefgh/1234567890", false},      // a slash is outside the key alphabet, pieces are short
        {"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.sig_ab-c", true},
        {"eyJ.abcd.efgh.ijkl", false},
        {"eyJhbGci..efghijklmnop", false},
        {"Bearer Zx9Qm2Lp7Rt4Vw8Ks3Nd", true},
        {"ThisIsALongIrregularWordWithoutAnyDigits", false},
        {"aaaaaaaaaaaaaaaaaaaa1111111111", false},  // few class changes
        {"https://example.com/files/Zx9Qm2Lp7Rt4Vw8Ks3Nd/view", true},
        {"https://cdn.example.com/a/b/c.png", false},
        {"name=Zx9Qm2Lp7Rt4Vw8Ks3Nd", true},
        {"Zx9Qm2Lp7Rt4Vw8", false},                 // 15 characters: never examined
        {"Pay with 4111 1111 1111 1111 today", true},
        {"Pay with 4111-1111-1111-1111 today", true},
        {"Pay with 4111111111111111", true},
        {"Pay with 4111 1111 1111 1112 today", false},
        {"Pay with 4111  1111 1111 1111", false},   // two spaces break the number
        {"order 411111111111", false},              // 12 digits never count
        {"card4111111111111111end", true},
        {"x 94111111111111111", false},             // inside a longer run of digits, which fails Luhn
    };
    for (const auto& [text, secret] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(InputPrivacy::looksSecret(text), secret);
    }
    EXPECT_TRUE(InputPrivacy::luhn({}));
    EXPECT_TRUE(InputPrivacy::luhn({7, 9, 9, 2, 7, 3, 9, 8, 7, 1, 3}));
    EXPECT_FALSE(InputPrivacy::luhn({7, 9, 9, 2, 7, 3, 9, 8, 7, 1, 4}));
}

TEST(ActionInput, TypedTextLimitsAndPrivacy) {
    const std::string exact = repeated("é", ActionInput::maximumTextCharacters);
    const auto whole = ActionInput::typed(exact, false, false, std::nullopt);
    EXPECT_EQ(whole.text, exact);
    EXPECT_EQ(whole.truncated, std::nullopt);

    // Combining sequences count as one character each.
    const std::string longer = repeated("e\u0301", ActionInput::maximumTextCharacters + 1);
    const auto cut = ActionInput::typed(longer, false, false, std::nullopt);
    EXPECT_EQ(cut.text, repeated("e\u0301", ActionInput::maximumTextCharacters));
    EXPECT_EQ(cut.truncated, true);
    EXPECT_EQ(inOrder(cut.json()).find("\"truncated\":true") != std::string::npos, true);

    InputField secure;
    secure.role = "AXSecureTextField";
    EXPECT_EQ(inOrder(ActionInput::typed(longer, false, false, secure).json()),
              R"({"source":"typed","withheld":true})");
    EXPECT_EQ(inOrder(ActionInput::typed("hi", true, true, std::nullopt).json()),
              R"({"source":"typed","text":"hi","clear":true,"withheld":false})");
    EXPECT_EQ(inOrder(ActionInput::typed("hi", false, true, std::nullopt).json()),
              R"({"source":"typed","text":"hi","append":true,"withheld":false})");
    EXPECT_EQ(inOrder(ActionInput::typed("sk_live_1234567890abcdefgh", false, false, std::nullopt).json()),
              R"({"source":"typed","withheld":true})");
}

TEST(ActionInput, SecretsStraddlingTheCutAreWithheld) {
    // The card number's last digits fall past the limit: the kept part alone holds only a
    // fragment, yet the whole text held a card number.
    const std::string filler = repeated("a", ActionInput::maximumTextCharacters - 8);
    const auto card = ActionInput::typed(filler + " 4111 1111 1111 1111", false, false, std::nullopt);
    EXPECT_TRUE(card.withheld);
    EXPECT_EQ(card.text, std::nullopt);
    EXPECT_EQ(card.truncated, std::nullopt);

    const auto key = ActionInput::pasted(filler + " ghp_a1b2c3d4e5f6g7h8i9j0", "cmd+v", std::nullopt, true, false, false);
    EXPECT_TRUE(key.withheld);

    const auto harmless = ActionInput::typed(filler + " 1234 5678 9 words", false, false, std::nullopt);
    EXPECT_FALSE(harmless.withheld);
    EXPECT_EQ(harmless.truncated, true);
}

TEST(ActionInput, PasteRecords) {
    EXPECT_EQ(inOrder(ActionInput::pasted(std::nullopt, "cmd+v", std::nullopt, false, false, false).json()),
              R"({"source":"pasted","keys":"cmd+v","withheld":false,"prepared":false})");
    InputField secret = named({"password"});
    EXPECT_EQ(inOrder(ActionInput::pasted("hunter2", "Cmd+V", secret, true, true, false).json()),
              R"({"source":"pasted","keys":"Cmd+V","clear":true,"withheld":true,"prepared":true})");
    EXPECT_EQ(inOrder(ActionInput::pasted("hello", "ctrl+v", std::nullopt, true, false, true).json()),
              R"({"source":"pasted","text":"hello","keys":"ctrl+v","append":true,"withheld":false,"prepared":true})");
}

TEST(ActionInput, KeyRecords) {
    const InputField secret = named({"passcode"});
    struct Case {
        std::vector<std::string> chords;
        std::int64_t count;
        std::optional<InputField> field;
        std::string json;
    };
    const std::vector<Case> cases = {
        {{"Return"}, 1, secret, R"({"source":"keys","keys":"enter","withheld":false})"},
        {{"a"}, 1, secret, R"({"source":"keys","withheld":true})"},
        {{"shift+a"}, 3, secret, R"({"source":"keys","withheld":true})"},
        {{"space"}, 1, secret, R"({"source":"keys","withheld":true})"},
        {{"cmd+a"}, 1, secret, R"({"source":"keys","keys":"cmd+a","withheld":false})"},
        {{"Tab", "shift+A"}, 3, std::nullopt, R"({"source":"keys","keys":"tab shift+a","count":3,"withheld":false})"},
        {{"tab"}, 0, std::nullopt, R"({"source":"keys","keys":"tab","withheld":false})"},
        {{"tab"}, -2, std::nullopt, R"({"source":"keys","keys":"tab","withheld":false})"},
        {{}, 2, std::nullopt, R"({"source":"keys","keys":"","count":2,"withheld":false})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(inOrder(ActionInput::keyChords(c.chords, c.count, c.field).json()), c.json);
    }
}

TEST(ActionInput, JSONKeysInTableOrderAndReadingRules) {
    ActionInput all{"pasted", "t", "cmd+v", 2, true, true, false, true, false};
    EXPECT_EQ(all.json().objectValue()->keys(),
              (std::vector<std::string>{"source", "text", "keys", "count", "clear", "append", "withheld", "truncated",
                                        "prepared"}));
    EXPECT_EQ(ActionInput::fromJSON(all.json(), "input"), all);

    const auto nulls = read<ActionInput>(R"({"source":"typed","text":null,"clear":null,"withheld":false})");
    EXPECT_EQ(nulls.text, std::nullopt);
    // Reading applies no rule: a withheld record with text stays as written.
    EXPECT_EQ(read<ActionInput>(R"({"source":"keys","text":"x","withheld":true})").text, "x");
    for (const std::string text : {R"({"withheld":false})", R"({"source":"typed"})", R"({"source":"typed","withheld":"no"})",
                                   R"({"source":"typed","withheld":false,"count":1.5})"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(read<ActionInput>(text), RecordingError);
    }
}

TEST(InputPrivacy, WordTablesHoldEveryEntry) {
    EXPECT_EQ(InputPrivacy::secretWords().size(), 45u);
    EXPECT_EQ(InputPrivacy::secretPhrases().size(), 25u);
    EXPECT_EQ(InputPrivacy::secretAutocomplete().size(), 5u);
    EXPECT_EQ(KeyChords::modifierNames().size(), 12u);
    EXPECT_EQ(KeyChords::keyNames().size(), 24u);
    for (const auto& phrase : InputPrivacy::secretPhrases())
        EXPECT_TRUE(InputPrivacy::nameIsSecret(phrase)) << phrase;
}
