// From request to a take ready to store: real speech (eSpeak NG) through the providers'
// interface, the ElevenLabs client against a local server, the settings keys, and the
// factory's on-device providers.
#include "LocalServer.h"

#include "PlatformKit/Hashing/SHA256.h"
#include "VudodUro/Cancellation.h"
#include "VudodUro/JSON/Fingerprint.h"
#include "VudodUro/JSON/JSONParser.h"
#include "VudodUro/JSON/JSONWriter.h"
#include "VudodUro/Keys/KeyStore.h"
#include "VudodUro/Synthesis/ElevenLabsProvider.h"
#include "VudodUro/Synthesis/VoiceGenerator.h"
#include "VudodUro/VudodUroError.h"

#include "tests/Support/TemporaryFolder.h"
#include "tests/VudodUro/AudioTestSupport.h"
#include "tests/VudodUro/ESpeakTake.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

namespace VudodUro {
namespace {

using namespace WendlorinTests;

// Half a second of silence on both sides of the sentence, as engines deliver it.
std::vector<float> padded(const std::vector<float>& speech) {
    std::vector<float> out(24000, 0.0f);
    out.insert(out.end(), speech.begin(), speech.end());
    out.resize(out.size() + 24000, 0.0f);
    return out;
}

std::vector<WordTiming> shifted(std::vector<WordTiming> words, double seconds) {
    for (auto& word : words) {
        word.start += seconds;
        word.end += seconds;
    }
    return words;
}

// An on-device voice that speaks with eSpeak NG and times its words, counting its calls.
class SpeakingProvider final : public VoiceProvider {
public:
    explicit SpeakingProvider(VoiceProviderID id) : id_(id) {}
    VoiceProviderID id() const override { return id_; }
    SynthesizedSpeech synthesize(const SynthesisRequest& request, std::stop_token) const override {
        ++calls;
        const auto take = VudodUroTests::speak(request.text);
        SynthesizedSpeech speech;
        speech.provider = id_;
        speech.audio = EncodedAudio::float32(padded(take.samples), 48000, 1);
        speech.words = shifted(WordTimings::fromAlignment(take.alignment), 0.5);
        speech.alignment = JSValue("ignored");
        speech.deliverySettings = JSValue::object({{"voiceId", request.voiceId}, {"speed", 1.0}});
        return speech;
    }
    mutable std::atomic<int> calls = 0;

private:
    VoiceProviderID id_;
};

// Registers a factory for the test's length.
struct RegisteredFactory {
    explicit RegisteredFactory(LocalProviderRegistry::Factory factory) {
        LocalProviderRegistry::shared().registerFactory(std::move(factory));
    }
    ~RegisteredFactory() { LocalProviderRegistry::shared().registerFactory(nullptr); }
};

SynthesisRequest request(VoiceSettings settings, std::string text = "open the settings and choose a voice") {
    SynthesisRequest r;
    r.text = std::move(text);
    r.voiceId = "af_heart";
    r.settings = std::move(settings);
    r.language = "en";
    return r;
}

TEST(VoiceGenerator, ALocalVoiceIsTrimmedAndWordTimedWithoutCleanup) {
    const auto speaking = std::make_shared<SpeakingProvider>(VoiceProviderID::kokoro);
    const RegisteredFactory registered([&](VoiceProviderID id) -> std::shared_ptr<const VoiceProvider> {
        return id == VoiceProviderID::kokoro ? speaking : nullptr;
    });
    const auto provider = VoiceProviders::make(VoiceProviderID::kokoro, nullptr, nullptr);
    const VoiceSettings settings{KokoroVoiceSettings{1.2}};
    const GeneratedVoice voice = VoiceGenerator{}.generate(request(settings), *provider);

    EXPECT_EQ(speaking->calls, 1);
    EXPECT_EQ(voice.origin, "kokoro");
    EXPECT_EQ(voice.settingsKey, settings.soundKey());
    EXPECT_EQ(voice.trimVersion, 1);
    EXPECT_EQ(voice.tailCleanupVersion, std::nullopt);
    EXPECT_TRUE(voice.alignment && voice.alignment->isNull());
    EXPECT_EQ(*voice.cleanup["applied"], JSValue(false));
    EXPECT_EQ(*voice.cleanup["reason"], JSValue("not applied to Kokoro audio"));
    const auto lead = *voice.cleanup["leadTrimmedSamples"]->numberValue();
    EXPECT_GT(lead, 20000);
    EXPECT_GT(*voice.cleanup["tailTrimmedSamples"]->numberValue(), 12000);
    ASSERT_TRUE(voice.rawSamples);
    EXPECT_EQ(voice.originalSampleCount, static_cast<std::int64_t>(voice.rawSamples->size()));
    EXPECT_LT(voice.samples.size(), voice.rawSamples->size() - 40000);
    // Seven words, moved to the trimmed take's clock and inside it.
    ASSERT_EQ(voice.words.size(), 7u);
    EXPECT_EQ(voice.words.front().text, "open");
    EXPECT_LT(voice.words.front().start, 0.1);
    EXPECT_LE(voice.words.back().end, static_cast<double>(voice.samples.size()) / 48000.0);
    EXPECT_EQ(voice.voiceId, "af_heart");
    EXPECT_EQ(voice.deliveryKey, Fingerprint::fingerprint(JSONParser::parse(R"({"speed":1,"voiceId":"af_heart"})")));
}

TEST(VoiceGenerator, SettingsOfAnotherProviderSendNothing) {
    const SpeakingProvider openAI(VoiceProviderID::openAI);
    EXPECT_EQ(VudodUroTests::errorText([&] { VoiceGenerator{}.generate(request(VoiceSettings{ElevenLabsVoiceSettings{}}), openAI); }),
              "OpenAI needs OpenAI voice settings.");
    EXPECT_EQ(openAI.calls, 0);

    // Without a registered factory the on-device voices say who makes them.
    for (const auto id : {VoiceProviderID::kokoro, VoiceProviderID::qwen}) {
        const auto provider = VoiceProviders::make(id, nullptr, nullptr);
        EXPECT_EQ(provider->id(), id);
        const VoiceSettings settings = *VoiceSettings::fromSoundJSON(id, JSValue());
        EXPECT_EQ(VudodUroTests::errorText([&] { VoiceGenerator{}.generate(request(settings), *provider); }),
                  displayName(id) + " voices are made by the app's studio engine.");
    }
    // A stop asked for while the provider spoke drops its answer.
    const SpeakingProvider kokoro(VoiceProviderID::kokoro);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(VoiceGenerator{}.generate(request(VoiceSettings{KokoroVoiceSettings{}}), kokoro, stop.get_token()),
                 CancellationError);
}

TEST(VoiceGenerator, ElevenLabsTakesAreCleanedAndKeepTheirAlignment) {
    const TemporaryFolder folder;
    const auto take = VudodUroTests::speak("choose a voice for the narration");
    const auto audio = padded(take.samples);
    {
        std::ofstream raw(folder.path() / "take.f32", std::ios::binary);
        raw.write(reinterpret_cast<const char*>(audio.data()), static_cast<std::streamsize>(audio.size() * sizeof(float)));
    }
    VudodUroTests::ffmpeg({"-f", "f32le", "-ar", "48000", "-ac", "1", "-i", (folder.path() / "take.f32").string(), "-c:a",
                           "libmp3lame", "-ar", "44100", (folder.path() / "take.mp3").string()});
    CharacterAlignment alignment = take.alignment;
    for (auto* times : {&*alignment.startTimes, &*alignment.endTimes})
        for (double& time : *times)
            time += 0.5;
    const std::string body = R"({"audio_base64":")" + base64(VudodUroTests::readBytes(folder.path() / "take.mp3")) +
                             R"(","alignment":)" + jsonString(alignment.jsonValue()) + "}";
    RecordingHTTPServer server([&](const auto&) { return makeResponse(http::status::ok, body); });
    auto keys = std::make_shared<InMemoryKeyStore>();
    keys->setAPIKey(*APIKey::make("sk_generator_key_0123456789abcdef"), KeyProvider::elevenLabs);
    const ElevenLabsProvider provider(keys, std::make_shared<CurlHTTPTransport>(), server.url("/"), 240);
    const VoiceSettings settings{ElevenLabsVoiceSettings{}};
    auto asked = request(settings, "choose a voice for the narration");
    asked.voiceId = "voice-7";

    const GeneratedVoice voice = VoiceGenerator{}.generate(asked, provider);
    EXPECT_EQ(voice.origin, "elevenlabs");
    EXPECT_EQ(voice.tailCleanupVersion, 5);
    EXPECT_EQ(voice.trimVersion, 1);
    EXPECT_TRUE(voice.cleanup["leadTrimmedSamples"]);
    EXPECT_TRUE(voice.rawSamples);
    EXPECT_EQ(voice.voiceId, "voice-7");
    EXPECT_EQ(voice.settingsKey, settings.soundKey());
    ASSERT_TRUE(voice.alignment && voice.alignment->isObject());
    // The alignment is kept, moved by the leading silence that was cut.
    const auto kept = CharacterAlignment::fromJSON(&*voice.alignment);
    ASSERT_TRUE(kept && kept->characters);
    EXPECT_EQ(*kept->characters, *alignment.characters);
    const double lead = *voice.cleanup["leadTrimmedSamples"]->numberValue() / 48000.0;
    EXPECT_GT(lead, 0.3);
    EXPECT_NEAR(kept->startTimes->front(), alignment.startTimes->front() - lead, 0.001);
    // The words come from the alignment (eSpeak NG speaks "for the" as one word).
    ASSERT_EQ(voice.words.size(), WordTimings::fromAlignment(alignment).size());
    ASSERT_GE(voice.words.size(), 5u);
    EXPECT_EQ(voice.words.back().text, "narration");
    EXPECT_EQ(server.requests().size(), 1u);

    // The same answer without the cleanup is treated as handed-in audio.
    const GeneratedVoice uncleaned = VoiceGenerator{false, {}, false}.generate(asked, provider);
    EXPECT_EQ(*uncleaned.cleanup["reason"], JSValue("not applied to imported audio"));
    EXPECT_EQ(uncleaned.tailCleanupVersion, std::nullopt);
    EXPECT_EQ(uncleaned.trimVersion, std::nullopt);
    EXPECT_FALSE(uncleaned.rawSamples);
    EXPECT_EQ(uncleaned.deliveryKey, voice.deliveryKey);
}

TEST(VoiceGenerator, ImportedRecordingsAreTrimmedButNeverCleaned) {
    const auto take = VudodUroTests::speak("save the page");
    const auto audio = EncodedAudio::float32(padded(take.samples), 48000, 1);
    const GeneratedVoice voice = VoiceGenerator{true, {}, true}.importedVoice(audio, "agent-import");
    EXPECT_EQ(voice.origin, "agent-import");
    EXPECT_EQ(*voice.cleanup["reason"], JSValue("not applied to imported audio"));
    EXPECT_GT(*voice.cleanup["leadTrimmedSamples"]->numberValue(), 20000);
    EXPECT_TRUE(voice.words.empty());
    EXPECT_TRUE(voice.alignment && voice.alignment->isNull());
    EXPECT_EQ(voice.tailCleanupVersion, std::nullopt);
    EXPECT_EQ(voice.deliveryKey, std::nullopt);
    EXPECT_EQ(voice.trimVersion, 1);
    EXPECT_TRUE(voice.rawSamples);

    const GeneratedVoice untrimmed = VoiceGenerator{true, {}, false}.importedVoice(audio, "review");
    EXPECT_EQ(untrimmed.samples.size(), static_cast<std::size_t>(untrimmed.originalSampleCount));
    EXPECT_FALSE(untrimmed.rawSamples);
    EXPECT_FALSE(untrimmed.cleanup["leadTrimmedSamples"]);
    EXPECT_THROW(VoiceGenerator{}.importedVoice(EncodedAudio::file({1, 2, 3}, "mp3"), "x"), VudodUroError);
}

TEST(VoiceSettings, ReadingFromStoredJSON) {
    const auto read = [](VoiceProviderID id, std::string_view json) {
        return VoiceSettings::fromSoundJSON(id, JSONParser::parse(json));
    };
    const std::vector<std::tuple<VoiceProviderID, std::string, std::optional<VoiceSettings>>> cases = {
        {VoiceProviderID::kokoro, "null", VoiceSettings{KokoroVoiceSettings{1.0}}},
        {VoiceProviderID::kokoro, R"({"speed":2.5})", std::nullopt},
        {VoiceProviderID::kokoro, R"({"speed":"fast"})", VoiceSettings{KokoroVoiceSettings{1.0}}},
        {VoiceProviderID::kokoro, R"({"speed":0.5})", VoiceSettings{KokoroVoiceSettings{0.5}}},
        {VoiceProviderID::qwen, "{}", VoiceSettings{QwenVoiceSettings{0.9}}},
        {VoiceProviderID::qwen, R"({"temperature":1.6})", std::nullopt},
        {VoiceProviderID::qwen, R"({"temperature":0.1})", VoiceSettings{QwenVoiceSettings{0.1}}},
        {VoiceProviderID::elevenLabs, R"({"speakerBoost":"yes"})", std::nullopt},
        {VoiceProviderID::elevenLabs, R"({"speed":1.3})", std::nullopt},
        {VoiceProviderID::elevenLabs, "[]", VoiceSettings{ElevenLabsVoiceSettings{}}},
    };
    for (const auto& [id, json, expected] : cases)
        EXPECT_EQ(read(id, json), expected) << toString(id) << " " << json;

    // What is written reads back the same; the output format is never stored.
    ElevenLabsVoiceSettings eleven;
    eleven.stability = 0.4;
    eleven.outputFormat = "pcm_24000";
    const VoiceSettings stored{eleven};
    eleven.outputFormat = "mp3_44100_128";
    EXPECT_EQ(VoiceSettings::fromSoundJSON(VoiceProviderID::elevenLabs, stored.soundJSON()), VoiceSettings{eleven});
    EXPECT_EQ(jsonString(stored.soundJSON()),
              R"({"modelId":"eleven_multilingual_v2","stability":0.4,"similarity":0.75,"style":0,"speed":1,"speakerBoost":true})");
}

TEST(VoiceSettings, SoundKeysIgnoreOrderAndUnusedSettings) {
    // The key is the SHA-256 of the sorted compact object with the provider.
    EXPECT_EQ(VoiceSettings{KokoroVoiceSettings{1.0}}.soundKey(),
              PlatformKit::sha256Hex(R"({"provider":"kokoro","speed":1})"));
    EXPECT_EQ(VoiceSettings{QwenVoiceSettings{0.9}}.soundKey(),
              PlatformKit::sha256Hex(R"({"provider":"qwen","temperature":0.9})"));
    EXPECT_NE(VoiceSettings{KokoroVoiceSettings{1.0}}.soundKey(), VoiceSettings{KokoroVoiceSettings{1.1}}.soundKey());

    const auto key = [](std::string model, double style) {
        ElevenLabsVoiceSettings settings;
        settings.modelId = std::move(model);
        settings.style = style;
        return VoiceSettings{settings}.soundKey();
    };
    EXPECT_EQ(key("eleven_v4", 0.2), key("eleven_v4", 0.6));
    EXPECT_NE(key("eleven_multilingual_v2", 0.2), key("eleven_multilingual_v2", 0.6));
    EXPECT_NE(key("eleven_v4", 0.2), key("eleven_multilingual_v2", 0.2));
}

TEST(VoiceProviderID, NamesAndTiming) {
    EXPECT_EQ(parseVoiceProviderID("elevenlabs"), VoiceProviderID::elevenLabs);
    EXPECT_EQ(parseVoiceProviderID("ElevenLabs"), std::nullopt);
    // The system's own voices are named for what they are on this platform.
    EXPECT_EQ(displayName(VoiceProviderID::system), "System voice");
    std::vector<std::string> timed;
    for (const auto id : offeredProviders) {
        EXPECT_EQ(parseVoiceProviderID(toString(id)), id);
        if (givesWordTiming(id))
            timed.push_back(toString(id));
    }
    EXPECT_EQ(timed, (std::vector<std::string>{"elevenlabs", "soniox", "system", "kokoro"}));
}

} // namespace
} // namespace VudodUro
