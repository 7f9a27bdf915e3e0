#include "tests/Support/LocalServer.h"

#include "VudodUro/Synthesis/ElevenLabsMusic.h"
#include "VudodUro/JSON/JSONWriter.h"
#include "VudodUro/Synthesis/ProviderRefusal.h"
#include "VudodUro/VudodUroError.h"

#include <gtest/gtest.h>

namespace VudodUro {
namespace {

using namespace WendlorinTests;

TEST(ProviderRefusal, KnownShapesAndEverythingElse) {
    const std::string arrow = " (Developers \xE2\x80\xBA API keys)";
    const std::vector<std::tuple<int, std::string, std::optional<std::string>>> cases = {
        {400, R"({"detail":{"status":"invalid_api_key"}})", std::nullopt},
        {429, R"({"error_type":"unauthenticated"})", std::nullopt},
        {401, "not json", std::nullopt},
        {401, "[1]", std::nullopt},
        {401, R"({"detail":{"status":"invalid_api_key"}})",
         "ElevenLabs does not accept this key (invalid_api_key). Check the key in the app's Settings, under Voices."},
        {401, R"({"detail":{"status":7,"code":"invalid_api_key"}})",
         "ElevenLabs does not accept this key (invalid_api_key). Check the key in the app's Settings, under Voices."},
        {401, R"({"detail":{"status":"quota"},"error_type":"unauthenticated"})", std::nullopt},
        {403, R"({"detail":{"status":"missing_permissions","message":"The API key is missing the permission text_to_speech."}})",
         "This ElevenLabs key lacks the text_to_speech permission (missing_permissions). Turn it on for the key in ElevenLabs" + arrow +
             ", or choose another voice in the app's Settings, under Voices."},
        {403, R"({"detail":{"status":"missing_permissions","message":"needs permissions: 'speech_to_text'"}})",
         "This ElevenLabs key lacks the speech_to_text permission (missing_permissions). Turn it on for the key in ElevenLabs" + arrow +
             ", or use another listening option."},
        {403, R"({"detail":{"status":"missing_permissions","message":"no permission to do this"}})",
         "This ElevenLabs key lacks a permission this request needs (missing_permissions: no permission to do this). Turn it on for the key in ElevenLabs" +
             arrow + "."},
        {401, R"({"error":{"message":"Missing scopes: api.model.audio.request. Ask","code":"x"}})",
         "This ElevenLabs key lacks the api.model.audio.request permission. Give the key that permission in ElevenLabs's API key settings, or use another key."},
        {401, R"({"error":{"message":"Missing scopes:  x","code":"invalid_api_key"}})",
         "ElevenLabs does not accept this key (invalid_api_key). Check the key in the app's Settings, under Voices."},
        {401, R"({"error":{"message":"Missing scopes:  x"},"error_type":"unauthenticated"})",
         "ElevenLabs does not accept this key (unauthenticated). Check the key in the app's Settings, under Voices."},
        {401, R"({"detail":"text","error_type":"permission_denied"})",
         "This ElevenLabs key may not do this (permission_denied). Check the key's project in the Soniox Console, or use another key."},
        {402, R"({"error_type":"project_monthly_budget_exhausted"})",
         "The ElevenLabs account cannot pay for this request (project_monthly_budget_exhausted). Add credit or raise the budget in the Soniox Console."},
        {402, R"({"error_type":"other"})", std::nullopt},
    };
    for (const auto& [status, body, expected] : cases)
        EXPECT_EQ(ProviderRefusal::explanation("ElevenLabs", status, body), expected) << status << " " << body;

    const auto bytes = ProviderHTTP::json(JSValue::object({{"b", 1}, {"a", NAN}}));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), R"({"b":1,"a":null})");
}

class ElevenLabsMusicTest : public ::testing::Test {
protected:
    ElevenLabsMusic clientFor(const std::string& baseURL) {
        auto keys = std::make_shared<InMemoryKeyStore>();
        keys->setAPIKey(*APIKey::make(key), KeyProvider::elevenLabs);
        return ElevenLabsMusic{keys, std::make_shared<CurlHTTPTransport>(), baseURL, 10};
    }
    static ElevenLabsMusic::Request request(double seconds = 12.3456) { return {"calm piano", seconds, true, std::nullopt}; }

    const std::string key = "sk_0123456789abcdefghijKLMN";
};

TEST_F(ElevenLabsMusicTest, ChecksComeBeforeSendingAndTheKeyFirst) {
    RecordingHTTPServer server([](const auto&) { return makeResponse(http::status::ok, "ID3", "audio/mpeg"); });
    ElevenLabsMusic noKey{std::make_shared<InMemoryKeyStore>(), std::make_shared<CurlHTTPTransport>(), server.url(), 10};
    try {
        noKey.compose({"   ", 1, false, std::nullopt});
        ADD_FAILURE();
    } catch (const VudodUroError& error) {
        EXPECT_EQ(error, VudodUroError::missingKey(KeyProvider::elevenLabs));
    }

    const std::vector<std::pair<ElevenLabsMusic::Request, std::string>> refused = {
        {{" \n ", 10, false, std::nullopt}, "Describe the music in prompt."},
        {{std::string(4101, 'a'), 10, false, std::nullopt}, "The music prompt is too long (at most about 4,000 characters)."},
        {{"x", 2.5, false, std::nullopt}, "ElevenLabs makes music of 3 to 600 seconds; asked for 2.5 s."},
        {{"x", 700, false, std::nullopt}, "ElevenLabs makes music of 3 to 600 seconds; asked for 700.0 s."},
        {{"x", 1e16, false, std::nullopt}, "ElevenLabs makes music of 3 to 600 seconds; asked for 1e+16 s."},
        {{"x", NAN, false, std::nullopt}, "ElevenLabs makes music of 3 to 600 seconds; asked for nan s."},
        {{"x", -INFINITY, false, std::nullopt}, "ElevenLabs makes music of 3 to 600 seconds; asked for -inf s."},
        {{"x", 10, false, "music_v3"}, "model must be music_v1, music_v2 or music_v2_5."},
    };
    const auto client = clientFor(server.url());
    for (const auto& [music, message] : refused) {
        try {
            client.compose(music);
            ADD_FAILURE() << message;
        } catch (const VudodUroError& error) {
            EXPECT_EQ(error.kind(), VudodUroError::Kind::invalidRequest);
            EXPECT_EQ(error.errorDescription(), message);
        }
    }
    EXPECT_NO_THROW((ElevenLabsMusic::Request{std::string(4100, 'a'), 3, false, "music_v2_5"}.validate()));
    EXPECT_NO_THROW((ElevenLabsMusic::Request{"x", 600, false, std::nullopt}.validate()));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ElevenLabsMusicTest, OneRequestAsTheServiceExpectsIt) {
    RecordingHTTPServer server([](const auto&) {
        auto response = makeResponse(http::status::ok, "ID3\x04rest", "audio/mpeg");
        response.set("X-Song-ID", "song-7");
        response.set("Request-Id", "req-1");
        return response;
    });
    const auto result = clientFor(server.url("/base/path?x=1")).compose(request());
    EXPECT_EQ(result.songId, "song-7");
    EXPECT_EQ(std::string(result.audio.begin(), result.audio.end()), "ID3\x04rest");
    EXPECT_EQ(result.fileExtension(), "mp3");

    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method_string(), "POST");
    EXPECT_EQ(seen[0].target(), "/v1/music?output_format=mp3_48000_192");
    EXPECT_EQ(seen[0]["xi-api-key"], key);
    EXPECT_EQ(seen[0]["Content-Type"], "application/json");
    EXPECT_EQ(seen[0]["Accept"], "audio/mpeg");
    EXPECT_EQ(seen[0].body(), R"({"prompt":"calm piano","music_length_ms":12346,"force_instrumental":true})");
    auto withModel = request(3);
    withModel.model = "music_v1";
    EXPECT_EQ(jsonString(withModel.body()), R"({"prompt":"calm piano","music_length_ms":3000,"force_instrumental":true,"model_id":"music_v1"})");
}

TEST_F(ElevenLabsMusicTest, RefusalsAndUnusableAnswers) {
    std::string mode;
    RecordingHTTPServer server([&](const auto&) {
        if (mode == "refused")
            return makeResponse(http::status::unauthorized, R"({"detail":{"status":"quota_exceeded","message":"bad key )" + key + R"("}})");
        if (mode == "explained")
            return makeResponse(http::status::unauthorized, R"({"detail":{"status":"invalid_api_key","message":"x"}})");
        if (mode == "empty")
            return makeResponse(http::status::ok, "", "audio/mpeg");
        if (mode == "json")
            return makeResponse(http::status::ok, R"({"echo":")" + key + R"("})", "Application/JSON; charset=utf-8");
        auto response = makeResponse(http::status::ok, std::string("RIFF\x10\0\0\0WAVEfmt ", 16), "");
        response.erase(http::field::content_type);
        return response;
    });
    const auto client = clientFor(server.url());
    const auto failure = [&](const std::string& which) {
        mode = which;
        try {
            client.compose(request());
        } catch (const VudodUroError& error) {
            return error;
        }
        return VudodUroError::audio("no failure");
    };
    const VudodUroError refused = failure("refused");
    EXPECT_EQ(refused.kind(), VudodUroError::Kind::provider);
    EXPECT_EQ(refused.status(), 401);
    EXPECT_TRUE(refused.isKeyRefusal());
    EXPECT_EQ(refused.providerMessage(), R"({"detail":{"status":"quota_exceeded","message":"bad key [redacted key]"}})");
    EXPECT_EQ(std::string(refused.what()).find(key), std::string::npos);
    EXPECT_EQ(failure("explained").errorDescription(),
              "ElevenLabs 401: ElevenLabs does not accept this key (invalid_api_key). Check the key in the app's Settings, under Voices. "
              "No automatic paid retry was made.");
    EXPECT_EQ(failure("empty"), VudodUroError::invalidResponse("ElevenLabs returned no music."));
    EXPECT_EQ(failure("json"), VudodUroError::invalidResponse(R"(ElevenLabs returned JSON instead of music: {"echo":"[redacted key]"})"));
    mode = "wav";
    const auto wav = client.compose(request());
    EXPECT_EQ(wav.fileExtension(), "wav");
    EXPECT_EQ(wav.songId, std::nullopt);
    EXPECT_EQ(server.requests().size(), 5u); // one request each, never a retry

    EXPECT_EQ((ElevenLabsMusic::Result{{0, 0, 0, 0, 'f', 't', 'y', 'p'}, {}}.fileExtension()), "m4a");
    EXPECT_EQ((ElevenLabsMusic::Result{{1, 2, 3, 4, 5}, {}}.fileExtension()), "mp3");
}

TEST_F(ElevenLabsMusicTest, AFailedSendIsRedacted) {
    unsigned short closedPort;
    {
        LocalServer gone([](tcp::socket&, std::stop_token) {});
        closedPort = gone.port();
    }
    try {
        clientFor("http://127.0.0.1:" + std::to_string(closedPort) + "/").compose(request());
        ADD_FAILURE();
    } catch (const VudodUroError& error) {
        EXPECT_EQ(error.kind(), VudodUroError::Kind::invalidResponse);
        EXPECT_TRUE(error.errorDescription().starts_with("The request failed: ")) << error.errorDescription();
    }
}

} // namespace
} // namespace VudodUro
