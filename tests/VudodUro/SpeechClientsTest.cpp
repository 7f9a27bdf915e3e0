// The OpenAI Realtime, Soniox and Gemini clients against local servers that speak each
// service's protocol: what is sent, what is read back, and every refusal as one error
// without the key.
#include "tests/Support/LocalServer.h"
#include "tests/VudodUro/WebSocketPeer.h"

#include "VudodUro/Audio/CanonicalAudio.h"
#include "VudodUro/Cancellation.h"
#include "VudodUro/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "VudodUro/JSON/JSONWriter.h"
#include "VudodUro/Keys/KeyStore.h"
#include "VudodUro/Synthesis/GeminiProvider.h"
#include "VudodUro/Synthesis/OpenAIProvider.h"
#include "VudodUro/Synthesis/SonioxProvider.h"
#include "VudodUro/Synthesis/VoiceGenerator.h"

#include "tests/VudodUro/AudioTestSupport.h"

#include <gtest/gtest.h>

namespace VudodUro {
namespace {

using namespace WendlorinTests;
using VudodUroTests::errorText;

const std::string secret = "sk-test-0123456789abcdefghijklmnop";

std::shared_ptr<InMemoryKeyStore> keysFor(KeyProvider provider) {
    auto keys = std::make_shared<InMemoryKeyStore>();
    keys->setAPIKey(*APIKey::make(secret), provider);
    return keys;
}

std::vector<std::uint8_t> pcmBytes(std::size_t count, unsigned seed) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 31 + seed) & 0xFF);
    return bytes;
}

std::string readText(websocket::stream<tcp::socket&>& ws) {
    beast::flat_buffer buffer;
    ws.read(buffer);
    return beast::buffers_to_string(buffer.data());
}

void sendText(websocket::stream<tcp::socket&>& ws, const std::string& text) {
    ws.text(true);
    ws.write(asio::buffer(text));
}

SynthesisRequest request(std::string text, std::string voice, VoiceSettings settings, std::string language = "en-US") {
    SynthesisRequest r;
    r.text = std::move(text);
    r.voiceId = std::move(voice);
    r.settings = std::move(settings);
    r.language = std::move(language);
    return r;
}

// Answers every opening with this HTTP status instead of switching protocols.
class RefusingServer {
public:
    explicit RefusingServer(int status)
        : server_([status](tcp::socket& socket, std::stop_token) {
              beast::flat_buffer buffer;
              http::request<http::string_body> opening;
              http::read(socket, buffer, opening);
              http::response<http::string_body> answer(static_cast<http::status>(status), 11);
              answer.body() = "no";
              answer.prepare_payload();
              http::write(socket, answer);
          }) {}
    std::string url() const { return server_.url("/", "ws"); }
    int connections() const { return server_.connections(); }

private:
    LocalServer server_;
};

// ---- OpenAI Realtime

const OpenAIVoiceSettings openAISettings = OpenAIVoiceSettings::make("gpt-realtime-2.1-mini", "Calm.", std::nullopt);

OpenAIProvider openAI(const std::string& url, std::shared_ptr<const KeyStore> keys = keysFor(KeyProvider::openAI)) {
    return OpenAIProvider(std::move(keys), std::make_shared<BeastWebSocketTransport>(), 30, url);
}

TEST(OpenAIProvider, SessionThenOneResponse) {
    const auto first = pcmBytes(4800, 1), second = pcmBytes(2400, 2);
    std::vector<std::string> received;
    std::mutex lock;
    WebSocketPeer peer([&](auto& ws, std::stop_token) {
        const std::string update = readText(ws);
        sendText(ws, R"({"type":"session.created"})");
        sendText(ws, R"({"type":"session.updated"})");
        const std::string create = readText(ws);
        {
            std::lock_guard guard(lock);
            received = {update, create};
        }
        sendText(ws, R"({"type":"response.output_audio.delta","delta":")" + base64(first) + R"("})");
        sendText(ws, R"({"type":"response.output_audio.delta","delta":""})");
        ws.binary(true);
        ws.write(asio::buffer(R"({"type":"response.output_audio.delta","delta":")" + base64(second) + R"("})"));
        sendText(ws, R"({"type":"response.done","response":{"id":"resp_7","status":"complete"}})");
    });
    auto closed = peer.closeCode();
    SynthesisRequest r = request("Öffne die <voice lang='en'>Settings</voice>.", "marin", VoiceSettings{openAISettings}, "de");
    r.pronunciation.aliases = {{"Öffne", "Oeffne", true, true}};
    const auto speech = openAI(peer.url("/v1/realtime")).synthesize(r);

    std::vector<std::uint8_t> both = first;
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_EQ(speech.audio, EncodedAudio::pcm16(both, 24000, 1));
    EXPECT_EQ(speech.diagnostics.requestId, "resp_7");
    EXPECT_EQ(speech.diagnostics.characters, 19);
    EXPECT_EQ(speech.diagnostics.model, "gpt-realtime-2.1-mini");
    EXPECT_EQ(peer.header("target"), "/v1/realtime?model=gpt-realtime-2.1-mini");
    EXPECT_EQ(peer.header("Authorization"), "Bearer " + secret);
    EXPECT_EQ(closed.get(), 1000);

    const std::string direction = "Calm. The narration is in German: speak it as a native German speaker. ";
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], R"({"type":"session.update","session":{"type":"realtime","output_modalities":["audio"],)"
                           R"("audio":{"output":{"voice":"marin","format":{"type":"audio/pcm","rate":24000}}}}})");
    const JSValue create = JSONParser::parse(received[1]);
    const std::string instructions = *(*(*create["response"])["instructions"]).stringValue();
    EXPECT_TRUE(instructions.starts_with(std::string(OpenAIProvider::readingInstruction) + " " + direction)) << instructions;
    EXPECT_EQ(jsonString(*(*create["response"])["input"]),
              R"([{"type":"message","role":"user","content":[{"type":"input_text","text":"Oeffne die Settings."}]}])");
    EXPECT_EQ(*(*speech.deliverySettings["settings"])["instructions"], JSValue(instructions.substr(OpenAIProvider::readingInstruction.size() + 1)));
    EXPECT_EQ(jsonString(*speech.deliverySettings["aliases"]), R"([{"text":"Öffne","alias":"Oeffne"}])");
}

TEST(OpenAIProvider, RefusalsAreOneErrorWithoutTheKey) {
    struct Case {
        std::string answer;
        std::string message;
        std::int64_t status = 0;
    };
    const std::vector<Case> cases = {
        {R"({"type":"error","error":{"code":"insufficient_quota","message":"quota for )" + secret + R"("}})", "", 402},
        {R"({"type":"error","error":{"type":"whatever","message":"bad voice"}})", "OpenAI 400: bad voice. No automatic paid retry was made.", 400},
        {R"({"type":"error"})", "OpenAI 400: error. No automatic paid retry was made.", 400},
        {R"({"type":"response.output_audio.delta","delta":"AAEC"})"
         "\n"
         R"({"type":"response.done","response":{"status":"complete"}})",
         "OpenAI returned empty or incomplete audio."},
        {R"({"type":"response.done","response":{"status":"complete"}})", "OpenAI returned empty or incomplete audio."},
        {R"({"type":"response.done","response":{"status":"incomplete","status_details":{"reason":"max_output_tokens"}}})",
         "OpenAI stopped reading the sentence (max_output_tokens)."},
        {R"({"type":"response.done","response":{"status":"failed"}})", "OpenAI stopped reading the sentence (failed)."},
        {R"({"type":"response.done"})", "OpenAI stopped reading the sentence (unknown)."},
        {R"({"type":"response.output_audio.delta","delta":"A A="})", "OpenAI sent an unreadable audio chunk."},
        {R"([1])", "OpenAI sent an unreadable Realtime event."},
    };
    for (const auto& c : cases) {
        WebSocketPeer peer([&](auto& ws, std::stop_token) {
            readText(ws);
            sendText(ws, R"({"type":"session.updated"})");
            readText(ws);
            std::size_t start = 0;
            while (start < c.answer.size()) {
                const std::size_t end = std::min(c.answer.find('\n', start), c.answer.size());
                sendText(ws, c.answer.substr(start, end - start));
                start = end + 1;
            }
        });
        auto closed = peer.closeCode();
        try {
            openAI(peer.url("/v1/realtime")).synthesize(request("Hello.", "marin", VoiceSettings{openAISettings}));
            ADD_FAILURE() << "no error for " << c.answer;
        } catch (const VudodUroError& error) {
            if (!c.message.empty())
                EXPECT_EQ(std::string(error.what()), c.message) << c.answer;
            if (c.status != 0)
                EXPECT_EQ(error.status(), c.status) << c.answer;
            EXPECT_EQ(std::string(error.what()).find(secret), std::string::npos);
        }
        EXPECT_EQ(closed.get(), 1000) << c.answer;
        EXPECT_EQ(peer.connections(), 1);
    }

    RefusingServer refusing(401);
    try {
        openAI(refusing.url()).synthesize(request("Hello.", "marin", VoiceSettings{openAISettings}));
        ADD_FAILURE();
    } catch (const VudodUroError& error) {
        EXPECT_EQ(error.kind(), VudodUroError::Kind::provider);
        EXPECT_EQ(error.status(), 401);
        EXPECT_EQ(error.providerMessage(), "OpenAI refused the Realtime connection");
    }
}

TEST(OpenAIProvider, AudioBeyondWhatATakeMayHoldEndsTheCall) {
    WebSocketPeer peer([&](auto& ws, std::stop_token) {
        readText(ws);
        sendText(ws, R"({"type":"session.updated"})");
        readText(ws);
        const std::string delta = R"({"type":"response.output_audio.delta","delta":")" + base64(pcmBytes(10 << 20, 5)) + R"("})";
        for (int i = 0; i < 9; ++i)
            sendText(ws, delta);
    });
    EXPECT_EQ(errorText([&] { openAI(peer.url()).synthesize(request("Hello.", "marin", VoiceSettings{openAISettings})); }),
              "One voice file may be at most 80 MiB.");
}

TEST(OpenAIProvider, ChecksBeforeAnyConnection) {
    RefusingServer never(500);
    const auto provider = openAI(never.url());
    const VoiceSettings settings{openAISettings};
    EXPECT_EQ(errorText([&] { provider.synthesize(request(" <voice lang='de'> </voice> ", "marin", settings)); }),
              "Choose an included narration item with text.");
    EXPECT_EQ(errorText([&] { provider.synthesize(request(std::string(4097, 'a'), "marin", settings)); }),
              "Split OpenAI narration longer than 4096 characters into shorter parts.");
    EXPECT_EQ(errorText([&] { provider.synthesize(request("Hello", "nova", settings)); }),
              "OpenAI Realtime does not offer Nova. Choose a replacement such as Marin or Cedar for this tutorial or in "
              "Settings > Voices.");
    EXPECT_EQ(errorText([&] { provider.synthesize(request("Hello", "marin", VoiceSettings{ElevenLabsVoiceSettings{}})); }),
              "OpenAI needs OpenAI voice settings, not ElevenLabs settings.");
    EXPECT_EQ(errorText([&] {
                  provider.synthesize(request("Hello", "marin", VoiceSettings{OpenAIVoiceSettings{"m", std::nullopt, 2.0}}));
              }),
              "OpenAI speech speed must be between 0.25 and 1.5.");
    EXPECT_EQ(errorText([&] {
                  openAI(never.url(), std::make_shared<InMemoryKeyStore>()).synthesize(request("Hello", "marin", settings));
              }),
              VudodUroError::missingKey(KeyProvider::openAI).what());
    EXPECT_EQ(never.connections(), 0);
}

// ---- Soniox

SonioxProvider soniox(const std::string& url) {
    return SonioxProvider(keysFor(KeyProvider::soniox), std::make_shared<BeastWebSocketTransport>(), url, 30);
}

const VoiceSettings sonioxSettings{SonioxVoiceSettings{"tts-rt-v2", 1.1}};

std::string streamOf(const std::string& config) { return *JSONParser::parse(config)["stream_id"]->stringValue(); }

std::string timestamps(const std::vector<std::string>& characters, double from, double step) {
    std::string chars, starts, ends;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const std::string sep = i ? "," : "";
        chars += sep + DodedaZid::JSONWriter::quote(characters[i]);
        starts += sep + std::to_string(from + step * static_cast<double>(i));
        ends += sep + std::to_string(from + step * static_cast<double>(i + 1));
    }
    return R"({"characters":[)" + chars + R"(],"character_start_times_seconds":[)" + starts +
           R"(],"character_end_times_seconds":[)" + ends + "]}";
}

std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (const char c : text)
        out.push_back(std::string(1, c));
    return out;
}

TEST(SonioxProvider, StreamWithTimestampsGivesWords) {
    const auto first = pcmBytes(9600, 3), second = pcmBytes(9601, 4);
    std::vector<std::string> received;
    WebSocketPeer peer([&](auto& ws, std::stop_token) {
        const std::string config = readText(ws);
        const std::string text = readText(ws);
        received = {config, text};
        const std::string id = streamOf(config);
        sendText(ws, R"({"stream_id":"someone-else","error_type":"bad","audio":"AAAA"})");
        sendText(ws, R"({"stream_id":")" + id + R"(","audio":")" + base64(first) + R"(","timestamps":)" +
                         timestamps(characters("Hello "), 0.0, 0.01) + "}");
        // The service's clock starts again for the second chunk.
        sendText(ws, R"({"audio":")" + base64(second) + R"(","timestamps":)" + timestamps(characters("world."), 0.0, 0.01) + "}");
        sendText(ws, R"({"audio_end":true})");
        sendText(ws, R"({"terminated":true})");
    });
    auto closed = peer.closeCode();
    const auto speech = soniox(peer.url("/tts-websocket")).synthesize(request("Hello world.", "Maya", sonioxSettings, "en-GB"));

    ASSERT_EQ(received.size(), 2u);
    const std::string id = streamOf(received[0]);
    EXPECT_TRUE(id.starts_with("part-") && id.size() == 13) << id;
    EXPECT_EQ(received[0], R"({"stream_id":")" + id + R"(","model":"tts-rt-v2","language":"en","voice":"Maya",)"
                           R"("audio_format":"pcm_s16le","sample_rate":48000,"speed":1.1,"return_timestamps":true})");
    EXPECT_EQ(received[1], R"({"text":"Hello world.","text_end":true,"stream_id":")" + id + R"("})");
    EXPECT_EQ(peer.header("Authorization"), "Bearer " + secret);
    EXPECT_EQ(closed.get(), 1000);

    const auto& pcm = std::get<EncodedAudio::PCM16>(speech.audio.value);
    EXPECT_EQ(pcm.bytes.size(), 9600u + 9600u);
    EXPECT_EQ(pcm.sampleRate, 48000);
    ASSERT_TRUE(speech.words);
    ASSERT_EQ(speech.words->size(), 2u);
    EXPECT_EQ((*speech.words)[0].text, "Hello");
    EXPECT_EQ((*speech.words)[1].text, "world.");
    // 9600 bytes are 4800 samples, 0.1 s, before the second chunk.
    EXPECT_NEAR((*speech.words)[1].start, 0.1, 1e-9);
    EXPECT_EQ(jsonString(speech.deliverySettings),
              R"({"provider":"soniox","voiceId":"Maya","model":"tts-rt-v2","language":"en","settings":{"speed":1.1},"aliases":[]})");
}

TEST(SonioxProvider, AliasedWordsKeepTheirWrittenForm) {
    WebSocketPeer peer([&](auto& ws, std::stop_token) {
        readText(ws);
        readText(ws);
        std::vector<float> tone(48000, 0.3f);
        sendText(ws, R"({"audio":")" + base64(CanonicalAudio::pcm16(tone)) + R"(","timestamps":)" +
                         timestamps(characters("Open the A P I"), 0.0, 0.05) + "}");
        sendText(ws, R"({"terminated":true})");
    });
    SynthesisRequest r = request("Open the API", "Maya", sonioxSettings);
    r.pronunciation.aliases = {{"API", "A P I", true, true}};
    const auto speech = soniox(peer.url()).synthesize(r);
    ASSERT_TRUE(speech.words);
    std::vector<std::string> texts;
    for (const auto& word : *speech.words)
        texts.push_back(word.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Open", "the", "API"}));
    EXPECT_NEAR(speech.words->back().start, 0.45, 1e-9);
}

TEST(SonioxProvider, ARefusedTimestampIsAskedOnceMoreWithout) {
    std::vector<std::string> configs;
    std::mutex lock;
    WebSocketPeer peer(WebSocketPeer::CountedExchange([&](websocket::stream<tcp::socket&>& ws, int index, std::stop_token) {
        const std::string config = readText(ws);
        readText(ws);
        {
            std::lock_guard guard(lock);
            configs.push_back(config);
        }
        if (index == 0) {
            sendText(ws, R"({"error_code":400,"error_type":"invalid","error_message":"Model Does Not Support Timestamps"})");
            return;
        }
        sendText(ws, R"({"audio":"AAECAwQ="})");
        sendText(ws, R"({"terminated":true})");
    }));
    const auto speech = soniox(peer.url()).synthesize(request("Hello", "Maya", sonioxSettings));
    ASSERT_EQ(configs.size(), 2u);
    EXPECT_EQ(*JSONParser::parse(configs[1])["return_timestamps"], JSValue(false));
    EXPECT_NE(streamOf(configs[0]), streamOf(configs[1]));
    EXPECT_EQ(std::get<EncodedAudio::PCM16>(speech.audio.value).bytes, (std::vector<std::uint8_t>{0, 1, 2, 3}));
    EXPECT_FALSE(speech.words);
}

TEST(SonioxProvider, Refusals) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"error_code":429,"error_type":"rate_limit","message":"slow down )" + secret + R"("})",
         "Soniox 429: slow down [redacted key] (rate_limit). No automatic paid retry was made."},
        {R"({"error_type":null})", "Soniox 400: error. No automatic paid retry was made."},
        {R"({"error_code":400,"error_type":"invalid","error_message":"does not support timestamps"})",
         "Soniox 400: does not support timestamps (invalid). No automatic paid retry was made."},
        {R"({"terminated":true})", "Soniox ended the stream without audio."},
        {R"({"audio_end":true})"
         "\n"
         R"({"terminated":true})",
         "Soniox returned no audio."},
        {R"({"audio":"AA=="})"
         "\n"
         R"({"terminated":true})",
         "Soniox returned no audio."},
        {R"({"audio":"not base64!"})", "Soniox sent audio that is not base64."},
        {R"(nothing)", "Soniox sent a message that is not JSON."},
    };
    for (const auto& c : cases) {
        const std::string& answer = c.first;
        WebSocketPeer peer([&](auto& ws, std::stop_token) {
            readText(ws);
            readText(ws);
            std::size_t start = 0;
            while (start < answer.size()) {
                const std::size_t end = std::min(answer.find('\n', start), answer.size());
                sendText(ws, answer.substr(start, end - start));
                start = end + 1;
            }
        });
        EXPECT_EQ(errorText([&] { soniox(peer.url()).synthesize(request("Hello", "Maya", sonioxSettings)); }), c.second) << answer;
        // The timestamp refusal is asked again once; nothing else is.
        EXPECT_EQ(peer.connections(), answer.find("timestamps") != std::string::npos ? 2 : 1) << answer;
    }

    RefusingServer refusing(401);
    EXPECT_EQ(errorText([&] { soniox(refusing.url()).synthesize(request("Hello", "Maya", sonioxSettings)); }),
              "Soniox 401: Soniox does not accept this key (unauthenticated). Check the key in the app's Settings, under "
              "Voices. No automatic paid retry was made.");
    RefusingServer never(500);
    EXPECT_EQ(errorText([&] { soniox(never.url()).synthesize(request("Hello", "", sonioxSettings)); }),
              "Choose a Soniox voice (for example Adrian or Maya).");
    EXPECT_EQ(errorText([&] { soniox(never.url()).synthesize(request(std::string(5001, 'a'), "Maya", sonioxSettings)); }),
              "Soniox speech accepts at most 5000 characters per part; split this narration part.");
    EXPECT_EQ(never.connections(), 0);
    EXPECT_EQ(SonioxProvider::voices().size(), 28u);
    EXPECT_EQ(SonioxProvider::voices()[27], ListedVoice("Meera", "Meera", "Female · Indian accent · polished, steady"));
}

TEST(SonioxProvider, TimestampsBeyondAnyPartEndTheStream) {
    WebSocketPeer peer([&](auto& ws, std::stop_token) {
        readText(ws);
        readText(ws);
        std::string chars, times;
        for (int i = 0; i < 600'000; ++i) {
            chars += i ? ",\"a\"" : "\"a\"";
            times += i ? ",0" : "0";
        }
        const std::string message = R"({"timestamps":{"characters":[)" + chars + R"(],"character_start_times_seconds":[)" +
                                    times + R"(],"character_end_times_seconds":[)" + times + "]}}";
        sendText(ws, message);
        sendText(ws, message);
    });
    EXPECT_EQ(errorText([&] { soniox(peer.url()).synthesize(request("Hello", "Maya", sonioxSettings)); }),
              "Soniox sent more timestamps than one narration part can have.");
}

// ---- Gemini

TEST(GeminiProvider, OneRequestAndTheLastAudio) {
    const auto quiet = CanonicalAudio::wavBytes(std::vector<float>(2400, 0.0f), 24000);
    const auto tone = CanonicalAudio::wavBytes(VudodUroTests::sine(440, 24000, 4800), 24000);
    RecordingHTTPServer server([&](const http::request<http::string_body>&) {
        return makeResponse(http::status::ok, R"({"outputs":[{"type":"audio","data":")" + base64(quiet) +
                                                  R"("},{"type":"text","text":"x"},{"type":"audio","mime_type":"audio/wav","data":")" +
                                                  base64(tone) + R"("}]})");
    });
    const GeminiProvider provider(keysFor(KeyProvider::gemini), std::make_shared<CurlHTTPTransport>(), server.url("/api/"), 5);
    SynthesisRequest r = request("Sag <voice lang='en'>Settings</voice>.", "Kore",
                                 VoiceSettings{GeminiVoiceSettings{"gemini-3.8-flash-tts", "calm", false}}, "de");
    const auto speech = provider.synthesize(r);
    const auto& audio = std::get<EncodedAudio::Float32>(speech.audio.value);
    EXPECT_EQ(audio.samples.size(), 4800u);
    EXPECT_EQ(audio.sampleRate, 24000);
    EXPECT_EQ(speech.diagnostics.characters, 13);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target(), "/api/v1beta/interactions");
    EXPECT_EQ(requests[0]["x-goog-api-key"], secret);
    const JSValue body = JSONParser::parse(requests[0].body());
    EXPECT_EQ(body.objectValue()->keys(), (std::vector<std::string>{"model", "input", "response_format", "generation_config", "store"}));
    const auto first = [](const JSValue* list) { return &list->arrayValue()->front(); };
    const JSValue* part = first((*first(body["input"]))["content"]);
    const std::string style = *(*first((*part)["annotations"]))["style"]->stringValue();
    EXPECT_TRUE(style.starts_with("calm The narration is in German: speak it as a native German speaker. ")) << style;
    EXPECT_EQ(jsonString(*body["generation_config"]), R"({"speech_config":[{"voice":"Kore"}]})");
    EXPECT_EQ(*(*speech.deliverySettings["settings"])["style"], JSValue(style));
}

TEST(GeminiProvider, AudioFormsAndRefusals) {
    struct Case {
        std::string answer;
        std::variant<std::string, EncodedAudio> expected;
    };
    const std::vector<std::uint8_t> pcm = {1, 2, 3, 4};
    const std::vector<Case> cases = {
        {R"({"outputs":[{"type":"audio","mimeType":"audio/L16;codec=pcm;rate=16000","data":"AQIDBA=="}]})",
         EncodedAudio::pcm16(pcm, 16000, 1)},
        {R"({"steps":[{"type":"model_output","content":[{"type":"audio","mime_type":"audio/l16","data":"AQIDBA=="}]}]})",
         EncodedAudio::pcm16(pcm, 24000, 1)},
        {R"({"outputs":[{"type":"audio","mime_type":"audio/pcm; rate=abc","data":"AQIDBA=="}]})", EncodedAudio::pcm16(pcm, 24000, 1)},
        {R"({"outputs":[{"type":"audio","data":"AQIDBA=="},{"type":"audio","data":""}]})", "Gemini completed without audio."},
        {R"({"outputs":[{"type":"audio","mime_type":"audio/MPEG","data":"AQIDBA=="}]})",
         "Gemini returned audio in an unsupported format (audio/mpeg)."},
        {R"({"outputs":[{"type":"audio","data":"AQID BA=="}]})", "Gemini completed without audio."},
        {"<html>", "Gemini returned a response that is not JSON."},
    };
    for (const auto& c : cases) {
        RecordingHTTPServer server([&](const http::request<http::string_body>&) { return makeResponse(http::status::ok, c.answer); });
        const GeminiProvider provider(keysFor(KeyProvider::gemini), std::make_shared<CurlHTTPTransport>(), server.url("/"), 5);
        const auto r = request("Hello", "Kore", VoiceSettings{GeminiVoiceSettings{}});
        if (const auto* message = std::get_if<std::string>(&c.expected))
            EXPECT_EQ(errorText([&] { provider.synthesize(r); }), *message) << c.answer;
        else
            EXPECT_EQ(provider.synthesize(r).audio, std::get<EncodedAudio>(c.expected)) << c.answer;
    }

    RecordingHTTPServer refusing([&](const http::request<http::string_body>&) {
        return makeResponse(http::status::forbidden, R"({"error":{"message":"key )" + secret + R"( is blocked"}})");
    });
    const GeminiProvider provider(keysFor(KeyProvider::gemini), std::make_shared<CurlHTTPTransport>(), refusing.url("/"), 5);
    const std::string refused = errorText([&] { provider.synthesize(request("Hello", "Kore", VoiceSettings{GeminiVoiceSettings{}})); });
    EXPECT_NE(refused.find("[redacted key]"), std::string::npos) << refused;
    EXPECT_EQ(refused.find(secret), std::string::npos);
    EXPECT_TRUE(refused.starts_with("Gemini 403: ")) << refused;
    EXPECT_EQ(refusing.requests().size(), 1u);

    const auto checks = [&](SynthesisRequest r) { return errorText([&] { provider.synthesize(r); }); };
    EXPECT_EQ(checks(request("Hello", "", VoiceSettings{GeminiVoiceSettings{"", std::nullopt, false}})),
              "Choose a Gemini voice (for example Kore or Puck).");
    EXPECT_EQ(checks(request("Hello", " ", VoiceSettings{GeminiVoiceSettings{"", std::nullopt, false}})), "Choose a Gemini speech model.");
    EXPECT_EQ(checks(request("<voice lang='de'></voice>", "Kore", VoiceSettings{GeminiVoiceSettings{}})),
              "Choose an included narration item with text.");
    EXPECT_EQ(refusing.requests().size(), 1u);
}

TEST(VoiceProviders, MakeGivesEveryClient) {
    for (const auto id : offeredProviders)
        EXPECT_EQ(VoiceProviders::make(id, nullptr, nullptr)->id(), id);
    EXPECT_EQ(errorText([&] {
                  VoiceProviders::make(VoiceProviderID::soniox, nullptr, nullptr)
                      ->synthesize(request("Hello", "Maya", sonioxSettings));
              }),
              VudodUroError::missingKey(KeyProvider::soniox).what());
}

} // namespace
} // namespace VudodUro
