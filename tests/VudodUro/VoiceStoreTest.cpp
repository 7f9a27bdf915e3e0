#include "VudodUro/Audio/CanonicalAudio.h"
#include "VudodUro/JSON/Fingerprint.h"
#include "VudodUro/JSON/JSONParser.h"
#include "VudodUro/JSON/JSONWriter.h"
#include "VudodUro/Storage/VoiceStore.h"

#include "tests/Support/TemporaryFolder.h"
#include "tests/VudodUro/AudioTestSupport.h"
#include "tests/VudodUro/VoiceStorageTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace VudodUro {
namespace {

using namespace VudodUroTests;

JSValue json(std::string_view text) { return JSONParser::parse(text); }

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    if (std::filesystem::exists(folder))
        for (const auto& item : std::filesystem::directory_iterator(folder))
            names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

GeneratedVoice voiceOf(std::vector<float> samples) {
    GeneratedVoice voice;
    voice.origin = "elevenlabs";
    voice.originalSampleCount = static_cast<std::int64_t>(samples.size()) + 100;
    voice.samples = std::move(samples);
    voice.words = {{"Hello", 0.1, 0.4}};
    voice.cleanup = JSValue(nullptr);
    return voice;
}

class VoiceStoreFolder : public ::testing::Test {
protected:
    WendlorinTests::TemporaryFolder folder;
    VoiceStore store{folder.path()};
    const std::chrono::system_clock::time_point now =
        std::chrono::system_clock::time_point(std::chrono::milliseconds(1'767'323'045'678));
};

TEST(VoiceStoreNames, TokensAndPaths) {
    EXPECT_EQ(VoiceStore::paths("intro", "greeting", "audio-1a2b3c4d-5e6"),
              (VoiceStore::Paths{"voices/intro/greeting-audio-1a2b3c4d-5e6.wav", "voices/intro/greeting-audio-1a2b3c4d-5e6.json",
                                 "voices/intro/greeting-audio-1a2b3c4d-5e6-raw.wav"}));
    const auto a = VoiceStore::token("audio"), b = VoiceStore::token("audio");
    EXPECT_TRUE(std::regex_match(a, std::regex("audio-[0-9a-f]{8}-[0-9a-f]{3}")));
    EXPECT_NE(a, b);
    for (const auto& [scene, item] : std::vector<std::pair<std::string, std::string>>{
             {"1intro", "a"}, {"in tro", "a"}, {"", "a"}, {"a", std::string(81, 'b')}})
        EXPECT_EQ(failure([&] { VoiceStore::paths(scene, item, "t"); }), "Invalid scene or narration ID.");
    EXPECT_EQ(VoiceStore::isoTimestamp(std::chrono::system_clock::time_point(std::chrono::milliseconds(1'767'323'045'678))),
              "2026-01-02T03:04:05.678Z");
}

TEST_F(VoiceStoreFolder, SaveWritesTheTakeItsMetadataAndRawAudio) {
    auto voice = voiceOf(sine(440, 48000, 48000));
    voice.rawSamples = sine(440, 48000, 50000);
    voice.alignment = json(R"({"characters":["H"]})");
    voice.diagnostics = SynthesisDiagnostics{"req-1", std::nullopt, 6, std::nullopt};
    voice.tailCleanupVersion = 5;
    voice.deliveryKey = "dk";
    const auto entry = store.save(voice, "intro", "greeting", "He\xCC\x81llo", "key-1", std::nullopt, std::nullopt, now, "audio-1");
    const auto root = folder.path() / "voices" / "intro";
    EXPECT_EQ(filesIn(root), (std::vector<std::string>{"greeting-audio-1-raw.wav", "greeting-audio-1.json", "greeting-audio-1.wav"}));
    const std::string take = fileText(root / "greeting-audio-1.wav");
    EXPECT_EQ(take.size(), 96044u);
    EXPECT_EQ(entry.sha, Fingerprint::sha256Hex(std::string_view(take)));
    EXPECT_EQ(entry.samples, 48000);
    EXPECT_EQ(entry.sampleRate, 48000);
    EXPECT_EQ(entry.itemKeyVersion, 1);
    EXPECT_EQ(entry.rawPath, "voices/intro/greeting-audio-1-raw.wav");
    EXPECT_EQ(entry.createdAt, "2026-01-02T03:04:05.678Z");
    EXPECT_TRUE(entry.source.isEmpty());
    EXPECT_EQ(entry.tailCleanupVersion, 5);
    EXPECT_EQ(entry.trimVersion, std::nullopt);
    EXPECT_EQ(fileText(root / "greeting-audio-1.json"),
              "{\n  \"text\": \"He\xCC\x81llo\",\n  \"words\": [\n    {\n      \"text\": \"Hello\",\n      \"start\": 0.1,\n"
              "      \"end\": 0.4\n    }\n  ],\n  \"alignment\": {\n    \"characters\": [\n      \"H\"\n    ]\n  },\n"
              "  \"samples\": 48000,\n  \"originalSamples\": 48100,\n  \"sampleRate\": 48000,\n  \"origin\": \"elevenlabs\",\n"
              "  \"cleanup\": null,\n  \"requestId\": \"req-1\",\n  \"characters\": 5\n}\n");
    EXPECT_EQ(store.loadSamples(entry, true), CanonicalAudio::readWav(Bytes(take.begin(), take.end())).first);
    EXPECT_EQ(store.metadata(entry)->requestId, "req-1");

    // An import: no raw file, no characters, an empty request id left out.
    auto imported = voiceOf(std::vector<float>(10, 0.1f));
    imported.diagnostics = SynthesisDiagnostics{"", std::nullopt, 0, std::nullopt};
    const auto second = store.save(imported, "intro", "greeting", "Hi", std::nullopt, "takes/in.wav", json(R"({"size":3})"), now,
                                   VoiceStore::token("audio"));
    EXPECT_EQ(second.rawPath, std::nullopt);
    const auto metadata = json(fileText(folder.path() / *second.metadataPath));
    EXPECT_FALSE(metadata["characters"] || metadata["requestId"] || metadata["alignment"]);
    EXPECT_EQ(jsonString(second.jsonValue()).find(R"("inputPath":"takes/in.wav","inputIdentity":{"size":3})") != std::string::npos, true);
    EXPECT_EQ(filesIn(root).size(), 5u);

    // Ids that break the rule write nothing.
    EXPECT_EQ(failure([&] { store.save(imported, "1intro", "x", "Hi", std::nullopt, std::nullopt, std::nullopt, now, "t"); }),
              "Invalid scene or narration ID.");
    EXPECT_EQ(filesIn(folder.path() / "voices"), std::vector<std::string>{"intro"});
}

TEST_F(VoiceStoreFolder, LoadingChecksLengthDigestAndRate) {
    const auto entry = store.save(voiceOf(std::vector<float>(100, 0.25f)), "s", "i", "t", std::nullopt, std::nullopt,
                                  std::nullopt, now, "a");
    const auto file = folder.path() / entry.path;
    const std::string original = fileText(file);

    std::ofstream(file, std::ios::binary) << original << 'x';
    EXPECT_EQ(failure([&] { store.loadSamples(entry, false); }), entry.path + " does not match its recorded length.");

    std::string changed = original;
    changed[100] ^= 0x55;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << changed;
    EXPECT_EQ(failure([&] { store.loadSamples(entry, true); }), "The voice file changed on disk; refresh the project.");
    EXPECT_EQ(store.loadSamples(entry, false).size(), 100u);
    VoiceEntry unsigned_ = entry;
    unsigned_.sha.reset();
    EXPECT_EQ(store.loadSamples(unsigned_, true).size(), 100u);

    const Bytes slow = CanonicalAudio::wavBytes(std::vector<float>(100, 0.25f), 44100);
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(slow.data()), static_cast<std::streamsize>(slow.size()));
    EXPECT_EQ(failure([&] { store.loadSamples(entry, false); }, VudodUroError::Kind::audio), "Narration must use 48 kHz audio.");

    std::filesystem::remove(file);
    EXPECT_EQ(failure([&] { store.loadSamples(entry, false); }).rfind("Could not read " + entry.path + ": ", 0), 0u);
}

TEST_F(VoiceStoreFolder, MetadataAndWordLookups) {
    auto entry = VoiceEntry::fromJSON(json(R"({"path":"voices/s/a.wav","samples":1})"));
    EXPECT_EQ(store.metadata(entry), std::nullopt);
    entry.metadataPath = "voices/s/a.json";
    EXPECT_EQ(store.metadata(entry), std::nullopt);
    std::filesystem::create_directories(folder.path() / "voices/s");
    std::ofstream(folder.path() / "voices/s/a.json") << "[1,";
    EXPECT_EQ(failure([&] { store.metadata(entry); }), "voices/s/a.json is not valid JSON.");
    entry.words = {{"kept", 0, 1}};
    EXPECT_EQ(store.words(entry), entry.words);
    std::ofstream(folder.path() / "voices/s/a.json") << R"({"words":[{"text":"from","start":0,"end":1}]})";
    entry.words.clear();
    EXPECT_EQ(store.words(entry), (std::vector<WordTiming>{{"from", 0, 1}}));
}

// A take of `seconds` of speech-level sine that stops 0.5 s into a longer take, stored
// as an ElevenLabs take of an older cleanup.
class VoiceRepairs : public VoiceStoreFolder {
protected:
    VoiceEntry stored(const std::vector<float>& samples, const char* extra = "") {
        auto voice = voiceOf(samples);
        voice.words = {{"Hello", 0.0, 0.5}};
        const auto entry = store.save(voice, "intro", "greeting", "Hello", "k", std::nullopt, std::nullopt, now, "audio-1");
        JSValue value = entry.jsonValue();
        if (*extra) {
            const JSValue more = json(extra);
            for (const auto& [key, v] : *more.objectValue())
                value.objectValue()->set(key, v);
        }
        return VoiceEntry::fromJSON(value);
    }
    static std::vector<float> toneThenSilence(std::size_t loud, std::size_t total) {
        auto samples = sine(220, 48000, total, 0.3);
        std::fill(samples.begin() + static_cast<std::ptrdiff_t>(loud), samples.end(), 0.0f);
        return samples;
    }
};

TEST_F(VoiceRepairs, TailRepairWritesANewTakeOrOnlyTheVersion) {
    // Not an ElevenLabs take of an older cleanup: nothing read.
    for (const char* extra : {R"({"origin":"openai"})", R"({"tailCleanupVersion":5})"}) {
        const auto entry = stored(std::vector<float>(10), extra);
        std::filesystem::remove(folder.path() / entry.path);
        EXPECT_EQ(store.repairTail(entry, "intro", "greeting", "Hello", "cleanup-1"), std::nullopt);
    }
    // A missing or short file: nothing, without an error.
    const auto gone = stored(std::vector<float>(10), R"({"tailCleanupVersion":4})");
    std::filesystem::resize_file(folder.path() / gone.path, 44 + 19);
    EXPECT_EQ(store.repairTail(gone, "intro", "greeting", "Hello", "cleanup-1"), std::nullopt);

    // Speech ending at 0.5 s followed by 0.2 s of quiet: the cleanup cuts and pads back.
    const auto entry = stored(toneThenSilence(24000, 33600), R"({"tailCleanupVersion":4,"custom":"kept"})");
    const auto repair = store.repairTail(entry, "intro", "greeting", "Hello!", "cleanup-1");
    ASSERT_TRUE(repair);
    EXPECT_TRUE(repair->changed);
    EXPECT_EQ(repair->entry.samples, 33600);
    EXPECT_GT(repair->silencedSamples.value_or(0), 0);
    EXPECT_EQ(repair->entry.path, "voices/intro/greeting-cleanup-1.wav");
    EXPECT_EQ(repair->entry.rawPath, entry.path);
    EXPECT_EQ(repair->entry.tailCleanupVersion, 5);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / entry.path));
    EXPECT_EQ(store.loadSamples(repair->entry, true).size(), 33600u);
    const auto metadata = json(fileText(folder.path() / *repair->entry.metadataPath));
    EXPECT_EQ(*metadata["text"]->stringValue(), "Hello!");
    EXPECT_EQ(*metadata["samples"]->numberValue(), 33600);
    EXPECT_EQ(*metadata["originalSamples"]->numberValue(), 33600);
    EXPECT_EQ(*metadata["sourcePath"]->stringValue(), entry.path);
    EXPECT_TRUE(*(*metadata["cleanup"])["applied"]->boolValue());
    // The alignment came from the words.
    EXPECT_EQ(jsonString(*metadata["alignment"]), R"({"characters":["Hello"," "],"character_start_times_seconds":[0,0.5],)"
                                                  R"("character_end_times_seconds":[0.5,0.5]})");
    const std::string written = jsonString(repair->entry.jsonValue());
    EXPECT_NE(written.find(R"("custom":"kept")"), std::string::npos);
    EXPECT_NE(written.find(R"("tailCleanupVersion":5)"), std::string::npos);

    // Changed on disk: refused when the entry has a digest, repaired when it has none.
    const auto changed = stored(toneThenSilence(24000, 33600), R"({"tailCleanupVersion":4})");
    std::string bytes = fileText(folder.path() / changed.path);
    bytes[1000] ^= 0x40;
    std::ofstream(folder.path() / changed.path, std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_EQ(failure([&] { store.repairTail(changed, "intro", "greeting", "Hello", "cleanup-2"); }),
              "Narration changed on disk; reload before cleaning its ending.");
    VoiceEntry withoutSha = changed;
    withoutSha.sha.reset();
    EXPECT_TRUE(store.repairTail(withoutSha, "intro", "greeting", "Hello", "cleanup-2"));
}

TEST_F(VoiceRepairs, TailRepairWithNothingToCleanAndThroughJSON) {
    // Words whose JSON element lacks "end": no alignment, so nothing to clean.
    const auto lossy = stored(toneThenSilence(24000, 33600),
                              R"({"tailCleanupVersion":3,"words":[{"text":"Hello","start":0}]})");
    EXPECT_EQ(VoiceStore::wordsForAlignment(lossy), std::nullopt);
    const auto before = filesIn(folder.path() / "voices/intro");
    const std::string entryJSON = jsonString(lossy.jsonValue());
    const auto repaired = store.repairTail(Bytes(entryJSON.begin(), entryJSON.end()), "intro", "greeting", "Hello");
    ASSERT_TRUE(repaired);
    const auto back = json(std::string(repaired->begin(), repaired->end()));
    EXPECT_EQ(*back["tailCleanupVersion"]->numberValue(), 5);
    EXPECT_EQ(*back["path"]->stringValue(), lossy.path);
    EXPECT_EQ(filesIn(folder.path() / "voices/intro"), before);

    // Through JSON with a change: the new names carry "-cleanup-" and 12 characters.
    const auto entry = stored(toneThenSilence(24000, 33600), R"({"tailCleanupVersion":4})");
    const std::string text = jsonString(entry.jsonValue());
    const auto result = store.repairTail(Bytes(text.begin(), text.end()), "intro", "greeting", "Hello");
    ASSERT_TRUE(result);
    const auto path = *json(std::string(result->begin(), result->end()))["path"]->stringValue();
    EXPECT_TRUE(std::regex_match(path, std::regex("voices/intro/greeting-cleanup-[0-9a-f]{8}-[0-9a-f]{3}\\.wav"))) << path;
}

TEST_F(VoiceRepairs, SilenceTrim) {
    // Sound from start to end: only the version is recorded.
    const auto full = stored(std::vector<float>(48000, 0.2f));
    const auto unchanged = store.trimSilence(full, "intro", "greeting", "Hello", "trim-1");
    ASSERT_TRUE(unchanged);
    EXPECT_FALSE(unchanged->changed);
    EXPECT_EQ(unchanged->entry.trimVersion, 1);
    EXPECT_EQ(unchanged->entry.source.get("trimVersion")->numberValue(), 1);
    EXPECT_EQ(store.trimSilence(unchanged->entry, "intro", "greeting", "Hello", "trim-1"), std::nullopt);

    // 7,200 quiet samples before the sound: 4,800 are removed, none after.
    std::vector<float> samples(48000, 0.2f);
    std::fill(samples.begin(), samples.begin() + 7200, 0.0f);
    auto entry = stored(samples);
    std::string metadata = fileText(folder.path() / *entry.metadataPath);
    auto object = json(metadata);
    object.objectValue()->set("originalSamples", JSValue(99));
    object.objectValue()->set("cleanup", json(R"({"applied":false})"));
    std::ofstream(folder.path() / *entry.metadataPath, std::ios::trunc) << jsonString(object);
    const auto repair = store.trimSilence(entry, "intro", "greeting", "Hello", "trim-2");
    ASSERT_TRUE(repair);
    EXPECT_TRUE(repair->changed);
    EXPECT_EQ(repair->leadTrimmedSamples, 4800);
    EXPECT_EQ(repair->tailTrimmedSamples, 0);
    EXPECT_EQ(repair->entry.samples, 43200);
    EXPECT_EQ(repair->entry.words, (std::vector<WordTiming>{{"Hello", 0, 0.4}}));
    EXPECT_EQ(repair->entry.rawPath, entry.path);
    EXPECT_EQ(store.loadSamples(repair->entry, true).size(), 43200u);
    const auto written = json(fileText(folder.path() / *repair->entry.metadataPath));
    EXPECT_EQ(*written["originalSamples"]->numberValue(), 99);
    EXPECT_EQ(*written["samples"]->numberValue(), 43200);
    EXPECT_EQ(jsonString(*written["cleanup"]), R"({"applied":false,"leadTrimmedSamples":4800,"tailTrimmedSamples":0})");
    EXPECT_EQ(jsonString(*written["words"]), R"([{"text":"Hello","start":0,"end":0.4}])");
    const std::string out = jsonString(repair->entry.jsonValue());
    EXPECT_NE(out.find(R"("samples":43200)"), std::string::npos);
    EXPECT_NE(out.find(R"("trimVersion":1)"), std::string::npos);

    // Changed on disk.
    const auto again = stored(samples);
    std::string bytes = fileText(folder.path() / again.path);
    bytes[20000] ^= 0x40;
    std::ofstream(folder.path() / again.path, std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_EQ(failure([&] { store.trimSilence(again, "intro", "greeting", "Hello", "trim-3"); }),
              "Narration changed on disk; reload before trimming it.");
    // Through JSON: "-trim-" names.
    const auto fresh = stored(samples);
    const std::string text = jsonString(fresh.jsonValue());
    const auto result = store.trimSilence(Bytes(text.begin(), text.end()), "intro", "greeting", "Hello");
    ASSERT_TRUE(result);
    EXPECT_NE(std::string(result->begin(), result->end()).find("greeting-trim-"), std::string::npos);
}

} // namespace
} // namespace VudodUro
