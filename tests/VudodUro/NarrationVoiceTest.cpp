// The narration voice and its settings, the on-device voice lists, the sample sentences,
// and the settings of the OpenAI, Gemini, Soniox and system voices with their presets.
#include "VudodUro/Audio/CanonicalAudio.h"
#include "VudodUro/JSON/JSONParser.h"
#include "VudodUro/JSON/JSONWriter.h"
#include "VudodUro/Synthesis/DeliveryPresets.h"
#include "VudodUro/Synthesis/NarrationVoice.h"
#include "VudodUro/Synthesis/OnDeviceVoices.h"
#include "VudodUro/Synthesis/VoiceSample.h"

#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/VudodUro/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace VudodUro {
namespace {

using VudodUroTests::errorText;

TEST(NarrationVoice, ShownNames) {
    struct Case {
        NarrationVoice voice;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {{VoiceProviderID::openAI, "marin", "Narrator"}, "Narrator"},
        {{VoiceProviderID::openAI, "marin"}, "Marin"},
        {{VoiceProviderID::openAI, ""}, "a OpenAI voice"},
        {{VoiceProviderID::gemini, ""}, "a Gemini voice"},
        {{VoiceProviderID::soniox, ""}, "a Soniox voice"},
        {{VoiceProviderID::elevenLabs, ""}, "an ElevenLabs voice"},
        {{VoiceProviderID::elevenLabs, "abc123"}, "ElevenLabs voice abc123"},
        {{VoiceProviderID::system, ""}, "the system voice"},
        {{VoiceProviderID::system, "system-settings"}, "System voice"},
        {{VoiceProviderID::system, "x.y.Ava"}, "Ava"},
        {{VoiceProviderID::system, "gone.Zed (Premium)"}, "Zed"},
        {{VoiceProviderID::kokoro, "af_heart"}, "Heart"},
        {{VoiceProviderID::kokoro, "mine"}, "mine"},
        {{VoiceProviderID::kokoro, ""}, "a Kokoro voice"},
        {{VoiceProviderID::qwen, "warm-teacher"}, "Warm teacher"},
        {{VoiceProviderID::qwen, "own-1"}, "your Qwen voice"},
        {{VoiceProviderID::qwen, ""}, "a Qwen voice"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.voice.displayName(), c.shown) << toString(c.voice.provider) << " " << c.voice.voice;
    // An installed system voice is shown by its own name.
    EXPECT_EQ(NarrationVoice(VoiceProviderID::system, "gmw/de").displayName(), "German");

    EXPECT_EQ(NarrationVoice::plainName("Ava (Premium)"), "Ava");
    EXPECT_EQ(NarrationVoice::plainName("Ava (Premium) (Enhanced)"), "Ava (Premium)");
    EXPECT_EQ(NarrationVoice::plainName("Ava"), "Ava");
    EXPECT_EQ(NarrationVoice(VoiceProviderID::qwen, "x", ""), NarrationVoice(VoiceProviderID::qwen, "x"));
    EXPECT_TRUE(NarrationVoice(VoiceProviderID::soniox, "Maya").isPaid());
    EXPECT_FALSE(NarrationVoice(VoiceProviderID::kokoro, "af_heart").isPaid());

    const std::unordered_set<NarrationVoice> set = {{VoiceProviderID::openAI, "marin"}, {VoiceProviderID::openAI, "marin", ""},
                                                    {VoiceProviderID::openAI, "marin", "M"}};
    EXPECT_EQ(set.size(), 2u);
}

TEST(NarrationVoice, OtherVoicesAndTheVoiceOfAStoredTake) {
    const NarrationVoice marin(VoiceProviderID::openAI, "marin");
    EXPECT_FALSE(marin.isOther({VoiceProviderID::openAI, ""}));
    EXPECT_TRUE(marin.isOther({VoiceProviderID::openAI, "cedar"}));
    EXPECT_TRUE(marin.isOther({VoiceProviderID::gemini, "marin"}));
    EXPECT_FALSE(marin.isOther({VoiceProviderID::openAI, "marin", "Other name"}));

    const NarrationVoice named(VoiceProviderID::openAI, "marin", "M");
    EXPECT_EQ(NarrationVoice::madeWith("openai", "cedar", named), NarrationVoice(VoiceProviderID::openAI, "cedar"));
    EXPECT_EQ(NarrationVoice::madeWith("openai", "", named), named);
    EXPECT_EQ(NarrationVoice::madeWith("openai", std::nullopt, NarrationVoice(VoiceProviderID::gemini, "Kore")),
              NarrationVoice(VoiceProviderID::openAI, ""));
    EXPECT_EQ(NarrationVoice::madeWith("agent-import", "x", named), std::nullopt);
    EXPECT_EQ(NarrationVoice::madeWith(std::nullopt, "x", named), std::nullopt);
}

TEST(NarrationVoiceSetting, ChosenAndLastVoices) {
    WendlorinTests::TemporaryFolder config;
    WendlorinTests::ScopedEnvironment xdg{"XDG_CONFIG_HOME", config.path().string()};
    auto store = *PlatformKit::Defaults::named("voice-test");
    NarrationVoiceSetting setting(store);
    EXPECT_EQ(setting.read(), std::nullopt);

    setting.write(NarrationVoice(VoiceProviderID::openAI, "marin"));
    setting.write(NarrationVoice(VoiceProviderID::kokoro, "af_heart", "Heart"));
    EXPECT_EQ(setting.read(), NarrationVoice(VoiceProviderID::kokoro, "af_heart", "Heart"));
    EXPECT_EQ(jsonString(*store.value("narrationVoices")),
              R"({"openai":{"provider":"openai","voice":"marin"},"kokoro":{"provider":"kokoro","voice":"af_heart","name":"Heart"}})");
    setting.write(std::nullopt);
    EXPECT_EQ(setting.read(), std::nullopt);
    EXPECT_EQ(setting.lastVoice(VoiceProviderID::openAI), NarrationVoice(VoiceProviderID::openAI, "marin"));
    EXPECT_EQ(setting.lastVoice(VoiceProviderID::gemini), std::nullopt);

    // Stored values of the wrong kind read as missing.
    const std::vector<std::pair<std::string, std::optional<NarrationVoice>>> stored = {
        {R"({"provider":"Qwen","voice":"x"})", std::nullopt},
        {R"({"provider":"qwen"})", NarrationVoice(VoiceProviderID::qwen, "")},
        {R"({"provider":"system","voice":7,"name":""})", NarrationVoice(VoiceProviderID::system, "")},
        {R"({"provider":3})", std::nullopt},
        {R"("system")", std::nullopt},
    };
    for (const auto& [json, voice] : stored) {
        store.set("narrationVoice", JSONParser::parse(json));
        EXPECT_EQ(setting.read(), voice) << json;
    }
    store.set("narrationVoices", JSONParser::parse(R"({"soniox":"Maya"})"));
    EXPECT_EQ(setting.lastVoice(VoiceProviderID::soniox), std::nullopt);

    MusicGenerationSetting music(store);
    EXPECT_FALSE(music.isOn());
    music.write(true);
    EXPECT_TRUE(music.isOn());
    store.set("musicGeneration", JSONParser::parse(R"("yes")"));
    EXPECT_FALSE(music.isOn());
}

TEST(ProviderVoiceLists, OpenAIGeminiKokoroAndQwen) {
    const auto& openAI = OpenAIVoices::voices();
    ASSERT_EQ(openAI.size(), 10u);
    EXPECT_EQ(openAI[1], ListedVoice("cedar", "Cedar"));
    EXPECT_EQ(openAI[9].name, "Verse");
    EXPECT_EQ(OpenAIVoices::voiceProblem("onyx"), "OpenAI Realtime does not offer Onyx. Choose a replacement such as Marin or "
                                                  "Cedar for this tutorial or in Settings > Voices.");
    EXPECT_EQ(OpenAIVoices::voiceProblem("Nova"), std::nullopt);
    EXPECT_EQ(OpenAIVoices::voiceProblem(""), "Choose an OpenAI voice such as Marin or Cedar.");

    const auto& gemini = GeminiVoices::voices();
    ASSERT_EQ(gemini.size(), 30u);
    EXPECT_EQ(gemini[0], ListedVoice("Zephyr", "Zephyr", "Bright"));
    EXPECT_EQ(gemini[29], ListedVoice("Sulafat", "Sulafat", "Warm"));
    EXPECT_EQ(ListedVoice("a", "A", "").detail, std::nullopt);

    const auto& kokoro = KokoroVoices::voices();
    ASSERT_EQ(kokoro.size(), 28u);
    EXPECT_EQ(kokoro[0], ListedVoice("af_heart", "Heart", "American English · female", "en-US"));
    int british = 0;
    for (const auto& voice : kokoro)
        if (KokoroVoices::isBritish(voice.id)) {
            ++british;
            EXPECT_EQ(voice.language, "en-GB");
        }
    EXPECT_EQ(british, 8);
    EXPECT_EQ(*std::find_if(kokoro.begin(), kokoro.end(), [](const ListedVoice& v) { return v.id == "bm_george"; }),
              ListedVoice("bm_george", "George", "British English · male", "en-GB"));
    EXPECT_EQ(KokoroVoices::name("bf_isabella"), "Isabella");
    EXPECT_EQ(KokoroVoices::name("am_santa"), "Santa");
    EXPECT_EQ(KokoroVoices::name("af_other"), std::nullopt);

    ASSERT_EQ(QwenVoices::builtIn().size(), 7u);
    EXPECT_EQ(QwenVoices::builtIn("warm-teacher")->name, "Warm teacher");
    EXPECT_EQ(QwenVoices::builtIn("own-1"), std::nullopt);
    EXPECT_EQ(QwenVoices::builtIn(""), std::nullopt);
    for (const auto tag : {"en", "en-GB", "EN_us"})
        EXPECT_EQ(QwenVoices::sampleText(tag), QwenVoices::builtInSampleText) << tag;
    EXPECT_EQ(QwenVoices::sampleText("de"), VoiceSample::texts().at("de"));
}

TEST(VoiceSample, SentencesAndLanguages) {
    const auto& texts = VoiceSample::texts();
    EXPECT_EQ(texts.size(), 60u);
    EXPECT_EQ(texts.at("en"), VoiceSample::text);
    EXPECT_EQ(VoiceSample::text.size(), 99u);
    for (const auto& [language, sentence] : texts)
        EXPECT_FALSE(sentence.empty()) << language;

    EXPECT_EQ(VoiceSample::textFor("pt-BR"), texts.at("pt"));
    EXPECT_EQ(VoiceSample::language("pt-BR", VoiceProviderID::openAI), "pt-BR");
    EXPECT_EQ(VoiceSample::textFor("ZH_hant"), "要添加页面，请点击加号按钮，输入名称，然后按回车键。新页面会立即打开。");
    EXPECT_EQ(VoiceSample::textFor(""), VoiceSample::text);
    EXPECT_EQ(VoiceSample::language("", VoiceProviderID::system), "en");
    EXPECT_EQ(VoiceSample::language("xx-YY", VoiceProviderID::system), "en");
    EXPECT_EQ(VoiceSample::language("de", VoiceProviderID::kokoro), "en");
    EXPECT_NE(texts.at("fa").find("\u200C"), std::string::npos);
}

// Speaks what it is asked as one second of tone, keeping the request.
class ToneProvider final : public VoiceProvider {
public:
    explicit ToneProvider(VoiceProviderID id) : id_(id) {}
    VoiceProviderID id() const override { return id_; }
    SynthesizedSpeech synthesize(const SynthesisRequest& request, std::stop_token) const override {
        (void)settings<KokoroVoiceSettings>(request);
        asked = request;
        const auto samples = VudodUroTests::sine(440, 24000, 24000, 0.25);
        return {id_, EncodedAudio::float32(samples, 24000, 1), std::nullopt, std::nullopt, JSValue(), {}};
    }
    mutable std::optional<SynthesisRequest> asked;

private:
    VoiceProviderID id_;
};

TEST(VoiceSample, MakesACanonicalWAV) {
    const ToneProvider kokoro(VoiceProviderID::kokoro);
    const auto wav = VoiceSample::make("af_heart", VoiceSettings{KokoroVoiceSettings{}}, kokoro, "de-DE");
    ASSERT_TRUE(kokoro.asked);
    EXPECT_EQ(kokoro.asked->language, "en");
    EXPECT_EQ(kokoro.asked->text, VoiceSample::text);
    EXPECT_EQ(kokoro.asked->voiceId, "af_heart");
    const auto [samples, rate] = CanonicalAudio::readWav(wav);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(samples.size(), 48000u);
    EXPECT_EQ(wav.size(), 44u + 2 * 48000u);

    EXPECT_EQ(errorText([&] { VoiceSample::make("x", VoiceSettings{QwenVoiceSettings{}}, kokoro, "en"); }),
              "Kokoro needs Kokoro voice settings, not Qwen settings.");
}

TEST(VoiceSettings, EveryProviderFromStoredJSON) {
    const auto read = [](VoiceProviderID id, std::string_view json) {
        return VoiceSettings::fromSoundJSON(id, JSONParser::parse(json));
    };
    const auto openAI = [](std::string model, std::optional<std::string> instructions, std::optional<double> speed) {
        return VoiceSettings{OpenAIVoiceSettings{std::move(model), std::move(instructions), speed}};
    };
    const std::string realtime(OpenAIVoiceSettings::defaultModel);
    const std::vector<std::tuple<VoiceProviderID, std::string, std::optional<VoiceSettings>>> cases = {
        {VoiceProviderID::openAI, R"({"model":"tts-1","speed":2.0})", openAI(realtime, std::nullopt, 1.5)},
        {VoiceProviderID::openAI, R"({"model":"tts-1","speed":5.0})", std::nullopt},
        {VoiceProviderID::openAI, R"({"model":"tts-1","speed":1.2})", openAI(realtime, std::nullopt, 1.2)},
        {VoiceProviderID::openAI, R"({"model":"tts-1"})", openAI(realtime, std::nullopt, std::nullopt)},
        {VoiceProviderID::openAI, R"({"model":"gpt-x","speed":"fast","instructions":"calm"})", openAI("gpt-x", "calm", std::nullopt)},
        {VoiceProviderID::openAI, R"({"model":""})", std::nullopt},
        {VoiceProviderID::openAI, R"({"speed":0.2})", std::nullopt},
        {VoiceProviderID::openAI, "null", openAI(realtime, std::nullopt, std::nullopt)},
        {VoiceProviderID::gemini, R"({"style":"slow","store":true})", VoiceSettings{GeminiVoiceSettings{"gemini-3.8-flash-tts", "slow", false}}},
        {VoiceProviderID::gemini, R"({"model":""})", VoiceSettings{GeminiVoiceSettings{"", std::nullopt, false}}},
        {VoiceProviderID::soniox, "[]", VoiceSettings{SonioxVoiceSettings{"tts-rt-v2", 1.0}}},
        {VoiceProviderID::soniox, R"({"speed":1.3})", VoiceSettings{SonioxVoiceSettings{"tts-rt-v2", 1.3}}},
        {VoiceProviderID::soniox, R"({"speed":1.31})", std::nullopt},
        {VoiceProviderID::soniox, R"({"model":""})", std::nullopt},
        {VoiceProviderID::system, "{}", VoiceSettings{SystemVoiceSettings{}}},
        {VoiceProviderID::system, R"({"rate":1.5})", std::nullopt},
        {VoiceProviderID::system, R"({"rate":0.25})", VoiceSettings{SystemVoiceSettings{"en-US", 0.25f, 1.0f, 1.0f}}},
    };
    for (const auto& [id, json, expected] : cases)
        EXPECT_EQ(read(id, json), expected) << toString(id) << " " << json;

    // Written and read back: the members that are not written return as their defaults.
    const std::vector<VoiceSettings> written = {
        openAI("gpt-x", "calm", 0.5), openAI("gpt-x", std::nullopt, std::nullopt),
        VoiceSettings{GeminiVoiceSettings{"g", "warm", false}}, VoiceSettings{SonioxVoiceSettings{"tts-rt-v2", 0.8}},
        VoiceSettings{SystemVoiceSettings{"en-US", 0.5f, 1.0f, 1.0f}}};
    for (const auto& settings : written)
        EXPECT_EQ(VoiceSettings::fromSoundJSON(settings.provider(), settings.soundJSON()), settings) << jsonString(settings.soundJSON());
    EXPECT_EQ(jsonString(openAI("gpt-x", std::nullopt, std::nullopt).soundJSON()), R"({"model":"gpt-x","instructions":null,"speed":null})");
    EXPECT_EQ(jsonString(VoiceSettings{SystemVoiceSettings{"de-DE", std::nullopt, 2.0f, 0.5f}}.soundJSON()), R"({"rate":null})");
    EXPECT_NE(openAI("gpt-x", std::nullopt, std::nullopt).soundKey(), openAI("gpt-x", "", std::nullopt).soundKey());

    const std::vector<std::pair<std::function<void()>, std::string>> checks = {
        {[] { KokoroVoiceSettings{0.49}.validate(); }, "Kokoro's speed must be between 0.5 and 2."},
        {[] { KokoroVoiceSettings{2.01}.validate(); }, "Kokoro's speed must be between 0.5 and 2."},
        {[] { KokoroVoiceSettings{std::nan("")}.validate(); }, "Kokoro's speed must be between 0.5 and 2."},
        {[] { KokoroVoiceSettings{2.0}.validate(); }, "(no error)"},
        {[] { QwenVoiceSettings{0.09}.validate(); }, "Qwen's temperature must be between 0.1 and 1.5."},
        {[] { QwenVoiceSettings{1.51}.validate(); }, "Qwen's temperature must be between 0.1 and 1.5."},
        {[] { QwenVoiceSettings{0.1}.validate(); }, "(no error)"},
        {[] { OpenAIVoiceSettings{"", std::nullopt, 9.0}.validate(); }, "Choose an OpenAI speech model."},
        {[] { OpenAIVoiceSettings{"m", std::nullopt, 1.51}.validate(); }, "OpenAI speech speed must be between 0.25 and 1.5."},
        {[] { SonioxVoiceSettings{"", 1.0}.validate(); }, "Choose a Soniox speech model."},
        {[] { SonioxVoiceSettings{"m", 0.69}.validate(); }, "Soniox speech speed must be between 0.7 and 1.3."},
    };
    for (const auto& [check, message] : checks)
        EXPECT_EQ(errorText(check), message);
}

TEST(VoicePresets, EveryProviderHasItsDeliveries) {
    const auto ids = [](VoiceProviderID provider) {
        std::vector<std::string> out;
        for (const auto& preset : VoicePresets::presets(provider))
            out.push_back(preset.id);
        return out;
    };
    EXPECT_EQ(ids(VoiceProviderID::soniox), (std::vector<std::string>{"natural", "slower"}));
    EXPECT_EQ(ids(VoiceProviderID::openAI), std::vector<std::string>{"calm"});
    EXPECT_EQ(ids(VoiceProviderID::gemini), std::vector<std::string>{"calm"});
    EXPECT_EQ(ids(VoiceProviderID::system), std::vector<std::string>{"standard"});
    EXPECT_EQ(VoicePresets::preset("Natural", VoiceProviderID::soniox), std::nullopt);
    const auto calm = std::get<OpenAIVoiceSettings>(VoicePresets::recommended(VoiceProviderID::openAI)->settings.value);
    EXPECT_EQ(calm.instructions, std::string(VoicePresets::narratorDirection));
    EXPECT_EQ(calm.speed, 1.0);

    const NarrationDelivery unknown{VoiceProviderID::soniox, "gone", std::nullopt};
    EXPECT_EQ(unknown.settings(), VoicePresets::preset("natural", VoiceProviderID::soniox)->settings);
    EXPECT_EQ(unknown.name(), "Custom");
    EXPECT_EQ((NarrationDelivery{VoiceProviderID::soniox, "custom", std::nullopt}).name(), "Custom");
    EXPECT_EQ(NarrationDelivery::recommended(VoiceProviderID::system).preset, "standard");

    // Null members of custom settings are not stored.
    WendlorinTests::TemporaryFolder config;
    WendlorinTests::ScopedEnvironment xdg{"XDG_CONFIG_HOME", config.path().string()};
    auto store = *PlatformKit::Defaults::named("delivery-providers-test");
    NarrationDeliverySetting setting(store);
    const NarrationDelivery own{VoiceProviderID::openAI, "custom", VoiceSettings{OpenAIVoiceSettings{"gpt-x", std::nullopt, 0.9}}};
    setting.write(own);
    setting.write({VoiceProviderID::soniox, "slower", std::nullopt});
    EXPECT_EQ(jsonString(*store.value("narrationDelivery")),
              R"({"openai":{"preset":"custom","custom":{"model":"gpt-x","speed":0.9}},"soniox":{"preset":"slower"}})");
    EXPECT_EQ(setting.stored(VoiceProviderID::openAI), own);
    setting.write({VoiceProviderID::openAI, "calm", std::nullopt});
    EXPECT_EQ(jsonString(*store.value("narrationDelivery")), R"({"openai":{"preset":"calm"},"soniox":{"preset":"slower"}})");
}

} // namespace
} // namespace VudodUro
