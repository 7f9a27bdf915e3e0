#include "VudodUro/JSON/Fingerprint.h"
#include "VudodUro/JSON/JSONParser.h"
#include "VudodUro/JSON/JSONWriter.h"
#include "VudodUro/Storage/VoiceEntry.h"
#include "VudodUro/Storage/VoiceKeys.h"

#include "tests/Support/TemporaryFolder.h"
#include "tests/VudodUro/VoiceStorageTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace VudodUro {
namespace {

using namespace VudodUroTests;

JSValue json(std::string_view text) { return JSONParser::parse(text); }

TEST(VoiceKeys, KeysOverWhatDecidesTheSound) {
    const auto key = [](const char* voice, std::optional<JSValue> audioPath = JSValue(nullptr)) {
        return VoiceKeys::voiceKey("Hello.", json(voice), audioPath);
    };
    EXPECT_EQ(key(R"({"voiceId":"voice-7","speed":1,"modelId":"m2"})"),
              Fingerprint::sha256Hex(std::string_view(R"({"audioPath":null,"settings":{"modelId":"m2","speed":1},"text":"Hello."})")));
    EXPECT_EQ(key(R"({"voiceId":"a","speed":1})"), key(R"({"voiceId":"b","speed":1})"));
    EXPECT_EQ(key(R"({"speed":1,"style":0})"), key(R"({"style":0,"speed":1})"));
    EXPECT_NE(key(R"({"continuity":"scene"})"), key(R"({"continuity":"off"})"));
    EXPECT_EQ(key("[1]"), key("{}"));
    EXPECT_NE(key("{}", std::nullopt), key("{}"));
    EXPECT_NE(key("{}", JSValue("a.wav")), key("{}", JSValue("b.wav")));
    EXPECT_EQ(VoiceKeys::deliveryKey(json(R"({"b":1,"a":[2,1]})")), VoiceKeys::deliveryKey(json(R"({"a":[2,1],"b":1.0})")));
    EXPECT_NE(VoiceKeys::deliveryKey(json(R"({"b":1,"a":[2,1]})")), VoiceKeys::deliveryKey(json(R"({"a":[1,2],"b":1})")));
}

TEST(VoiceKeys, ContinuityWithinAndAcrossScenes) {
    const auto tutorial = [](const char* continuity) {
        return json(std::string(R"({"voice":{"continuity":")") + continuity + R"("},"sceneOrder":["s1","s2","s3",7]})");
    };
    std::map<std::string, JSValue> scenes = {
        {"s1", json(R"({"enabled":true,"narration":[{"id":"x","text":"Done."},{"id":"y","text":"Gone.","removed":true}]})")},
        {"s2", json(R"({"enabled":false,"narration":[{"id":"z","text":"Skipped."}]})")},
        {"s3", json(R"({"enabled":true,"narration":[{"id":"a","text":""},{"id":"c","text":"C"}]})")},
        {"s4", json(R"({"narration":[{"id":"a","text":"A"},{"id":"b","text":"B","removed":1},{"id":"c","text":"C"},{"id":"d","text":"D"}]})")},
        {"s5", json(R"({"narration":[{"id":"a","text":"A"},5,{"id":"c","text":"C"},{"id":7}]})")},
    };
    using Pair = std::pair<std::string, std::string>;
    EXPECT_EQ(VoiceKeys::continuity(tutorial("scene"), scenes, "s4", "c"), (Pair{"A", "D"}));
    EXPECT_EQ(VoiceKeys::continuity(tutorial("scene"), scenes, "s5", "c"), (Pair{"", ""}));
    // Across scenes: the disabled scene s2 is passed over, the removed item of s1 too.
    EXPECT_EQ(VoiceKeys::continuity(tutorial("tutorial"), scenes, "s3", "c"), (Pair{"Done.", ""}));
    EXPECT_EQ(VoiceKeys::continuity(tutorial("tutorial"), scenes, "s1", "x"), (Pair{"", ""}));
    // A scene missing from the order keeps to itself.
    EXPECT_EQ(VoiceKeys::continuity(tutorial("tutorial"), scenes, "s4", "a"), (Pair{"", "C"}));
    EXPECT_EQ(VoiceKeys::continuity(tutorial("off"), scenes, "s4", "c"), (Pair{"", ""}));
    for (const auto& [scene, item] : std::vector<Pair>{{"s4", "q"}, {"nope", "a"}, {"s5", "7"}})
        EXPECT_EQ(failure([&] { VoiceKeys::continuity(tutorial("off"), scenes, scene, item); }, VudodUroError::Kind::invalidRequest),
                  "Narration item no longer exists.");
}

TEST(VoiceEntryRecord, ReadAndWriteKeepWhatIsUnknown) {
    const auto minimal = VoiceEntry::fromJSON(json(R"({"path":"voices/a.wav","samples":48000})"));
    EXPECT_EQ(minimal.sampleRate, 48000);
    EXPECT_FALSE(minimal.wordsAreLossy);
    EXPECT_EQ(jsonString(minimal.jsonValue()), R"({"path":"voices/a.wav","samples":48000,"sampleRate":48000,"words":[]})");
    for (const char* bad : {R"({"path":"a","samples":12.5})", R"({"path":"a","samples":"1"})", R"({"path":"a","samples":null})",
                            R"({"path":"a"})", R"({"samples":1})", R"({"path":5,"samples":1})", "[]"})
        EXPECT_EQ(failure([&] { VoiceEntry::fromJSON(json(bad)); }), "A voice entry needs a path and a sample count.") << bad;

    const auto odd = VoiceEntry::fromJSON(json(
        R"({"path":"a.wav","extra":{"x":1},"samples":10,"sampleRate":"fast","itemKeyVersion":1.5,"key":7,)"
        R"("words":[{"text":"a","start":0,"end":1},{"text":"b","start":1},{"text":"c","start":1,"end":2}],"inputIdentity":null})"));
    EXPECT_EQ(odd.sampleRate, 48000);
    EXPECT_EQ(odd.itemKeyVersion, std::nullopt);
    EXPECT_EQ(odd.key, std::nullopt);
    EXPECT_EQ(odd.words.size(), 2u);
    EXPECT_TRUE(odd.wordsAreLossy);
    EXPECT_EQ(jsonString(odd.jsonValue()),
              R"({"path":"a.wav","extra":{"x":1},"samples":10,"sampleRate":48000,)"
              R"("words":[{"text":"a","start":0,"end":1},{"text":"b","start":1},{"text":"c","start":1,"end":2}],"inputIdentity":null})");
    const auto stringWords = VoiceEntry::fromJSON(json(R"({"path":"a","samples":1,"words":"x"})"));
    EXPECT_FALSE(stringWords.wordsAreLossy);
    EXPECT_EQ(jsonString(stringWords.jsonValue()), R"({"path":"a","samples":1,"words":[],"sampleRate":48000})");
    // Order of members takes part in equality.
    EXPECT_NE(VoiceEntry::fromJSON(json(R"({"path":"a","samples":1})")), VoiceEntry::fromJSON(json(R"({"samples":1,"path":"a"})")));
    EXPECT_EQ(VoiceEntry::fromJSON(odd.jsonValue()).jsonValue(), odd.jsonValue());
}

TEST(VoiceEntryRecord, ReadinessAgainstTheFile) {
    WendlorinTests::TemporaryFolder folder;
    std::filesystem::create_directories(folder / "voices");
    std::ofstream(folder / "voices" / "a.wav") << std::string(44 + 2 * 10, '\0');
    const ProjectFiles files(folder.path());
    VoiceEntry entry = VoiceEntry::fromJSON(json(R"({"path":"voices/a.wav","samples":10,"key":"k"})"));
    EXPECT_TRUE(entry.fileLooksComplete(files));
    EXPECT_EQ(entry.readiness("k", files), VoiceEntry::Readiness::ready);
    EXPECT_EQ(entry.readiness("other", files), VoiceEntry::Readiness::stale);
    entry.key.reset();
    EXPECT_EQ(toString(entry.readiness("k", files)), "stale");
    for (const auto& [path, samples] : std::vector<std::pair<std::string, std::int64_t>>{
             {"voices/a.wav", 11}, {"voices/a.wav", 9}, {"voices/none.wav", 10}, {"../x.wav", 10}}) {
        entry.path = path;
        entry.samples = samples;
        EXPECT_EQ(entry.readiness("k", files), VoiceEntry::Readiness::missing) << path << samples;
    }
}

TEST(VoiceEntryRecord, MetadataFile) {
    const auto made = VoiceMetadata::make("Hi.", {{"Hi.", 0, 0.5}}, std::nullopt, 100, 120, "openai", JSValue(nullptr), "", 3);
    EXPECT_EQ(jsonString(made), R"({"text":"Hi.","words":[{"text":"Hi.","start":0,"end":0.5}],"samples":100,)"
                                R"("originalSamples":120,"sampleRate":48000,"origin":"openai","cleanup":null,"characters":3})");
    const auto read = VoiceMetadata::fromJSON(made);
    EXPECT_EQ(read.words.size(), 1u);
    EXPECT_EQ(read.characters, 3);
    EXPECT_TRUE(read.cleanup && read.cleanup->isNull());
    EXPECT_EQ(failure([] { VoiceMetadata::fromJSON(json("[]")); }), "Voice metadata must be a JSON object.");
    const auto empty = VoiceMetadata::fromJSON(json("{}"));
    EXPECT_FALSE(empty.text || empty.samples || empty.sampleRate || empty.alignment);
    EXPECT_TRUE(empty.words.empty());
    const auto aligned = VoiceMetadata::fromJSON(json(
        R"({"alignment":{"characters":["a"],"character_start_times_seconds":[0],"character_end_times_seconds":[1]}})"));
    ASSERT_TRUE(aligned.characterAlignment());
    EXPECT_EQ(aligned.characterAlignment()->characters, std::vector<std::string>{"a"});
}

} // namespace
} // namespace VudodUro
