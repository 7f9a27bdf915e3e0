#include "DodedaZid/Documents/Inherited.h"
#include "DodedaZid/Documents/Levels.h"

#include "LevelsTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid::LevelsTests {
namespace {

// The level file's required members with the given members added.
JSONValue levelFile(const std::string& required, const std::string& members) {
    JSONValue document = parse(required);
    const JSONValue added = parse(members);
    for (const auto& [key, value] : *added.objectValue())
        document.objectValue()->set(key, value);
    return document;
}

// Levels made from the members of a collection file and of a project file ("" for none).
Levels levels(const std::string& collection, const std::string& project) {
    Levels made;
    if (!collection.empty())
        made.collection = Levels::Level<WendlorinCollection>{
            WendlorinCollection::fromJSON(levelFile(R"({"version": 1, "title": "C", "lessons": []})", collection)), "/c"};
    if (!project.empty())
        made.project = Levels::Level<WendlorinProject>{WendlorinProject::fromJSON(levelFile(R"({"version": 1, "title": "P"})", project)), "/p"};
    return made;
}

std::string text(const JSONValue& value) { return JSONWriter::stringify(value); }

TEST(Inherited, TheNearestLevelWins) {
    const Levels both = levels(R"({"brand": "near", "audience": "Beginners", "outOfScope": []})",
                               R"({"brand": "far", "languages": ["de", "en"], "priorKnowledge": "Excel", "outOfScope": ["Macros"]})");
    EXPECT_EQ(both.brand(), (Inherited<std::string>{"near", "collection"}));
    EXPECT_EQ(both.language(), (Inherited<std::string>{"de", "project"}));
    EXPECT_EQ(both.languages(), (std::vector<Levels::LanguageEntry>{{"de", true}, {"en", true}}));
    EXPECT_EQ(both.audience(), (Inherited<std::string>{"Beginners", "collection"}));
    EXPECT_EQ(both.priorKnowledge(), (Inherited<std::string>{"Excel", "project"}));
    // An empty list on the nearer level ends the search.
    EXPECT_EQ(both.outOfScope(), (Inherited<std::vector<std::string>>{{}, "collection"}));

    const Levels collectionLanguages =
        levels(R"({"languages": [{"tag": "fr", "required": false}, "it"]})", R"({"languages": ["de"]})");
    EXPECT_EQ(collectionLanguages.language(), (Inherited<std::string>{"fr", "collection"}));
    EXPECT_EQ(collectionLanguages.languages(), (std::vector<Levels::LanguageEntry>{{"fr", false}, {"it", true}}));

    const Levels none;
    EXPECT_FALSE(none.brand());
    EXPECT_TRUE(none.languages().empty());
}

TEST(Inherited, VoicesAndFootageByLanguage) {
    const Levels both = levels(
        R"({"languages": [{"tag": "pt-BR", "voice": {"provider": "p", "voice": "brazil"}, "ui": "record"}]})",
        R"({"voice": {"provider": "p", "voice": "project"}, "languages": [{"tag": "de", "voice": {"provider": "p", "voice": "german"}}]})");
    EXPECT_EQ(both.voice("pt-br")->value.voice, "brazil");
    EXPECT_EQ(both.voice("pt-br")->from, "collection");
    EXPECT_EQ(both.voice("en"), (Inherited<TutorialVoice>{{"p", "project", std::nullopt}, "project"}));
    EXPECT_EQ(both.voice(std::nullopt)->value.voice, "project");
    // The project's entry for German wins over the collection, which has no German voice.
    EXPECT_EQ(both.voice("de")->value.voice, "german");
    EXPECT_EQ(both.languageVoice("de")->value.voice, "german");
    EXPECT_FALSE(both.languageVoice("en"));

    const Levels ownVoice = levels(R"({"voice": {"provider": "p", "voice": "collection"}})", R"({"voice": {"provider": "p", "voice": "project"}})");
    EXPECT_EQ(ownVoice.voice("en")->value.voice, "collection");

    EXPECT_EQ(both.ui("pt"), LevelLanguage::UI::record);
    EXPECT_EQ(both.ui("fr"), LevelLanguage::UI::reuse);
}

TEST(Inherited, RulesMergeFarthestFirst) {
    const Levels replaced = levels(R"({"rules": [{"id": "short", "text": "Shorter"}, {"id": "new", "text": "New"}]})",
                                   R"({"rules": [{"id": "plain", "text": "Plain"}, {"id": "short", "text": "Short"}, {"id": "last", "text": "Last"}]})");
    const auto all = replaced.allRules();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].rule.id, "plain");
    EXPECT_EQ(all[1].rule.text, "Shorter");
    EXPECT_EQ(all[1].from, "collection");
    EXPECT_EQ(all[2].rule.id, "last");
    EXPECT_EQ(all[3].rule.id, "new");

    const Levels turnedOff = levels(R"({"rules": [{"id": "short", "off": true, "reason": "Not here"}, {"id": "gone", "off": true, "reason": "r"}]})",
                                    R"({"rules": [{"id": "short", "text": "Short"}, {"id": "also", "off": true, "reason": "r"}]})");
    EXPECT_TRUE(turnedOff.allRules().empty());
    ASSERT_EQ(turnedOff.turnedOff().size(), 2u);
    EXPECT_EQ(turnedOff.turnedOff()[0].id, "short");
}

TEST(Inherited, RulesThatApply) {
    const Levels rules = levels("", R"({"rules": [
        {"id": "pro-only", "text": "x", "editions": ["pro"]},
        {"id": "english", "text": "x", "languages": ["en"]},
        {"id": "us", "text": "x", "languages": ["en-US"]},
        {"id": "planning", "text": "x", "stages": ["plan"]}]})");
    const auto ids = [&](std::optional<std::string> stage, std::optional<std::string> language, std::optional<std::string> edition) {
        std::vector<std::string> result;
        for (const auto& entry : rules.rules(stage, language, edition))
            result.push_back(entry.rule.id);
        return result;
    };
    using Ids = std::vector<std::string>;
    EXPECT_EQ(ids(std::nullopt, std::nullopt, std::nullopt), (Ids{"english", "us", "planning"}));
    EXPECT_EQ(ids(std::nullopt, std::nullopt, "pro"), (Ids{"pro-only", "english", "us", "planning"}));
    EXPECT_EQ(ids(std::nullopt, std::nullopt, "lite"), (Ids{"english", "us", "planning"}));
    EXPECT_EQ(ids("record", "en-GB", std::nullopt), (Ids{"english"}));
    EXPECT_EQ(ids("plan", "en", std::nullopt), (Ids{"english", "us", "planning"}));
    EXPECT_EQ(ids("plan", "fr", std::nullopt), (Ids{"planning"}));
}

TEST(Inherited, TermsAndEditions) {
    const Levels both = levels(R"({"terms": [{"term": "api", "say": "A P I"}, {"term": "Widget"}], "editions": ["lite"]})",
                               R"({"terms": [{"term": "API"}, {"term": "SDK"}, {"term": "widget", "say": "first"}],
                                   "editions": [{"key": "pro", "title": "Pro"}, {"key": "lite", "title": "Lite"}]})");
    const std::vector<LevelTerm> terms = both.terms();
    ASSERT_EQ(terms.size(), 3u);
    EXPECT_EQ(terms[0].term, "api");
    EXPECT_EQ(terms[0].say, "A P I");
    EXPECT_EQ(terms[1].term, "SDK");
    EXPECT_EQ(terms[2].term, "Widget");

    ASSERT_EQ(both.editions().size(), 1u);
    EXPECT_EQ(both.editions()[0].key, "lite");
    EXPECT_EQ(levels("{}", R"({"editions": [{"key": "pro", "title": "Pro"}]})").editions().size(), 1u);
    EXPECT_TRUE(levels(R"({"editions": ["pro"]})", "").editions().empty());
}

TEST(Inherited, FillingATutorial) {
    const Levels both = levels(R"({"brand": "near", "output": {"framing": {"mode": "fit"}}})",
                               R"({"brand": "far", "languages": ["de"], "voice": {"provider": "p", "voice": "v"},
                                   "output": {"framing": {"mode": "far"}, "size": {"width": 1280, "height": 720}}})");
    struct Case {
        std::string tutorial;
        std::string filled;
    };
    const std::vector<Case> cases = {
        {R"({"id": "t"})",
         R"({"id":"t","brand":"near","language":"de","voice":{"choice":{"provider":"p","voice":"v"}},)"
         R"("output":{"size":{"width":1280,"height":720},"framing":{"mode":"fit"}}})"},
        // Own values win; null counts as unset for brand, language and the voice choice
        // (the key keeps its place), but not for an output key.
        {R"({"brand": null, "language": "en", "voice": {"choice": null, "speed": 1}, "output": {"size": null, "fps": 30}})",
         R"({"brand":"near","language":"en","voice":{"choice":{"provider":"p","voice":"v"},"speed":1},)"
         R"("output":{"size":null,"fps":30,"framing":{"mode":"fit"}}})"},
        {R"({"brand": 7, "language": "en", "voice": {"choice": {"provider": "own", "voice": ""}},
             "output": {"size": 1, "framing": 2, "annotations": 3, "keyPresses": 4, "blackOut": 5, "transition": 6, "ending": 7}})",
         R"({"brand":7,"language":"en","voice":{"choice":{"provider":"own","voice":""}},)"
         R"("output":{"size":1,"framing":2,"annotations":3,"keyPresses":4,"blackOut":5,"transition":6,"ending":7}})"},
        // A voice or output that is not an object is replaced when something is filled in.
        {R"({"voice": "x", "output": "y"})",
         R"({"voice":{"choice":{"provider":"p","voice":"v"}},"output":{"size":{"width":1280,"height":720},"framing":{"mode":"fit"}},)"
         R"("brand":"near","language":"de"})"},
        {R"([1])", R"([1])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tutorial);
        EXPECT_EQ(text(both.filling(parse(c.tutorial))), c.filled);
    }
    EXPECT_EQ(text(Levels().filling(parse(R"({"id": "t"})"))), R"({"id":"t"})");

    // Nothing to fill leaves a voice and output of another kind as they are.
    const Levels brandOnly = levels(R"({"brand": "b"})", "");
    EXPECT_EQ(text(brandOnly.filling(parse(R"({"voice": "x", "output": "y"})"))), R"({"voice":"x","output":"y","brand":"b"})");
}

TEST(Inherited, FillingABrief) {
    const Levels both = levels(R"({"audience": "Beginners", "outOfScope": []})", R"({"priorKnowledge": "Excel", "audience": "All"})");
    EXPECT_EQ(text(*both.fillingBrief(parse(R"({"audience": "   ", "priorKnowledge": 3, "kind": "how-to"})"))),
              R"({"audience":"Beginners","priorKnowledge":3,"kind":"how-to","outOfScope":[]})");
    EXPECT_EQ(text(*both.fillingBrief(parse(R"({"audience": "Experts", "priorKnowledge": "", "outOfScope": ["x"]})"))),
              R"({"audience":"Experts","priorKnowledge":"Excel","outOfScope":["x"]})");
    EXPECT_FALSE(both.fillingBrief(std::nullopt));
    EXPECT_EQ(text(*both.fillingBrief(parse("[]"))), "[]");
    EXPECT_EQ(text(*Levels().fillingBrief(parse("{}"))), "{}");

    EXPECT_EQ(text(both.fillingPlanBrief(parse(R"({"teachingBrief": {"audience": null}, "title": "T"})"))),
              R"({"teachingBrief":{"audience":"Beginners","priorKnowledge":"Excel","outOfScope":[]},"title":"T"})");
    EXPECT_EQ(text(both.fillingPlanBrief(parse(R"({"title": "T"})"))), R"({"title":"T"})");
    EXPECT_EQ(text(both.fillingPlanBrief(parse(R"({"teachingBrief": null})"))), R"({"teachingBrief":null})");
}

TEST(Inherited, ListingWhatATutorialInherits) {
    const Levels both = levels(R"({"languages": ["fr"], "audience": "Beginners"})",
                               R"({"brand": "far", "languages": [{"tag": "de", "voice": {"provider": "p", "voice": "german"}}],
                                   "voice": {"provider": "p", "voice": "v"}, "output": {"size": {"width": 1}, "ending": null}})");
    EXPECT_EQ(text(both.inheritedFields(parse(R"({"brand": "own", "output": {"size": null}})"))),
              R"({"language":{"value":"fr","from":"collection"},"voice":{"value":{"provider":"p","voice":"v"},"from":"project"},)"
              R"("output.ending":{"value":null,"from":"project"},"audience":{"value":"Beginners","from":"collection"}})");
    // The document's own language decides the voice; a voice choice of its own, none.
    EXPECT_EQ(text(both.inheritedFields(parse(R"({"language": "de", "voice": {"choice": {"provider": "x", "voice": ""}}, "output": 3})"))),
              R"({"brand":{"value":"far","from":"project"},"output.size":{"value":{"width":1},"from":"project"},)"
              R"("output.ending":{"value":null,"from":"project"},"audience":{"value":"Beginners","from":"collection"}})");
    const JSONObject german = both.inheritedFields(parse(R"({"language": "de"})"));
    ASSERT_TRUE(german.has("voice"));
    EXPECT_EQ(text(*german.get("voice")), R"({"value":{"provider":"p","voice":"german"},"from":"project"})");
}

} // namespace
} // namespace DodedaZid::LevelsTests
