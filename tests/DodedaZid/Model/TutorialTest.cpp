#include "DodedaZid/Model/Tutorial.h"

#include "DodedaZid/Model/UUIDSource.h"
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid {
namespace {

using ModelTests::failure;
using ModelTests::parse;
using ModelTests::with;

TEST(Tutorial, NewRecordIsWrittenWithExactlyItsRequiredKeys) {
    const Tutorial tutorial("intro", "Intro");
    EXPECT_EQ(JSONWriter::pretty(tutorial.json()), R"({
  "format": "quillory-scenes",
  "version": 2,
  "id": "intro",
  "title": "Intro",
  "description": "",
  "goal": "",
  "fixture": {
    "path": "",
    "entry": "",
    "reset": ""
  },
  "sceneOrder": [],
  "voice": {
    "modelId": "eleven_multilingual_v2",
    "speed": 1,
    "stability": 0.8,
    "similarity": 0.75,
    "style": 0,
    "speakerBoost": true,
    "continuity": "scene"
  },
  "output": {
    "fps": "30",
    "format": "auto"
  },
  "publish": {
    "title": "",
    "description": "",
    "tags": []
  }
})");
}

// Every optional member of the root present, with values that a careless writer would
// drop (empty texts and lists), written in the studio's order.
const char* const fullTutorial = R"({
  "format": "quillory-scenes",
  "version": 2,
  "id": "intro",
  "title": "Intro",
  "description": "What it shows",
  "goal": "A working app",
  "fixture": {"path": "site", "entry": "index.html", "reset": "git checkout ."},
  "sceneOrder": ["b", "a"],
  "voice": {"voiceId": "v1", "choice": {"provider": "openai", "voice": "alloy", "name": "Alloy"},
            "modelId": "m", "speed": 1.1, "stability": 0.5, "similarity": 0.5, "style": 0.1,
            "speakerBoost": false, "continuity": "tutorial",
            "pronunciationDictionaries": [{"id": "d1", "versionId": "v", "name": "Names"}, {"id": "d2"}]},
  "output": {"fps": "30000/1001", "format": "mp4"},
  "publish": {"title": "T", "description": "D", "tags": ["x"], "chapters": [], "summary": ""},
  "quality": {"reduceUncovered": false, "maxSpeed": 4, "requireListening": true,
              "requireAlignmentEvidence": false, "allowDeadAirScenes": ["a"]},
  "projectPurpose": "documentation",
  "featureIds": [],
  "music": {"path": "music/bed.wav", "outroStartSeconds": null, "targetLufs": -14},
  "audio": {"targetLufs": null, "music": "requested"},
  "brand": "",
  "language": "de"
})";

TEST(Tutorial, ReadsAndWritesBackEveryFieldWithAndWithoutEachOptionalMember) {
    const JSONValue full = parse(fullTutorial);
    const Tutorial read = Tutorial::fromJSON(full, "$");
    EXPECT_EQ(read.json(), full);
    EXPECT_EQ(read.json().objectValue()->keys(), full.objectValue()->keys());
    EXPECT_EQ(Tutorial::fromJSON(read.json(), "$"), read);

    for (const char* key : {"quality", "projectPurpose", "featureIds", "music", "audio", "brand", "language"}) {
        SCOPED_TRACE(key);
        const JSONValue without = with(full, key, std::nullopt);
        const Tutorial partial = Tutorial::fromJSON(without, "$");
        EXPECT_EQ(partial.json(), without);
        EXPECT_NE(partial, read);
        EXPECT_EQ(Tutorial::fromJSON(partial.json(), "$"), partial);
    }
}

TEST(Tutorial, NullOptionalObjectsReadAsAbsent) {
    const JSONValue full = parse(fullTutorial);
    for (const char* key : {"quality", "music", "audio", "projectPurpose", "brand", "language"}) {
        SCOPED_TRACE(key);
        const Tutorial read = Tutorial::fromJSON(with(full, key, JSONValue(nullptr)), "$");
        EXPECT_FALSE(read.json().objectValue()->has(key));
    }
}

struct ReadFailure {
    std::string name;
    JSONValue document;
    std::string message;
};

TEST(Tutorial, RefusesTheFirstMisshapenFieldWithItsPath) {
    const JSONValue full = parse(fullTutorial);
    JSONValue noTitleNoVoice = with(with(full, "title", std::nullopt), "voice", std::nullopt);
    const std::vector<ReadFailure> cases = {
        {"array root", parse("[]"), "$: must be an object."},
        {"empty object", parse("{}"), "$.format: must be string."},
        {"no title and no voice", noTitleNoVoice, "$.title: must be string."},
        {"version 2.5", with(full, "version", JSONValue(2.5)), "$.version: must be an integer."},
        {"version text", with(full, "version", JSONValue("2")), "$.version: must be an integer."},
        {"no fixture", with(full, "fixture", std::nullopt), "$.fixture: must be an object."},
        {"fixture text", with(full, "fixture", JSONValue("site")), "$.fixture: must be an object."},
        {"fixture without reset", with(full, "fixture", parse(R"({"path": "", "entry": ""})")),
         "$.fixture.reset: must be string."},
        {"scene order element", with(full, "sceneOrder", parse(R"(["a", "b", 3])")), "$.sceneOrder[2]: must be string."},
        {"featureIds null", with(full, "featureIds", JSONValue(nullptr)), "$.featureIds: must be an array."},
        {"brand number", with(full, "brand", JSONValue(3)), "$.brand: must be string or null."},
        {"voice speed text", with(full, "voice", parse(R"({"modelId": "m", "speed": "1", "stability": 0,
           "similarity": 0, "style": 0, "speakerBoost": true, "continuity": "off"})")),
         "$.voice.speed: must be a finite number."},
        {"voice without model", with(full, "voice", parse(R"({"speed": 1})")), "$.voice.modelId: must be string."},
        {"choice without provider", with(full, "voice", parse(R"({"choice": {"voice": "a"}})")),
         "$.voice.choice.provider: must be string."},
        {"dictionaries null", with(full, "voice", parse(R"({"modelId": "m", "speed": 1, "stability": 0,
           "similarity": 0, "style": 0, "speakerBoost": true, "continuity": "off", "pronunciationDictionaries": null})")),
         "$.voice.pronunciationDictionaries: must be an array."},
        {"dictionary not an object", with(full, "voice", parse(R"({"modelId": "m", "speed": 1, "stability": 0,
           "similarity": 0, "style": 0, "speakerBoost": true, "continuity": "off",
           "pronunciationDictionaries": [{"id": "a"}, 2]})")),
         "$.voice.pronunciationDictionaries[1]: must be an object."},
        {"publish tag", with(full, "publish", parse(R"({"title": "", "description": "", "tags": ["a", "b", "c", 4]})")),
         "$.publish.tags[3]: must be string."},
        {"publish chapters null", with(full, "publish", parse(R"({"title": "", "description": "", "tags": [], "chapters": null})")),
         "$.publish.chapters: must be an array."},
        {"chapter without scene", with(full, "publish", parse(R"({"title": "", "description": "", "tags": [], "chapters": [{"title": "x"}]})")),
         "$.publish.chapters[0].sceneId: must be string."},
        {"summary number", with(full, "publish", parse(R"({"title": "", "description": "", "tags": [], "summary": 1})")),
         "$.publish.summary: must be string or null."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure([&] { Tutorial::fromJSON(c.document, "$"); }), c.message);
    }
}

TEST(Tutorial, LeavesValueRulesToTheSchemaAndDropsKeysItDoesNotKnow) {
    JSONValue document = with(with(parse(fullTutorial), "format", JSONValue("other")), "version", JSONValue(3));
    document = with(document, "madeFrom", parse(R"({"tutorial": "t", "script": {"intro": "abc"}})"));
    document = with(document, "later", JSONValue(true));
    const Tutorial read = Tutorial::fromJSON(document, "$");
    EXPECT_EQ(read.format, "other");
    EXPECT_EQ(read.version, 3);
    EXPECT_FALSE(read.json().objectValue()->has("madeFrom"));
    EXPECT_FALSE(read.json().objectValue()->has("later"));
    EXPECT_EQ(Tutorial::fromJSON(with(document, "version", JSONValue(2.0)), "$").version, 2);
}

TEST(Tutorial, NestedRecordsKeepEmptyAndNullStatesApart) {
    const Tutorial read = Tutorial::fromJSON(parse(fullTutorial), "$");
    // A chapter plan and a summary that are empty are present, and written back.
    ASSERT_TRUE(read.publish.chapters.has_value());
    EXPECT_TRUE(read.publish.chapters->empty());
    EXPECT_EQ(read.publish.summary, "");

    const VoiceSettings voice = VoiceSettings::fromJSON(
        parse(R"({"choice": {"provider": "system", "voice": null}, "modelId": "m", "speed": 1, "stability": 0,
                 "similarity": 0, "style": 0, "speakerBoost": true, "continuity": "off",
                 "pronunciationDictionaries": []})"),
        "$.voice");
    ASSERT_TRUE(voice.choice.has_value());
    EXPECT_EQ(JSONWriter::stringify(voice.choice->json()), R"({"provider":"system","voice":""})");
    ASSERT_TRUE(voice.pronunciationDictionaries.has_value());
    EXPECT_EQ(JSONWriter::stringify(voice.json()),
              R"({"choice":{"provider":"system","voice":""},"modelId":"m","speed":1,"stability":0,)"
              R"("similarity":0,"style":0,"speakerBoost":true,"continuity":"off","pronunciationDictionaries":[]})");

    const VoiceSettings nullChoice = VoiceSettings::fromJSON(
        parse(R"({"choice": null, "modelId": "m", "speed": 1, "stability": 0, "similarity": 0, "style": 0,
                 "speakerBoost": true, "continuity": "off"})"),
        "$.voice");
    EXPECT_FALSE(nullChoice.choice.has_value());
    EXPECT_EQ(JSONWriter::stringify(
                  PublishChapter::fromJSON(parse(R"({"sceneId": "a", "title": "A", "extra": 1})"), "$").json()),
              R"({"sceneId":"a","title":"A"})");
    EXPECT_EQ(JSONWriter::stringify(PronunciationDictionary::fromJSON(parse(R"({"id": "d"})"), "$").json()),
              R"({"id":"d"})");
}

TEST(Tutorial, VoiceChoicesTellAnAbsentNameFromAnEmptyOne) {
    const TutorialVoice unnamed{"openai", "alloy", std::nullopt};
    const TutorialVoice emptyName{"openai", "alloy", ""};
    EXPECT_NE(unnamed, emptyName);
    EXPECT_NE(TutorialVoiceHash{}(unnamed), TutorialVoiceHash{}(emptyName));
    EXPECT_EQ(TutorialVoiceHash{}(unnamed), TutorialVoiceHash{}(TutorialVoice{"openai", "alloy", std::nullopt}));
}

TEST(Tutorial, NarrationLanguageAndOrder) {
    Tutorial tutorial("t", "T");
    EXPECT_EQ(tutorial.narrationLanguage(), "en");
    tutorial.language = "de";
    EXPECT_EQ(tutorial.narrationLanguage(), "de");
    tutorial.language = "";
    EXPECT_EQ(tutorial.narrationLanguage(), "");

    Tutorial a("t", "T"), b("t", "T");
    a.sceneOrder = {"x", "y"};
    b.sceneOrder = {"y", "x"};
    EXPECT_NE(a, b);
    // Documents that differ only in key order read as equal records.
    const JSONValue document = parse(fullTutorial);
    JSONObject reversed;
    const auto& keys = document.objectValue()->keys();
    for (auto key = keys.rbegin(); key != keys.rend(); ++key)
        reversed.set(*key, *document.objectValue()->get(*key));
    EXPECT_EQ(Tutorial::fromJSON(JSONValue(reversed), "$"), Tutorial::fromJSON(document, "$"));
}

TEST(Tutorial, NewTutorialGetsAFreshIdAndTheDefaultQualityContract) {
    SequentialUUIDSource ids(1);
    const Tutorial tutorial = Tutorial::newTutorial("Intro", ids);
    EXPECT_EQ(tutorial.id, "tutorial-00000001-000");
    EXPECT_EQ(tutorial.title, "Intro");
    ASSERT_TRUE(tutorial.quality.has_value());
    EXPECT_EQ(*tutorial.quality, QualityContract());
    EXPECT_EQ(JSONWriter::stringify(tutorial.quality->json()),
              R"({"reduceUncovered":true,"requireListening":true,"requireAlignmentEvidence":true,"allowDeadAirScenes":[]})");
    EXPECT_EQ(Tutorial::newTutorial("Next", ids).id, "tutorial-00000002-000");
}

} // namespace
} // namespace DodedaZid
