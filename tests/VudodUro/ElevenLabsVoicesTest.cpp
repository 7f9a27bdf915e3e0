#include "tests/Support/LocalServer.h"

#include "VudodUro/JSON/JSONParser.h"
#include "VudodUro/Synthesis/ElevenLabsProvider.h"
#include "VudodUro/VudodUroError.h"

#include <gtest/gtest.h>

namespace VudodUro {
namespace {

using namespace WendlorinTests;

// The ElevenLabs voice listing: pages of voices with a token to the next one.
class VoicePages {
public:
    // Each page is the JSON body of one answer; a number instead refuses with that status.
    explicit VoicePages(std::vector<std::variant<std::string, int>> pages)
        : pages_(std::move(pages)), server_([this](const auto& request) {
              const std::size_t index = std::min(served_++, pages_.size() - 1);
              (void)request;
              if (const int* status = std::get_if<int>(&pages_[index]))
                  return makeResponse(static_cast<http::status>(*status), R"({"detail":"no"})");
              return makeResponse(http::status::ok, std::get<std::string>(pages_[index]));
          }) {}

    ElevenLabsProvider provider(const std::string& basePath = "/") {
        auto keys = std::make_shared<InMemoryKeyStore>();
        keys->setAPIKey(*APIKey::make("sk_listing_key_0123456789abcdef"), KeyProvider::elevenLabs);
        return ElevenLabsProvider{keys, std::make_shared<CurlHTTPTransport>(), server_.url(basePath), 240};
    }
    std::vector<std::string> targets() const {
        std::vector<std::string> seen;
        for (const auto& request : server_.requests())
            seen.emplace_back(request.target());
        return seen;
    }
    std::string keyHeader() const { return std::string(server_.requests().at(0)["xi-api-key"]); }

private:
    std::vector<std::variant<std::string, int>> pages_;
    std::size_t served_ = 0;
    RecordingHTTPServer server_;
};

std::string page(const std::string& voices, const std::string& more) { return R"({"voices":[)" + voices + "]" + more + "}"; }

TEST(ElevenLabsVoices, PagesUpToTheLimitWithTheTokenSecond) {
    const std::string more = R"(,"has_more":true,"next_page_token":"t/1 2")";
    VoicePages pages({page(R"({"voice_id":"a","name":"Ann"})", more), page(R"({"voice_id":"b"})", more),
                      page(R"({"voice_id":"c","name":"Cy"})", more)});
    const auto voices = pages.provider("/api").listVoices(3);
    ASSERT_EQ(voices.size(), 3u);
    EXPECT_EQ(voices[0], (ElevenLabsProvider::Voice{"a", "Ann", std::nullopt, std::nullopt}));
    EXPECT_EQ(voices[1].name, "b");
    EXPECT_EQ(pages.targets(), (std::vector<std::string>{"/api/v2/voices?page_size=100",
                                                         "/api/v2/voices?page_size=100&next_page_token=t%2f1+2",
                                                         "/api/v2/voices?page_size=100&next_page_token=t%2f1+2"}));
    EXPECT_EQ(pages.keyHeader(), "sk_listing_key_0123456789abcdef");

    for (int limit : {0, -5, 1}) {
        VoicePages single({page(R"({"voice_id":"a"})", more)});
        EXPECT_EQ(single.provider().listVoices(limit).size(), 1u);
        EXPECT_EQ(single.targets().size(), 1u);
    }
}

TEST(ElevenLabsVoices, WhereAListingEnds) {
    const std::vector<std::pair<std::string, std::size_t>> endings = {
        {R"(,"has_more":true,"next_page_token":"")", 1},
        {R"(,"has_more":true)", 1},
        {R"(,"has_more":"true","next_page_token":"t")", 1},
        {R"(,"has_more":false,"next_page_token":"t")", 1},
    };
    for (const auto& [more, requests] : endings) {
        VoicePages pages({page(R"({"voice_id":"a"})", more), page(R"({"voice_id":"b"})", "")});
        EXPECT_EQ(pages.provider().listVoices(5).size(), 1u) << more;
        EXPECT_EQ(pages.targets().size(), requests) << more;
    }
    VoicePages notJSON({std::string("<html>")});
    EXPECT_TRUE(notJSON.provider().listVoices(3).empty());
    VoicePages skipped({page(R"({"voice_id":7},"text",{"voice_id":""},{"voice_id":"x","name":" X "})", "")});
    const auto voices = skipped.provider().listVoices(1);
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_EQ(voices[0].id, "");
    EXPECT_EQ(voices[1].name, " X ");
}

TEST(ElevenLabsVoices, ARefusedPageFailsTheWholeListing) {
    VoicePages pages({page(R"({"voice_id":"a"})", R"(,"has_more":true,"next_page_token":"t")"), 401});
    try {
        pages.provider().listVoices(5);
        ADD_FAILURE();
    } catch (const VudodUroError& error) {
        EXPECT_EQ(error, VudodUroError::invalidResponse("Could not list voices (401). A voice ID can also be entered manually."));
    }
    ElevenLabsProvider noKey{std::make_shared<InMemoryKeyStore>(), std::make_shared<CurlHTTPTransport>(), "http://127.0.0.1:9/", 240};
    EXPECT_EQ([&] {
        try {
            noKey.listVoices(1);
        } catch (const VudodUroError& error) {
            return error.kind();
        }
        return VudodUroError::Kind::model;
    }(), VudodUroError::Kind::missingKey);
}

TEST(ElevenLabsVoices, DetailAndPreview) {
    const auto detail = [](const std::string& json) { return ElevenLabsProvider::detail(JSONParser::parse(json)); };
    EXPECT_EQ(detail(R"({"description":"  Warm and calm.\n"})"), "Warm and calm.");
    const std::string labels = R"("labels":{"use_case":"narrative_story","gender":"female","accent":"british","other":"x"})";
    EXPECT_EQ(detail(R"({"description":")" + std::string(81, 'd') + R"(",)" + labels + "}"), "british, female, narrative story");
    EXPECT_EQ(detail(R"({"description":"   ",)" + labels + "}"), "british, female, narrative story");
    EXPECT_EQ(detail(R"({"description":")" + std::string(80, 'd') + R"(",)" + labels + "}"), std::string(80, 'd'));
    EXPECT_EQ(detail(R"({"labels":{"accent":"","age":"old"}})"), "old");
    EXPECT_EQ(detail(R"({"labels":{"accent":""}})"), std::nullopt);
    EXPECT_EQ(detail(R"({"labels":"british"})"), std::nullopt);

    const auto preview = [](const std::string& url) {
        return ElevenLabsProvider::previewURL(JSValue::object({{"preview_url", url}}));
    };
    EXPECT_EQ(preview("https://cdn.example.com/a.mp3"), "https://cdn.example.com/a.mp3");
    EXPECT_EQ(preview("http://cdn.example.com/a.mp3"), std::nullopt);
    EXPECT_EQ(preview("HTTPS://cdn.example.com/a.mp3"), std::nullopt);
    EXPECT_EQ(preview("https:no host"), std::nullopt);
    EXPECT_EQ(preview("not an address"), std::nullopt);
    EXPECT_EQ(ElevenLabsProvider::previewURL(JSValue::object({{"preview_url", 1}})), std::nullopt);
}

} // namespace
} // namespace VudodUro
