// The system voices over eSpeak NG: the installed voices, real speech with one word mark
// per word, language runs joined at 48 kHz, the gate, IPA overrides, and the timing rules
// that turn word marks into word timings.
#include "VudodUro/Synthesis/ESpeak.h"
#include "VudodUro/Synthesis/OnDeviceVoices.h"
#include "VudodUro/Synthesis/SystemVoiceProvider.h"
#include "VudodUro/Synthesis/VoiceGenerator.h"
#include "VudodUro/JSON/JSONWriter.h"

#include "tests/VudodUro/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace VudodUro {
namespace {

using VudodUroTests::errorText;

SynthesisRequest request(std::string text, std::string voice, SystemVoiceSettings settings = {}) {
    SynthesisRequest r;
    r.text = std::move(text);
    r.voiceId = std::move(voice);
    r.settings = VoiceSettings{std::move(settings)};
    r.language = "en-US";
    return r;
}

std::vector<std::string> texts(const std::vector<WordTiming>& words) {
    std::vector<std::string> out;
    for (const auto& word : words)
        out.push_back(word.text);
    return out;
}

void expectOrdered(const std::vector<WordTiming>& words, double length) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        EXPECT_LE(words[i].start, words[i].end) << words[i].text;
        EXPECT_LE(words[i].end, length + 1e-9) << words[i].text;
        if (i > 0)
            EXPECT_LT(words[i - 1].start, words[i].start) << words[i].text;
    }
}

TEST(SystemVoiceCatalogue, InstalledVoicesAndDefaults) {
    const auto german = SystemVoiceCatalogue::voices(std::string("de"));
    ASSERT_FALSE(german.empty());
    for (std::size_t i = 0; i < german.size(); ++i) {
        EXPECT_TRUE(german[i].language.starts_with("de")) << german[i].identifier;
        EXPECT_FALSE(german[i].identifier.starts_with("mb/"));
        if (i > 0)
            EXPECT_LE(german[i - 1].name, german[i].name);
    }
    EXPECT_GT(SystemVoiceCatalogue::voices().size(), german.size());
    EXPECT_EQ(SystemVoiceCatalogue::defaultVoice("de")->identifier, "gmw/de");
    EXPECT_EQ(SystemVoiceCatalogue::defaultVoice("de-AT")->identifier, "gmw/de");
    EXPECT_EQ(SystemVoiceCatalogue::defaultVoice("en-US")->identifier, "gmw/en-US");
    EXPECT_EQ(SystemVoiceCatalogue::defaultVoice("en_gb")->language, "en-GB");
    EXPECT_EQ(SystemVoiceCatalogue::defaultVoice("xx"), std::nullopt);
    EXPECT_EQ(SystemVoiceCatalogue::voice("gmw/de")->name, "German");
    EXPECT_EQ(SystemVoiceCatalogue::shownName("com.example.voice.Zed"), "Zed");
}

TEST(SystemVoiceProvider, OneMarkPerWordInOrder) {
    const SystemVoiceProvider provider(120);
    const auto speech = provider.synthesize(request("Open the Settings window.", "gmw/en-US"));
    ASSERT_TRUE(speech.words);
    EXPECT_EQ(texts(*speech.words), (std::vector<std::string>{"Open", "the", "Settings", "window."}));
    const auto& audio = std::get<EncodedAudio::Float32>(speech.audio.value);
    EXPECT_EQ(audio.sampleRate, 22050);
    EXPECT_EQ(audio.channels, 1);
    expectOrdered(*speech.words, static_cast<double>(audio.samples.size()) / 22050.0);
    EXPECT_EQ(jsonString(speech.deliverySettings),
              R"({"provider":"system","voiceId":"gmw/en-US","language":"en-US","settings":{"rate":null,"pitchMultiplier":1,"volume":1},"aliases":[],"phonetic":[]})");
    EXPECT_EQ(speech.diagnostics.characters, 25);
    EXPECT_EQ(speech.diagnostics.model, "gmw/en-US");

    // The renderer's marks: one per word of the spoken text, in order.
    const auto rendered = SystemSpeechRenderer::render("Open the Settings window.", {}, "", SystemVoiceSettings{}, 120);
    ASSERT_EQ(rendered.markers.size(), 4u);
    const std::vector<std::pair<std::int64_t, std::int64_t>> ranges = {{0, 4}, {5, 3}, {9, 8}, {18, 6}};
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        EXPECT_EQ(rendered.markers[i].location, ranges[i].first);
        EXPECT_EQ(rendered.markers[i].length, ranges[i].second);
    }
    EXPECT_EQ(rendered.voiceId, "gmw/en-US");

    // Words after non-ASCII text keep their UTF-16 places.
    const auto accented = SystemSpeechRenderer::render("Café 😀 über window", {}, "", SystemVoiceSettings{}, 120);
    ASSERT_FALSE(accented.markers.empty());
    EXPECT_EQ(accented.markers.back().location, 13);
    EXPECT_EQ(accented.markers.back().length, 6);
}

TEST(SystemVoiceProvider, GeneratedTakeIsTrimmedAndWordTimed) {
    const auto provider = VoiceProviders::make(VoiceProviderID::system, nullptr, nullptr);
    SynthesisRequest r = request("Open the Settings window.", SystemVoiceCatalogue::systemSettingsVoiceID.data());
    const GeneratedVoice voice = VoiceGenerator{}.generate(r, *provider);
    EXPECT_EQ(voice.origin, "system");
    EXPECT_EQ(voice.settingsKey, VoiceSettings{SystemVoiceSettings{}}.soundKey());
    EXPECT_EQ(voice.voiceId, "system-settings");
    EXPECT_EQ(voice.trimVersion, 1);
    EXPECT_EQ(voice.tailCleanupVersion, std::nullopt);
    EXPECT_EQ(*voice.cleanup["reason"], JSValue("not applied to System voice audio"));
    EXPECT_EQ(texts(voice.words), (std::vector<std::string>{"Open", "the", "Settings", "window."}));
    expectOrdered(voice.words, static_cast<double>(voice.samples.size()) / 48000.0);
    EXPECT_TRUE(voice.cleanup["leadTrimmedSamples"]->isNumber());
    EXPECT_TRUE(voice.cleanup["tailTrimmedSamples"]->isNumber());
}

TEST(SystemVoiceProvider, Refusals) {
    const SystemVoiceProvider provider(120);
    EXPECT_EQ(errorText([&] { provider.synthesize(request("Hello", "gmw/nothing")); }),
              "The system voice gmw/nothing is not installed.");
    EXPECT_EQ(errorText([&] { provider.synthesize(request(" <voice lang='de'> </voice> ", "")); }),
              "Choose an included narration item with text.");
    SynthesisRequest other = request("Hello", "");
    other.settings = VoiceSettings{KokoroVoiceSettings{}};
    EXPECT_EQ(errorText([&] { provider.synthesize(other); }), "System voice needs System voice voice settings, not Kokoro settings.");
    SystemVoiceSettings nowhere;
    nowhere.language = "xx";
    EXPECT_EQ(errorText([&] { SystemSpeechRenderer::render("Hello", {}, "", nowhere, 120); }),
              "No system voice is installed for xx.");
    const std::string longText(4000, 'a');
    EXPECT_EQ(errorText([&] { SystemSpeechRenderer::render(longText + " end", {}, "", SystemVoiceSettings{}, 0.001); }),
              "The system voice did not finish within 0 seconds.");
}

TEST(SystemVoiceProvider, AGermanRunIsSpokenByAGermanVoice) {
    const SystemVoiceProvider provider(120);
    SynthesisRequest r = request("Open the <voice lang='de'>Bahnhof</voice> window.", "gmw/en-US");
    const auto speech = provider.synthesize(r);
    const auto& audio = std::get<EncodedAudio::Float32>(speech.audio.value);
    EXPECT_EQ(audio.sampleRate, 48000);
    ASSERT_TRUE(speech.words);
    EXPECT_EQ(texts(*speech.words), (std::vector<std::string>{"Open", "the", "Bahnhof", "window."}));
    expectOrdered(*speech.words, static_cast<double>(audio.samples.size()) / 48000.0);
    EXPECT_EQ(jsonString(*speech.deliverySettings["languageVoices"]), R"({"de":"gmw/de"})");
    EXPECT_EQ(*speech.deliverySettings["voiceId"], JSValue("gmw/en-US"));

    // A language without a voice is spoken by the request's voice and still listed.
    const auto unknown = provider.synthesize(request("Open the <voice lang='xx'>Bahnhof</voice> window.", "gmw/en-US"));
    EXPECT_EQ(jsonString(*unknown.deliverySettings["languageVoices"]), R"({"xx":"gmw/en-US"})");

    // The system's own choice is named in the record (it keeps none of its own here).
    const auto chosen = provider.synthesize(request("Open the window.", "system-settings"));
    EXPECT_EQ(*chosen.deliverySettings["voiceId"], JSValue("system-settings"));
    ASSERT_TRUE(chosen.deliverySettings["systemVoice"]);
    EXPECT_TRUE(chosen.deliverySettings["systemVoice"]->isNull());
    EXPECT_EQ(chosen.deliverySettings["languageVoices"], nullptr);

    // A German narration moves the voice language to a German locale.
    SynthesisRequest german = request("Guten Tag.", "");
    german.language = "de";
    const auto spoken = provider.synthesize(german);
    EXPECT_TRUE((*spoken.deliverySettings["language"]->stringValue()).starts_with("de-"));
    EXPECT_EQ(*spoken.deliverySettings["voiceId"], JSValue("gmw/de"));
}

TEST(SystemVoiceProvider, TwoRendersAtOncePassTheGateInTurn) {
    // The gate serves in arrival order.
    auto& gate = ESpeak::Gate::shared();
    gate.acquire();
    std::vector<int> order;
    std::mutex orderLock;
    std::vector<std::jthread> waiting;
    for (int i = 0; i < 3; ++i) {
        waiting.emplace_back([&, i] {
            gate.acquire();
            {
                std::lock_guard lock(orderLock);
                order.push_back(i);
            }
            gate.release();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    gate.release();
    waiting.clear();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));

    // Two syntheses at once both come out whole.
    const SystemVoiceProvider provider(120);
    std::vector<std::vector<WordTiming>> results(2);
    {
        std::jthread first([&] { results[0] = *provider.synthesize(request("Open the Settings window.", "")).words; });
        std::jthread second([&] { results[1] = *provider.synthesize(request("Close the window now.", "")).words; });
    }
    EXPECT_EQ(texts(results[0]), (std::vector<std::string>{"Open", "the", "Settings", "window."}));
    EXPECT_EQ(texts(results[1]), (std::vector<std::string>{"Close", "the", "window", "now."}));
}

TEST(SystemVoiceProvider, PronunciationAliasesAndIPA) {
    const SystemVoiceProvider provider(120);
    SynthesisRequest plain = request("Say tomato twice.", "gmw/en-US");
    // eSpeak's length varies by a few samples from run to run.
    const auto length = [&](const SynthesisRequest& r) {
        return static_cast<double>(std::get<EncodedAudio::Float32>(provider.synthesize(r).audio.value).samples.size());
    };
    const double base = length(plain);

    // An IPA symbol eSpeak has no phoneme for leaves the word as written.
    SynthesisRequest unmapped = plain;
    unmapped.pronunciation.phonetic = {{"tomato", "ˈbɑnɑnɑʁ"}};
    EXPECT_NEAR(length(unmapped), base, base * 0.01);

    SynthesisRequest mapped = plain;
    mapped.pronunciation.phonetic = {{"tomato", "bəˈnɑːnəbəˈnɑːnəbəˈnɑːnə"}};
    const auto spoken = provider.synthesize(mapped);
    EXPECT_GT(static_cast<double>(std::get<EncodedAudio::Float32>(spoken.audio.value).samples.size()), base + 0.4 * 22050);
    EXPECT_EQ(texts(*spoken.words), (std::vector<std::string>{"Say", "tomato", "twice."}));
    EXPECT_EQ(jsonString(*spoken.deliverySettings["phonetic"]), R"([{"text":"tomato","ipa":"bəˈnɑːnəbəˈnɑːnəbəˈnɑːnə"}])");

    SynthesisRequest aliased = plain;
    aliased.pronunciation.aliases = {{"tomato", "red fruit", true, true}};
    const auto rewritten = provider.synthesize(aliased);
    EXPECT_EQ(texts(*rewritten.words), (std::vector<std::string>{"Say", "tomato", "twice."}));

    const std::vector<std::pair<std::string, std::optional<std::string>>> ipa = {
        {"ˈtʃiːz", "'tSi:z"}, {"təˈmɑːtoʊ", "t@'mA:toU"}, {"ðə θɪŋ", "D@ TIN"}, {"ʁ", std::nullopt}, {"ˈ", std::nullopt}};
    for (const auto& [text, mnemonics] : ipa)
        EXPECT_EQ(SystemSpeechRenderer::espeakPhonemes(text), mnemonics) << text;
}

TEST(SystemSpeechRenderer, JoiningRules) {
    using namespace SystemSpeechRenderer;
    EXPECT_EQ(joinPause(". "), 0.45);
    EXPECT_EQ(joinPause(", "), 0.2);
    EXPECT_EQ(joinPause("— "), 0.2);
    EXPECT_EQ(joinPause(" "), 0.06);
    EXPECT_EQ(firstWordOffset("  ¡Hola"), 3);
    EXPECT_EQ(firstWordOffset("..."), 0);
    EXPECT_EQ(lastWordEnd("😀 ok!"), 5);

    std::vector<float> samples(4800, 0.0f);
    std::fill(samples.begin() + 1000, samples.begin() + 2000, 0.5f);
    EXPECT_EQ(soundStart(samples, 480), 960 - 480);
    EXPECT_EQ(soundEnd(samples, 1440), std::min<std::int64_t>(2160 + 1440, 4800));
    EXPECT_EQ(soundStart(std::vector<float>(1000, 0.0f), 480), 0);
    EXPECT_EQ(soundEnd(std::vector<float>(1000, 0.0f), 1440), 1000);
    EXPECT_EQ(soundEnd(std::vector<float>{}, 1440), 0);
}

TEST(SystemVoiceTiming, MarksBecomeWordTimings) {
    const double rate = 48000;
    // Sound from each word's start: the first word 0.2 s then 0.1 s of silence, the second
    // 0.2 s then 0.05 s of silence, the third 0.2 s then silence to the end.
    std::vector<float> samples(static_cast<std::size_t>(rate), 0.0f);
    const auto sound = [&](double from, double to) {
        for (auto i = static_cast<std::size_t>(from * rate); i < static_cast<std::size_t>(to * rate); ++i)
            samples[i] = 0.3f;
    };
    sound(0.0, 0.2);
    sound(0.3, 0.5);
    sound(0.55, 0.75);
    const std::string text = "one two three";
    const auto words = SystemVoiceTiming::words(text, RewrittenText::unchanged(text),
                                                {{0, 0, 3}, {14400, 4, 3}, {26400, 8, 5}}, samples, rate);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_DOUBLE_EQ(words[0].end, 0.2);
    EXPECT_DOUBLE_EQ(words[1].end, 0.55);
    EXPECT_DOUBLE_EQ(words[2].end, 0.75);

    // Marks before the first word all go to it; a word without a mark takes the next start.
    const auto early = SystemVoiceTiming::words("Hello, world. Again", RewrittenText::unchanged("Hello, world. Again"),
                                                {{9600, 0, 0}, {4800, 0, 0}, {24000, 14, 5}}, samples, rate);
    ASSERT_EQ(early.size(), 3u);
    EXPECT_EQ(early[0].text, "Hello,");
    EXPECT_DOUBLE_EQ(early[0].start, 0.1);
    EXPECT_DOUBLE_EQ(early[1].start, 0.5);
    EXPECT_DOUBLE_EQ(early[2].start, 0.5);

    EXPECT_TRUE(SystemVoiceTiming::words(text, RewrittenText::unchanged(text), {}, samples, rate).empty());
    EXPECT_TRUE(SystemVoiceTiming::words(text, RewrittenText::unchanged(text), {{0, 0, 3}}, samples, 0).empty());
    EXPECT_TRUE(SystemVoiceTiming::words(text, RewrittenText::unchanged(text), {{0, 40, 3}}, samples, rate).empty());
    EXPECT_EQ(SystemVoiceTiming::tokenRanges("a 😀b\u00A0c").back().range, (UTF16Range{6, 7}));
}

TEST(SystemVoiceTiming, HeardWordsMatchedInOrder) {
    using Heard = std::vector<std::pair<std::string, double>>;
    EXPECT_EQ(SystemVoiceTiming::matchedStarts({"the", "dog", "sat."}, Heard{{"The", 0.1}, {"cat", 0.3}, {"sat", 0.5}}, 4),
              (std::vector<std::optional<double>>{0.1, std::nullopt, 0.5}));
    // A heard word more than three places past the cursor is not matched.
    EXPECT_EQ(SystemVoiceTiming::matchedStarts({"a", "b"}, Heard{{"x", 0}, {"y", 1}, {"z", 2}, {"w", 3}, {"b", 4}}, 4),
              (std::vector<std::optional<double>>{std::nullopt, std::nullopt}));
    EXPECT_EQ(SystemVoiceTiming::matchedStarts({"—", "Öl"}, Heard{{"öl", 2}}, 4),
              (std::vector<std::optional<double>>{std::nullopt, 2.0}));

    // Real speech heard by the on-device recognizer gives marks at word starts, in order
    // (eSpeak at a slow pace, which the recognizer's model hears more reliably).
    const std::string spoken = "Open the settings window and close the door.";
    SystemVoiceSettings slow;
    slow.rate = 0.3f;
    const auto rendered = SystemSpeechRenderer::render(spoken, {}, "gmw/en-US", slow, 120);
    const auto heard = SystemVoiceTiming::heardMarkers(spoken, rendered.samples, rendered.sampleRate, "en-US");
    ASSERT_TRUE(heard);
    const auto tokens = SystemVoiceTiming::tokenRanges(spoken);
    for (std::size_t i = 0; i < heard->size(); ++i) {
        const auto& marker = (*heard)[i];
        EXPECT_TRUE(std::any_of(tokens.begin(), tokens.end(), [&](const auto& t) {
            return static_cast<std::int64_t>(t.range.start) == marker.location &&
                   static_cast<std::int64_t>(t.range.length()) == marker.length;
        }));
        EXPECT_LE(marker.frame, static_cast<std::int64_t>(rendered.samples.size()));
        if (i > 0) {
            EXPECT_GT(marker.location, (*heard)[i - 1].location);
            EXPECT_GE(marker.frame, (*heard)[i - 1].frame);
        }
    }
    EXPECT_EQ(SystemVoiceTiming::heardMarkers(spoken, rendered.samples, rendered.sampleRate, "de"), std::nullopt);
    EXPECT_EQ(SystemVoiceTiming::heardMarkers(spoken, {}, rendered.sampleRate, "en"), std::nullopt);
    EXPECT_EQ(SystemVoiceTiming::heardMarkers(spoken, rendered.samples, 0, "en"), std::nullopt);
}

TEST(LocalVoiceTiming, StartsAndHyphenRules) {
    std::vector<float> samples(48000, 0.3f);
    const auto words = LocalVoiceTiming::words("go now", RewrittenText::unchanged("go now"), {{0, -0.1}, {3, 0.5}}, samples, 24000);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].start, 0.0);
    EXPECT_EQ(words[1].start, 0.5);

    const auto rules = LocalVoiceTiming::hyphenRules("Use drag-and-drop, then re-run, then drag-and-drop. x--y mp3-file - ok");
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0], (PronunciationRule{"drag-and-drop", "drag and drop", true, true}));
    EXPECT_EQ(rules[1], (PronunciationRule{"re-run", "re run", true, true}));
}

} // namespace
} // namespace VudodUro
