#include "DodedaZid/Documents/LevelSettings.h"
#include "DodedaZid/Documents/Levels.h"

#include "LevelsTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid::LevelsTests {
namespace {

LevelSettings settingsOf(const std::string& text) { return LevelSettings::fromLevelFile(*parse(text).objectValue()); }

TEST(LevelVocabulary, RuleIDs) {
    for (const std::string& id : std::vector<std::string>{"a", "a-", "a--b", "no-jargon", "7up", std::string(60, 'x')})
        EXPECT_TRUE(Levels::isRuleID(id)) << id;
    for (const std::string& id : std::vector<std::string>{"", "-a", "No-Jargon", "a_b", "a b", "é", std::string(61, 'x')})
        EXPECT_FALSE(Levels::isRuleID(id)) << id;
}

TEST(LevelVocabulary, LanguageTags) {
    for (const std::string tag : {"en", "EN", "pt-BR", "zh-Hant", "es-419", "deu", "en-abcdefgh"})
        EXPECT_TRUE(Levels::isLanguageTag(tag)) << tag;
    for (const std::string tag : {"", "e", "engl", "en-", "en-x", "x-klingon", "e1", "en--us", "én", "en-abcdefghi", "en_US"})
        EXPECT_FALSE(Levels::isLanguageTag(tag)) << tag;
}

TEST(LevelVocabulary, SameLanguage) {
    struct Case {
        std::string a, b;
        bool same;
    };
    const std::vector<Case> cases = {
        {"pt", "pt-BR", true}, {"pt-BR", "pt", true},   {"pt-BR", "pt-PT", false}, {"PT-br", "pt-BR", true},
        {"en", "EN", true},    {"en", "de", false},     {"", "en", false},         {"-", "-", true},
        {"--", "-", false},    {"-pt", "pt-BR", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Levels::sameLanguage(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST(LevelVocabulary, ListsOfStrings) {
    EXPECT_TRUE(Levels::strings(nullptr, "x").empty());
    const JSONValue null = parse("null");
    EXPECT_TRUE(Levels::strings(&null, "x").empty());
    const JSONValue list = parse(R"([" a ", "b"])");
    EXPECT_EQ(Levels::strings(&list, "x"), (std::vector<std::string>{" a ", "b"}));
    for (const std::string text : {R"(["  "])", R"([1])", R"("a")", R"({})", R"(["a", null])"}) {
        const JSONValue value = parse(text);
        EXPECT_EQ(failure([&] { Levels::strings(&value, "rules[0].stages"); }), "rules[0].stages: a list of strings.") << text;
    }
}

TEST(LevelSettings, ReadsEveryKeyAndLeavesOutWhatIsAbsent) {
    const LevelSettings empty = settingsOf(R"({"version": 1, "title": "T"})");
    EXPECT_EQ(empty, LevelSettings());
    EXPECT_FALSE(empty.outOfScope);

    const LevelSettings settings = settingsOf(R"({
        "brand": "acme",
        "voice": {"provider": "elevenlabs", "voice": "v1", "name": "Ann"},
        "languages": ["en", {"tag": "pt-BR", "ui": "record", "required": false, "voice": null}],
        "audience": "",
        "priorKnowledge": "Spreadsheets",
        "outOfScope": null,
        "output": {"size": {"width": 1280, "height": 720}, "ending": null},
        "terms": [{"term": "checkout", "say": "check out", "translations": {"de": "Kasse", "en-GB": "checkout"}}],
        "rules": [{"id": "no-jargon", "off": true, "reason": "Beginners"}]
    })");
    EXPECT_EQ(settings.brand, "acme");
    EXPECT_EQ(settings.voice, (TutorialVoice{"elevenlabs", "v1", "Ann"}));
    ASSERT_EQ(settings.languages.size(), 2u);
    EXPECT_EQ(settings.languages[0], (LevelLanguage{"en", std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(settings.languages[1], (LevelLanguage{"pt-BR", std::nullopt, LevelLanguage::UI::record, false}));
    EXPECT_EQ(settings.audience, "");
    EXPECT_EQ(settings.priorKnowledge, "Spreadsheets");
    // A null list is set, and empty.
    EXPECT_EQ(settings.outOfScope, std::vector<std::string>());
    EXPECT_EQ(JSONWriter::stringify(settings.output), R"({"size":{"width":1280,"height":720},"ending":null})");
    ASSERT_EQ(settings.terms.size(), 1u);
    EXPECT_EQ(settings.terms[0].say, "check out");
    EXPECT_EQ(settings.terms[0].translations.at("de"), "Kasse");
    ASSERT_EQ(settings.rules.size(), 1u);
    EXPECT_EQ(settings.rules[0].text, "");
    EXPECT_TRUE(settings.rules[0].off);
}

TEST(LevelSettings, IgnoresMembersOfAnotherKind) {
    const LevelSettings settings = settingsOf(
        R"({"brand": 7, "voice": null, "languages": "en", "audience": 3, "output": [1], "terms": {}, "rules": "x",
            "terms2": 1})");
    EXPECT_EQ(settings, LevelSettings());
    const LevelSettings language = settingsOf(R"({"languages": [{"tag": "en", "ui": 4, "required": "yes"}]})");
    EXPECT_EQ(language.languages[0], (LevelLanguage{"en", std::nullopt, std::nullopt, std::nullopt}));
    const LevelSettings term = settingsOf(R"({"terms": [{"term": "a", "say": 1, "translations": ["de"]}]})");
    EXPECT_EQ(term.terms[0], (LevelTerm{"a", std::nullopt, {}}));
}

struct SettingsFailure {
    std::string document;
    std::string message;
};

TEST(LevelSettings, RefusesWithTheValuesPath) {
    const std::vector<SettingsFailure> cases = {
        {R"({"brand": "/Users/me/kit"})", "brand is a brand id, not a folder."},
        {R"({"voice": "x"})", "voice: must be an object."},
        {R"({"voice": {"voice": "v"}})", "voice.provider: must be string."},
        {R"({"languages": ["en", "EN"]})", "languages: EN is listed twice."},
        {R"({"languages": ["en", "english"]})", "languages[1]: english is not a language tag such as en or pt-BR."},
        {R"({"languages": [{"tag": "english"}]})", "languages[0]: a language tag, or {tag, voice?, ui?, required?}."},
        {R"({"languages": [7]})", "languages[0]: a language tag, or {tag, voice?, ui?, required?}."},
        {R"({"languages": [{"tag": "en", "ui": "keep"}]})", "languages[0].ui: reuse (keep the footage) or record (record the app again)."},
        {R"({"languages": [{"tag": "de", "voice": 1}]})", "languages[0].voice: must be an object."},
        {R"({"outOfScope": ["  "]})", "outOfScope: a list of strings."},
        {R"({"output": {"size": 1, "fps": 30}})",
         "output: size, framing, annotations, keyPresses, blackOut, transition, ending; never fps, the frame rate is the person's, "
         "from Settings (decision 0191)."},
        {R"({"output": {"speed": 2}})", "output: size, framing, annotations, keyPresses, blackOut, transition, ending; not speed."},
        {R"({"terms": [{"term": " "}]})", "terms[0]: {term, say?, translations?}."},
        {R"({"terms": [{"term": "a", "translations": {"german": "Kasse"}}]})", "terms[0].translations: {language tag: word}."},
        {R"({"terms": [{"term": "a", "translations": {"de": 1}}]})", "terms[0].translations: {language tag: word}."},
        {R"({"rules": [1]})", "rules[0]: an object {id, text, stages?, languages?, editions?}."},
        {R"({"rules": [{"id": "No-Jargon", "text": "x"}]})", "rules[0].id: lowercase letters, digits and hyphens, at most 60."},
        {R"({"rules": [{"id": "no-jargon", "off": true, "reason": " "}]})",
         "rules[0] (no-jargon): a rule turned off says why in reason."},
        {R"({"rules": [{"id": "plain", "text": "\n"}]})", "rules[0] (plain): text, the rule in plain words."},
        {R"({"rules": [{"id": "plain", "text": "x", "stages": ["Plan"]}]})",
         "rules[0].stages: plan, narrate, record, frame, review, deliver; not Plan."},
        {R"({"rules": [{"id": "plain", "text": "x", "stages": "plan"}]})", "rules[0].stages: a list of strings."},
        {R"({"rules": [{"id": "plain", "text": "x", "languages": ["en", "eng-"]}]})",
         "rules[0].languages: eng- is not a language tag such as en or pt-BR."},
        {R"({"rules": [{"id": "plain", "text": "x", "editions": [""]}]})", "rules[0].editions: a list of strings."},
        {R"({"rules": [{"id": "a", "text": "x"}, {"id": "a", "off": true, "reason": "r"}]})", "rules: a is listed twice."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        EXPECT_EQ(failure([&] { settingsOf(c.document); }), c.message);
    }
}

TEST(LevelSettings, WritesRulesTermsLanguagesAndEditions) {
    const LevelRule off = LevelRule::fromJSON(parse(R"({"id": "no-jargon", "off": true, "reason": "Beginners", "stages": ["plan"]})"), "r");
    EXPECT_EQ(JSONWriter::stringify(off.json()), R"({"id":"no-jargon","off":true,"reason":"Beginners"})");
    // A reason of a rule that is on is not written back, nor are empty lists.
    const LevelRule on = LevelRule::fromJSON(parse(R"({"id": "short", "text": "Be short.", "reason": "old", "off": false,
                                                       "stages": [], "languages": ["en"]})"), "r");
    EXPECT_EQ(JSONWriter::stringify(on.json()), R"({"id":"short","text":"Be short.","languages":["en"]})");

    LevelTerm term{"checkout", std::nullopt, {}};
    term.translations["fr"] = "caisse";
    term.translations["de"] = "Kasse";
    EXPECT_EQ(JSONWriter::stringify(term.json()), R"({"term":"checkout","translations":{"de":"Kasse","fr":"caisse"}})");

    const LevelLanguage bare = LevelLanguage::fromJSON(parse(R"("en")"), "l");
    EXPECT_EQ(JSONWriter::stringify(bare.json()), R"({"tag":"en"})");
    const LevelLanguage full = LevelLanguage::fromJSON(
        parse(R"({"required": true, "ui": "reuse", "voice": {"provider": "system", "voice": ""}, "tag": "de"})"), "l");
    EXPECT_EQ(JSONWriter::stringify(full.json()), R"({"tag":"de","voice":{"provider":"system","voice":""},"ui":"reuse","required":true})");
}

TEST(LevelSettings, Editions) {
    const LevelEdition plain = LevelEdition::fromJSON(parse(R"({"key": "pro", "title": "Pro"})"), "e");
    EXPECT_EQ(plain.status, LevelEdition::Status::released);
    EXPECT_EQ(JSONWriter::stringify(plain.json()), R"({"key":"pro","title":"Pro","status":"released"})");
    EXPECT_EQ(LevelEdition::fromJSON(parse(R"({"key": "pro", "title": "Pro", "status": 1})"), "e").status,
              LevelEdition::Status::released);
    const LevelEdition made = LevelEdition::fromJSON(parse(R"({"from": "pro", "status": "draft", "title": "Lite", "key": "lite"})"), "e");
    EXPECT_EQ(JSONWriter::stringify(made.json()), R"({"key":"lite","title":"Lite","status":"draft","from":"pro"})");

    const std::vector<SettingsFailure> cases = {
        {R"("pro")", "e.key: lowercase letters, digits and hyphens (wp7)."},
        {R"({"key": "Pro", "title": "Pro"})", "e.key: lowercase letters, digits and hyphens (wp7)."},
        {R"({"key": "pro", "title": " "})", "e (pro): a title."},
        {R"({"key": "pro", "title": "Pro", "status": "Draft"})", "e (pro).status: draft, released or retired."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure([&] { LevelEdition::fromJSON(parse(c.document), "e"); }), c.message) << c.document;
}

TEST(LevelRule, HoldsWhereItsStagesLanguagesAndEditionsSay) {
    const auto rule = [](const std::string& text) { return LevelRule::fromJSON(parse(text), "r"); };
    const LevelRule anywhere = rule(R"({"id": "a", "text": "x", "stages": []})");
    for (const std::string_view stage : LevelRule::allStages)
        EXPECT_TRUE(anywhere.applies(std::string(stage), "de", std::nullopt));

    const LevelRule pro = rule(R"({"id": "a", "text": "x", "editions": ["pro"]})");
    EXPECT_FALSE(pro.applies(std::nullopt, std::nullopt, std::nullopt));
    EXPECT_TRUE(pro.applies(std::nullopt, std::nullopt, "pro"));
    EXPECT_FALSE(pro.applies(std::nullopt, std::nullopt, "Pro"));

    const LevelRule portuguese = rule(R"({"id": "a", "text": "x", "languages": ["pt"], "stages": ["record"]})");
    EXPECT_TRUE(portuguese.applies("record", "pt-BR", std::nullopt));
    EXPECT_TRUE(portuguese.applies(std::nullopt, std::nullopt, std::nullopt));
    EXPECT_FALSE(portuguese.applies("plan", "pt-BR", std::nullopt));
    const LevelRule brazilian = rule(R"({"id": "a", "text": "x", "languages": ["pt-BR"]})");
    EXPECT_TRUE(brazilian.applies(std::nullopt, "pt", std::nullopt));
    EXPECT_FALSE(brazilian.applies(std::nullopt, "pt-PT", std::nullopt));
}

TEST(LevelSettings, EntryForALanguage) {
    const LevelSettings both = settingsOf(R"({"languages": ["pt-BR", "pt"]})");
    EXPECT_EQ(both.language("pt")->tag, "pt");
    EXPECT_EQ(both.language("pt-PT")->tag, "pt");
    EXPECT_EQ(both.language("PT-br")->tag, "pt-BR");
    const LevelSettings brazilian = settingsOf(R"({"languages": ["pt-BR"]})");
    EXPECT_EQ(brazilian.language("pt-PT"), nullptr);
    EXPECT_EQ(brazilian.language("pt")->tag, "pt-BR");
}

} // namespace
} // namespace DodedaZid::LevelsTests
