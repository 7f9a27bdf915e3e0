#include "tests/Support/LocalServer.h"

#include "VudodUro/Audio/AudioDecoder.h"
#include "VudodUro/JSON/JSONParser.h"
#include "VudodUro/JSON/JSONWriter.h"
#include "VudodUro/Synthesis/ElevenLabsProvider.h"
#include "VudodUro/Synthesis/NarrationMarkup.h"
#include "VudodUro/VudodUroError.h"

#include "tests/Support/TemporaryFolder.h"
#include "tests/VudodUro/AudioTestSupport.h"

#include <gtest/gtest.h>

namespace VudodUro {
namespace {

using namespace WendlorinTests;

const char* const secret = "sk_speech_key_0123456789abcdef";

SynthesisRequest request(std::string text = "Open the settings.", ElevenLabsVoiceSettings settings = {}) {
    SynthesisRequest r;
    r.text = std::move(text);
    r.voiceId = "voice-1";
    r.settings = VoiceSettings{settings};
    r.language = "en";
    return r;
}

// The speech operation: answers every request with the response the test sets.
class SpeechService {
public:
    std::function<http::response<http::string_body>(const http::request<http::string_body>&)> answer;

    SpeechService()
        : server_([this](const auto& request) { return answer(request); }) {}

    ElevenLabsProvider provider(const std::string& basePath = "/", bool withKey = true) {
        auto keys = std::make_shared<InMemoryKeyStore>();
        if (withKey)
            keys->setAPIKey(*APIKey::make(secret), KeyProvider::elevenLabs);
        return ElevenLabsProvider(keys, std::make_shared<CurlHTTPTransport>(), server_.url(basePath), 240);
    }
    std::vector<http::request<http::string_body>> requests() const { return server_.requests(); }

private:
    RecordingHTTPServer server_;
};

TEST(ElevenLabsSettings, ReadingAndChecks) {
    EXPECT_EQ(ElevenLabsVoiceSettings::fromJSON(nullptr), ElevenLabsVoiceSettings{});
    const auto read = JSONParser::parse(R"({"stability":0.5,"outputFormat":"pcm_16000","speakerBoost":false})");
    const auto settings = ElevenLabsVoiceSettings::fromJSON(&read);
    EXPECT_EQ(settings.stability, 0.5);
    EXPECT_FALSE(settings.speakerBoost);
    EXPECT_EQ(settings.outputFormat, "mp3_44100_128");
    const std::vector<std::pair<const char*, const char*>> refusals = {
        {R"({"speakerBoost":1})", "Invalid speaker boost setting."},
        {R"({"stability":"0.5"})", "Invalid ElevenLabs stability."},
        {R"({"modelId":3})", "Choose an available ElevenLabs model."},
        {R"({"modelId":"eleven_v9","speed":5})", "Choose an available ElevenLabs model."},
        {R"({"style":2,"speed":5})", "Invalid ElevenLabs style."},
        {R"({"speed":0.69})", "Invalid ElevenLabs speed."},
        {R"({"speed":1.21})", "Invalid ElevenLabs speed."},
    };
    for (const auto& [json, message] : refusals) {
        const auto value = JSONParser::parse(json);
        EXPECT_EQ(VudodUroTests::errorText([&] { ElevenLabsVoiceSettings::fromJSON(&value); }), message) << json;
    }
    for (const double speed : {0.7, 1.2}) {
        ElevenLabsVoiceSettings edge;
        edge.speed = speed;
        EXPECT_NO_THROW(edge.validate());
    }
    ElevenLabsVoiceSettings odd;
    odd.stability = std::nan("");
    EXPECT_EQ(VudodUroTests::errorText([&] { odd.validate(); }), "Invalid ElevenLabs stability.");
    odd = {};
    odd.outputFormat = "ogg_1";
    EXPECT_EQ(VudodUroTests::errorText([&] { odd.validate(); }), "Unsupported ElevenLabs output format ogg_1.");

    ElevenLabsVoiceSettings v4;
    v4.modelId = "eleven_v4";
    EXPECT_EQ(jsonString(v4.voiceSettingsJSON()), R"({"stability":0.8,"similarity_boost":0.75})");
    v4.modelId = "eleven_flash_v2_5";
    EXPECT_EQ(jsonString(v4.voiceSettingsJSON()),
              R"({"stability":0.8,"similarity_boost":0.75,"style":0,"speed":1,"use_speaker_boost":true})");
}

TEST(ElevenLabsSpeechRequest, BodyAddressAndChecks) {
    const ElevenLabsProvider provider(std::make_shared<InMemoryKeyStore>(), std::make_shared<CurlHTTPTransport>(),
                                      "http://127.0.0.1:9/base/path?x=1");
    const APIKey key = *APIKey::make(secret);
    auto r = request("  <voice lang='de'>Bahnhof</voice> now");
    r.voiceId = "my voice/1-_.!~*'()";
    r.previousText = "Before <voice lang='fr'>ici</voice>";
    r.nextText = "";
    r.nextRequestIds = {"n1", "n2", "n3", "n4", "n5"};
    r.pronunciation.dictionaries = {{"d1", "v1"}, {"d2", ""}, {"d3", std::nullopt}, {"d4", "v4"}};
    const auto http = provider.makeRequest(r, {}, key);
    EXPECT_EQ(http.method, "POST");
    EXPECT_EQ(http.url, "http://127.0.0.1:9/v1/text-to-speech/my%20voice%2f1-_.!~*'()/with-timestamps?output_format=mp3_44100_128");
    EXPECT_EQ(http.header("content-type"), "application/json");
    EXPECT_EQ(std::string(http.body->begin(), http.body->end()),
              R"({"text":"  Bahnhof now","model_id":"eleven_multilingual_v2","voice_settings":{"stability":0.8,"similarity_boost":0.75,)"
              R"("style":0,"speed":1,"use_speaker_boost":true},"pronunciation_dictionary_locators":[{"pronunciation_dictionary_id":"d1",)"
              R"("version_id":"v1"},{"pronunciation_dictionary_id":"d2"},{"pronunciation_dictionary_id":"d3"}],)"
              R"("previous_text":"Before ici","next_request_ids":["n1","n2","n3"]})");
    r.previousRequestIds = {"p1", "p2", "p3", "p4", "p5"};
    const auto body = JSONParser::parse(*provider.makeRequest(r, {}, key).body);
    EXPECT_EQ(jsonString(*body["previous_request_ids"]), R"(["p3","p4","p5"])");
    EXPECT_FALSE(body["previous_text"]);
    EXPECT_EQ(jsonString(ElevenLabsProvider::deliverySettings("v", {}, {})),
              R"({"voiceId":"v","model_id":"eleven_multilingual_v2","voice_settings":{"stability":0.8,"similarity_boost":0.75,)"
              R"("style":0,"speed":1,"use_speaker_boost":true},"pronunciation_dictionary_locators":[]})");
    EXPECT_FALSE(JSONParser::parse(*provider.makeRequest(request(), {}, key).body)["pronunciation_dictionary_locators"]);

    auto longId = request();
    longId.voiceId = std::string(160, 'v');
    EXPECT_NO_THROW(provider.makeRequest(longId, {}, key));
    longId.voiceId += "v";
    EXPECT_EQ(VudodUroTests::errorText([&] { provider.makeRequest(longId, {}, key); }), "Choose an ElevenLabs voice ID.");
    longId.voiceId.clear();
    longId.text = "";
    EXPECT_EQ(VudodUroTests::errorText([&] { provider.makeRequest(longId, {}, key); }), "Choose an ElevenLabs voice ID.");
    EXPECT_EQ(VudodUroTests::errorText([&] { provider.makeRequest(request(" <voice lang='de'> </voice>\t"), {}, key); }),
              "Choose an included narration item with text.");
}

TEST(ElevenLabsSpeechAnswer, ParsingTheAnswer) {
    const auto answer = [](std::string body, std::map<std::string, std::string> headers = {}) {
        return HTTPResponse(200, headers, Bytes(body.begin(), body.end()));
    };
    const auto result = ElevenLabsProvider::parse(answer(
        R"({"audio_base64":"AAEC\r\nAw==","alignment":null,"normalized_alignment":{"characters":["a"]}})",
        {{"Character-Cost", " 12.5 "}, {"x-request-id", "rx"}}));
    EXPECT_EQ(result.audio, (Bytes{0, 1, 2, 3}));
    EXPECT_EQ(jsonString(*result.alignment), R"({"characters":["a"]})");
    EXPECT_EQ(result.reportedCredits, 12.5);
    EXPECT_EQ(result.requestId, "rx");
    const auto plain = ElevenLabsProvider::parse(answer(R"({"audio_base64":"AA\u00a0=="})", {{"character-cost", "-1"}, {"request-id", ""}}));
    EXPECT_EQ(plain.audio, Bytes{0});
    EXPECT_FALSE(plain.alignment);
    EXPECT_FALSE(plain.reportedCredits);
    EXPECT_EQ(plain.requestId, "");
    for (const char* cost : {"abc", "", "inf"})
        EXPECT_FALSE(ElevenLabsProvider::parse(answer(R"({"audio_base64":""})", {{"character-cost", cost}})).reportedCredits);
    for (const char* bad : {R"({"audio_base64":"AA*="})", R"({"audio_base64":5})", R"([])"})
        EXPECT_EQ(VudodUroTests::errorText([&] { ElevenLabsProvider::parse(answer(bad)); }), "Provider returned invalid or oversized audio.");
    EXPECT_EQ(VudodUroTests::errorText([&] { ElevenLabsProvider::parse(answer("<html>")); }), "ElevenLabs returned a response that is not JSON.");
}

TEST(ElevenLabsSpeech, SpeaksThroughTheLocalService) {
    // The service answers with a real MP3 made by FFmpeg.
    WendlorinTests::TemporaryFolder folder;
    VudodUroTests::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=0.5", "-c:a", "libmp3lame",
                           (folder / "take.mp3").string()});
    const std::string audio = base64(VudodUroTests::readBytes(folder / "take.mp3"));
    SpeechService service;
    service.answer = [&](const auto&) {
        auto response = makeResponse(http::status::ok,
                                     R"({"audio_base64":")" + audio + R"(","alignment":{"characters":["H","i"],)"
                                     R"("character_start_times_seconds":[0,0.1],"character_end_times_seconds":[0.1,0.2]}})");
        response.set("character-cost", "3");
        response.set("request-id", "req-9");
        return response;
    };
    auto provider = service.provider("/ignored");
    const auto speech = provider.synthesize(request("Hi <voice lang='fr'>là</voice>"));
    EXPECT_EQ(speech.provider, VoiceProviderID::elevenLabs);
    const auto& file = std::get<EncodedAudio::File>(speech.audio.value);
    EXPECT_EQ(file.fileExtension, "mp3");
    EXPECT_NEAR(static_cast<double>(AudioDecoder::decodeToCanonical(speech.audio).size()), 24000.0, 1200.0);
    EXPECT_EQ(WordTimings::fromAlignment(CharacterAlignment::fromJSON(&*speech.alignment)).size(), 1u);
    EXPECT_EQ(speech.diagnostics, (SynthesisDiagnostics{"req-9", 3.0, 5, "eleven_multilingual_v2"}));
    EXPECT_EQ(*speech.deliverySettings["voiceId"]->stringValue(), "voice-1");
    const auto sent = service.requests().at(0);
    EXPECT_EQ(std::string(sent.target()), "/v1/text-to-speech/voice-1/with-timestamps?output_format=mp3_44100_128");
    EXPECT_EQ(std::string(sent["xi-api-key"]), secret);

    // PCM and WAV formats.
    for (const auto& [format, expected] : std::vector<std::pair<std::string, std::string>>{{"pcm_24000", ""}, {"wav_44100", "wav"}, {"mp3_22050_32", "mp3"}}) {
        ElevenLabsVoiceSettings settings;
        settings.outputFormat = format;
        service.answer = [](const auto&) { return makeResponse(http::status::ok, R"({"audio_base64":"AAEC"})"); };
        const auto result = provider.synthesize(request("Hi", settings));
        if (expected.empty())
            EXPECT_EQ(result.audio, EncodedAudio::pcm16(Bytes{0, 1, 2}, 24000, 1));
        else
            EXPECT_EQ(std::get<EncodedAudio::File>(result.audio.value).fileExtension, expected);
    }
}

TEST(ElevenLabsSpeech, RefusalsAndWrongSettings) {
    SpeechService service;
    service.answer = [](const auto&) {
        return makeResponse(http::status::internal_server_error, std::string("boom ") + secret + std::string(5000, 'x'));
    };
    auto provider = service.provider();
    const std::string message = VudodUroTests::errorText([&] { provider.synthesize(request()); });
    EXPECT_EQ(message.rfind("ElevenLabs 500: boom [redacted key]xxx", 0), 0u) << message.substr(0, 80);
    EXPECT_EQ(message.find(secret), std::string::npos);
    EXPECT_LT(message.size(), 1600u);
    EXPECT_NE(message.find("No automatic paid retry was made."), std::string::npos);

    SynthesisRequest kokoro = request();
    kokoro.settings = VoiceSettings{KokoroVoiceSettings{}};
    EXPECT_EQ(VudodUroTests::errorText([&] { provider.synthesize(kokoro); }), "ElevenLabs needs ElevenLabs voice settings, not Kokoro settings.");
    EXPECT_EQ(VudodUroTests::errorText([&] { service.provider("/", false).synthesize(request()); }),
              "Enter your ElevenLabs API key in the app's settings.");
    EXPECT_EQ(service.requests().size(), 1u);
}

TEST(PronunciationGlossaries, DocumentRules) {
    const auto glossary = PronunciationGlossary::fromJSON(JSONParser::parse(
        R"({"name":"  Terms  ","description":"","rules":[{"text":"kubectl","alias":"cube control"},)"
        R"({"text":"SQL","alias":"sequel","caseSensitive":false,"wordBoundaries":false}]})"));
    EXPECT_EQ(glossary.name, "  Terms  ");
    EXPECT_EQ(glossary.rules.at(0), (PronunciationRule{"kubectl", "cube control", true, true}));
    EXPECT_EQ(jsonString(glossary.addFromRulesBody()),
              R"({"name":"  Terms  ","rules":[{"type":"alias","string_to_replace":"kubectl","alias":"cube control",)"
              R"("case_sensitive":true,"word_boundaries":true},{"type":"alias","string_to_replace":"SQL","alias":"sequel",)"
              R"("case_sensitive":false,"word_boundaries":false}]})");
    const std::string rule = R"({"text":"a","alias":"b"})";
    std::string thousand = "[";
    for (int i = 0; i < 1000; ++i)
        thousand += (i ? "," : "") + rule;
    EXPECT_NO_THROW(PronunciationGlossary::fromJSON(JSONParser::parse(R"({"name":"n","rules":)" + thousand + "]}")));
    const std::vector<std::pair<std::string, std::string>> refusals = {
        {"[]", "Glossary must be a JSON object."},
        {R"({"version":1})", "Unsupported glossary field: version"},
        {R"({"name":"   ","rules":[)" + rule + "]}", "Glossary needs a name (at most 300 characters)."},
        {R"({"name":")" + std::string(301, 'n') + R"(","rules":[)" + rule + "]}", "Glossary needs a name (at most 300 characters)."},
        {R"({"name":"n","description":null,"rules":[)" + rule + "]}", "Glossary description must be text."},
        {R"({"name":"n","rules":[]})", "Glossary needs 1\u20131000 rules."},
        {R"({"name":"n","rules":)" + thousand + "," + rule + "]}", "Glossary needs 1\u20131000 rules."},
        {R"({"name":"n","rules":[5]})", "Each rule must be an object."},
        {R"({"name":"n","rules":[{"text":"a","alias":"b","casesensitive":true}]})", "Unsupported rule field: casesensitive"},
        {R"({"name":"n","rules":[{"text":"a","alias":" "}]})", "Each rule needs text and alias."},
        {R"({"name":"n","rules":[{"text":"a","alias":"b","caseSensitive":"yes"}]})", "Rule caseSensitive must be true or false."},
    };
    for (const auto& refusal : refusals) {
        const std::string& json = refusal.first;
        EXPECT_EQ(VudodUroTests::errorText([&] { PronunciationGlossary::fromJSON(JSONParser::parse(json)); }), refusal.second) << json.substr(0, 60);
    }

    const std::vector<PronunciationDictionaryLocator> three = {{"a", std::nullopt, "One"}, {"b", "1", "Two"}, {"c", std::nullopt, std::nullopt}};
    const auto replaced = PronunciationGlossary::applyLocator(three, "One", "z", "");
    EXPECT_EQ(replaced.back(), (PronunciationDictionaryLocator{"z", std::nullopt, "One"}));
    EXPECT_EQ(replaced.size(), 3u);
    EXPECT_EQ(VudodUroTests::errorText([&] { PronunciationGlossary::applyLocator(three, "Four", "z", "v"); }),
              "A tutorial can use at most three pronunciation dictionaries. Remove one from tutorial.json first.");
    EXPECT_EQ(jsonString(replaced.back().jsonValue()), R"({"id":"z","name":"One"})");
    EXPECT_EQ(PronunciationDictionaryLocator::fromJSON(JSONParser::parse(R"({"id":"","versionId":3})")),
              (PronunciationDictionaryLocator{"", std::nullopt, std::nullopt}));
}

TEST(ElevenLabsDictionaries, CreatedFromAGlossary) {
    const auto glossary = PronunciationGlossary::fromJSON(JSONParser::parse(R"({"name":"Terms","rules":[{"text":"a","alias":"b"}]})"));
    SpeechService service;
    service.answer = [](const auto&) { return makeResponse(http::status::ok, R"({"id":"dict-1","version_id":""})"); };
    auto provider = service.provider("/api");
    EXPECT_EQ(provider.createDictionary(glossary), (PronunciationDictionaryLocator{"dict-1", "", "Terms"}));
    const auto sent = service.requests().at(0);
    EXPECT_EQ(std::string(sent.target()), "/api/v1/pronunciation-dictionaries/add-from-rules");
    EXPECT_EQ(sent.body(), jsonString(glossary.addFromRulesBody()));
    service.answer = [](const auto&) { return makeResponse(http::status::ok, R"({"id":"dict-2"})"); };
    EXPECT_EQ(provider.createDictionary(glossary).versionId, std::nullopt);
    for (const char* body : {R"({"id":""})", "nope", "[1]"}) {
        service.answer = [&](const auto&) { return makeResponse(http::status::ok, body); };
        EXPECT_EQ(VudodUroTests::errorText([&] { provider.createDictionary(glossary); }),
                  "ElevenLabs did not return a dictionary id. tutorial.json was not changed.");
    }
    service.answer = [](const auto&) { return makeResponse(http::status::bad_request, std::string(secret) + std::string(2000, 'y')); };
    const std::string refused = VudodUroTests::errorText([&] { provider.createDictionary(glossary); });
    EXPECT_EQ(refused.rfind("ElevenLabs 400: [redacted key]yyy", 0), 0u) << refused.substr(0, 60);
    EXPECT_LT(refused.size(), 1100u);
}

TEST(NarrationMarks, PlainTextSpansAndRuns) {
    const auto parsed = NarrationMarkup::parse("Walk to the <voice lang='de'>Bahnhof</voice> now.");
    EXPECT_EQ(parsed.plain, "Walk to the Bahnhof now.");
    EXPECT_EQ(parsed.spans, (std::vector<NarrationMarkup::Span>{{"de", "Bahnhof", 12, 19}}));
    EXPECT_EQ(parsed.runs, (std::vector<NarrationMarkup::Run>{{"Walk to the ", std::nullopt, 0}, {"Bahnhof", "de", 12}, {" now.", std::nullopt, 19}}));
    EXPECT_EQ(NarrationMarkup::parse("<VOICE\tXML:LANG = \"Fr\" >oui</voice  >").spans.at(0).language, "Fr");
    for (const char* text : {"<voice lang=de>x", "<voice lang='es-419'>x", "<voice lang='abcdefghijklmnopq'>x", "<voice lang='de'/>x",
                             "<voice data='x' lang='de'>x", "< /voice>", "<voice\nlang='de'>x"})
        EXPECT_EQ(NarrationMarkup::plainText(text), text);
    EXPECT_EQ(NarrationMarkup::parse("<voice lang='fr'>merci").runs, (std::vector<NarrationMarkup::Run>{{"merci", "fr", 0}}));
    const auto empty = NarrationMarkup::parse("x<voice lang='fr'></voice>y");
    EXPECT_EQ(empty.plain, "xy");
    EXPECT_TRUE(empty.spans.empty());
    EXPECT_EQ(empty.runs.size(), 2u);
    EXPECT_EQ(NarrationMarkup::plainText("a <voice lang='de'>b <voice lang='fr'>c</voice> d</voice>"),
              "a b <voice lang='fr'>c d</voice>");
    EXPECT_EQ(NarrationMarkup::parse("\xF0\x9F\x98\x80<voice lang='de'>\xC3\xA9</voice>").spans.at(0).start, 2u);
    EXPECT_FALSE(NarrationMarkup::hasMarks("no marks"));
    EXPECT_TRUE(NarrationMarkup::hasMarks("<voice lang='it'>si</voice>"));
}

} // namespace
} // namespace VudodUro
