#include "DodedaZid/Model/VoiceKeys.h"

#include "DodedaZid/JSON/Hashing.h"
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid {
namespace {

using ModelTests::failure;

Narration part(std::string id, std::string text, bool removed = false) {
    return Narration(std::move(id), std::move(text), std::nullopt, removed);
}

struct Fixture3 {
    Tutorial tutorial{"t", "T"};
    Domain::ScenesById scenes;

    Fixture3() {
        tutorial.sceneOrder = {"s1", "s2", "s3"};
        Scene s1("s1", "One"), s2("s2", "Two"), s3("s3", "Three");
        s1.narration = {part("a", "A."), part("b", "B.", true), part("c", "C.")};
        s2.narration = {part("d", "D.")};
        s2.enabled = false;
        s3.narration = {part("e", "E."), part("f", "F.", true)};
        for (Scene* scene : {&s1, &s2, &s3})
            scenes.emplace(scene->id, *scene);
    }
    Domain::VoiceContext context(const std::string& scene, const std::string& item) {
        return Domain::voiceContext(tutorial, scenes, scene, item, "voice-x");
    }
};

TEST(VoiceContext, NeighboursFollowTheContinuity) {
    Fixture3 f;
    EXPECT_EQ(f.context("s1", "c").previous, "A.");
    EXPECT_EQ(f.context("s1", "a").previous, "");
    EXPECT_EQ(f.context("s1", "a").next, "C.");
    EXPECT_EQ(f.context("s1", "b").item.text, "B."); // a removed part still has its context
    EXPECT_EQ(f.context("s3", "e").previous, "");

    f.tutorial.voice.continuity = "off";
    EXPECT_EQ(f.context("s1", "b").previous, "");
    EXPECT_EQ(f.context("s1", "b").next, "");

    f.tutorial.voice.continuity = "tutorial";
    // s2 is not enabled, so the first part of s3 hears the last kept part of s1.
    EXPECT_EQ(f.context("s3", "e").previous, "C.");
    EXPECT_EQ(f.context("s3", "e").next, "");
    EXPECT_EQ(f.context("s1", "c").next, "E.");
    f.scenes.at("s1").narration[2].removed = true;
    f.scenes.at("s1").narration[0].removed = true;
    EXPECT_EQ(f.context("s3", "e").previous, "");

    f.tutorial.voice.continuity = "unknown";
    EXPECT_EQ(f.context("s3", "e").previous, "");
}

TEST(VoiceContext, SettingsCarryTheVoiceInUseWithoutTheChoice) {
    Fixture3 f;
    f.tutorial.voice.voiceId = "own";
    f.tutorial.voice.choice = TutorialVoice{"openai", "alloy", std::nullopt};
    const Domain::VoiceContext context = f.context("s1", "a");
    EXPECT_EQ(JSONWriter::stringify(JSONValue(context.settings)),
              R"({"voiceId":"voice-x","modelId":"eleven_multilingual_v2","speed":1,"stability":0.8,)"
              R"("similarity":0.75,"style":0,"speakerBoost":true,"continuity":"scene"})");
    f.tutorial.voice.voiceId.reset();
    EXPECT_EQ(f.context("s1", "a").settings.keys().back(), "voiceId");
}

TEST(VoiceContext, GonePartsFail) {
    Fixture3 f;
    EXPECT_EQ(failure([&] { f.context("s9", "a"); }), "Narration item no longer exists.");
    EXPECT_EQ(failure([&] { f.context("s1", "z"); }), "Narration item no longer exists.");
    EXPECT_EQ(failure([&] { Domain::voiceKey(f.tutorial, f.scenes, "s1", "z", "v"); }),
              "Narration item no longer exists.");
}

TEST(VoiceKeys, AreFingerprintsOfExactlyTheFactsTheyFollow) {
    Fixture3 f;
    auto keys = [&](const std::string& voice) {
        return std::array<std::string, 3>{Domain::voiceKey(f.tutorial, f.scenes, "s1", "c", voice),
                                          Domain::contextualVoiceKey(f.tutorial, f.scenes, "s1", "c", voice),
                                          Domain::legacyVoiceKey(f.tutorial, f.scenes, "s1", "c", voice)};
    };
    const auto base = keys("v1");
    JSONObject settings = f.context("s1", "c").settings;
    settings.remove("voiceId");
    EXPECT_EQ(base[0], fingerprint(JSONValue(JSONObject{
                           {"text", JSONValue("C.")}, {"settings", JSONValue(settings)}, {"audioPath", JSONValue(nullptr)}})));
    for (const auto& key : base)
        EXPECT_EQ(key.size(), 64u);

    // Another voice id changes only the legacy key.
    const auto otherVoice = keys("v2");
    EXPECT_EQ(otherVoice[0], base[0]);
    EXPECT_EQ(otherVoice[1], base[1]);
    EXPECT_NE(otherVoice[2], base[2]);
    // Unless the part names its own voice.
    f.scenes.at("s1").narration[2].voiceId = JSONField<std::string>("own");
    EXPECT_EQ(keys("v1")[2], keys("v2")[2]);
    f.scenes.at("s1").narration[2].voiceId = JSONField<std::string>("");
    EXPECT_NE(keys("v1")[2], keys("v2")[2]);
    f.scenes.at("s1").narration[2].voiceId = JSONField<std::string>::absent();

    // The tutorial's own voice id and choice enter no key.
    f.tutorial.voice.voiceId = "other";
    f.tutorial.voice.choice = TutorialVoice{"system", "x", "X"};
    EXPECT_EQ(keys("v1"), base);

    // Neighbours change the contextual and legacy keys only.
    f.scenes.at("s1").narration[0].text = "A, changed.";
    const auto neighbour = keys("v1");
    EXPECT_EQ(neighbour[0], base[0]);
    EXPECT_NE(neighbour[1], base[1]);
    EXPECT_NE(neighbour[2], base[2]);

    // An audio path changes all three.
    f.scenes.at("s1").narration[2].audioPath = "voices/c.wav";
    const auto withAudio = keys("v1");
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NE(withAudio[i], neighbour[i]);

    // A voice setting changes all three.
    f.scenes.at("s1").narration[2].audioPath.reset();
    f.tutorial.voice.stability = 0.5;
    const auto slower = keys("v1");
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NE(slower[i], neighbour[i]);
}

TEST(VoiceKeys, LanguageMarksChangeOnlyTheContextualKeys) {
    Fixture3 f;
    f.scenes.at("s1").narration[2].text = "Say <voice lang='fr'>bonjour</voice> now.";
    const std::string marked = Domain::voiceKey(f.tutorial, f.scenes, "s1", "c", "v");
    const std::string markedContext = Domain::contextualVoiceKey(f.tutorial, f.scenes, "s1", "c", "v");
    f.scenes.at("s1").narration[2].text = "Say bonjour now.";
    EXPECT_EQ(Domain::voiceKey(f.tutorial, f.scenes, "s1", "c", "v"), marked);
    EXPECT_NE(Domain::contextualVoiceKey(f.tutorial, f.scenes, "s1", "c", "v"), markedContext);
}

TEST(VoiceKeys, EstimatedSamples) {
    const std::string ten = "one two three four five six seven eight nine ten";
    EXPECT_EQ(Domain::estimatedSamples(ten, 1), 192000);
    EXPECT_EQ(Domain::estimatedSamples(ten, 1.2), 160000);
    EXPECT_EQ(Domain::estimatedSamples("", 1), 28800);
    EXPECT_EQ(Domain::estimatedSamples("one", 1), 28800);
    EXPECT_EQ(Domain::estimatedSamples(ten, 0), 28800);
    EXPECT_EQ(Domain::estimatedSamples(ten, -1), 28800);
    EXPECT_EQ(Domain::words("  a\tb\nc  "), 3);
    EXPECT_EQ(SR, 48000);
}

TEST(RecordingKey, FollowsOnlyWhatTheRecordingDependsOn) {
    Tutorial tutorial("t", "T");
    tutorial.fixture = Fixture{"site", "home.html", "git checkout ."};
    Scene scene("intro", "Intro");
    scene.instructions = "Open the page.";
    scene.fixture.entry = "";
    EXPECT_EQ(JSONWriter::stringify(JSONValue(Domain::recordingInput(tutorial, scene))),
              R"({"sceneId":"intro","instructions":"Open the page.","fixture":{"path":"site","entry":"home.html",)"
              R"("reset":"git checkout ."},"requiredState":"","resultState":"","capturePolicy":"action-only",)"
              R"("timeline":"recorded-media"})");
    const std::string key = Domain::recordingKey(tutorial, scene);

    Scene renamed = scene;
    renamed.title = "Other";
    renamed.narration = {part("a", "Words.")};
    renamed.edit.openingHoldSeconds = 1;
    EXPECT_EQ(Domain::recordingKey(tutorial, renamed), key);

    Tutorial moved = tutorial;
    moved.fixture.entry = "index.html";
    EXPECT_NE(Domain::recordingKey(moved, scene), key);
    Scene ownEntry = scene;
    ownEntry.fixture.entry = "own.html";
    EXPECT_EQ(Domain::recordingKey(moved, ownEntry), Domain::recordingKey(tutorial, ownEntry));

    for (auto change : {+[](Scene& s) { s.id = "other"; }, +[](Scene& s) { s.requiredState = "x"; },
                        +[](Scene& s) { s.resultState = "x"; }, +[](Scene& s) { s.instructions = "x"; }}) {
        Scene changed = scene;
        change(changed);
        EXPECT_NE(Domain::recordingKey(tutorial, changed), key);
    }
}

} // namespace
} // namespace DodedaZid
