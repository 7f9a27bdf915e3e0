// The embed code of a published video: its address, when it may be offered, and the snippet.
#include "DodedaZid/Publication/PublishedEmbed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace DodedaZid;

namespace {

PublicationDocument::Online online(std::string status, std::optional<std::string> visibility) {
    PublicationDocument::Online state;
    state.publicationId = "p";
    state.linkId = "l";
    state.url = "https://example.com/p/1";
    state.status = std::move(status);
    state.visibility = std::move(visibility);
    return state;
}

Publication manifest(Publication::Kind kind, bool withVideo) {
    Publication publication(kind, "T", Publication::MadeWith("1"), {});
    if (withVideo)
        publication.video = Publication::Video{.file = "v.mp4", .width = 1920, .height = 1080, .duration = 1};
    return publication;
}

// The snippet's aspect ratio text, "<width>/<height>".
std::string aspect(std::optional<double> width, std::optional<double> height) {
    const std::string snippet = PublishedEmbed::code("https://example.com/p/1", "T", width, height);
    const std::string from = "aspect-ratio:";
    const auto start = snippet.find(from) + from.size();
    return snippet.substr(start, snippet.find(';', start) - start);
}

} // namespace

TEST(PublishedEmbed, AddressAppendsEmbed) {
    EXPECT_EQ(PublishedEmbed::url("https://example.com/p/1/"), "https://example.com/p/1/embed");
    EXPECT_EQ(PublishedEmbed::url("https://example.com/p/1"), "https://example.com/p/1/embed");
    EXPECT_EQ(PublishedEmbed::url("https://example.com/p?x=1#t"), "https://example.com/p?x=1#t/embed");
    EXPECT_EQ(PublishedEmbed::url(""), "/embed");
}

TEST(PublishedEmbed, AvailableOnlyForLiveUnrestrictedVideos) {
    const Publication video = manifest(Publication::Kind::video, true);
    const Publication videoWithoutFile = manifest(Publication::Kind::video, false);
    const Publication documentation = manifest(Publication::Kind::documentation, true);
    struct Case {
        std::string name;
        PublicationDocument::Online state;
        const Publication* publication;
        bool available;
    };
    const std::vector<Case> cases = {
        {"live, link, no manifest", online("live", "link"), nullptr, true},
        {"live, no visibility, video", online("live", std::nullopt), &video, true},
        {"live, restricted", online("live", "restricted"), nullptr, false},
        {"status in other case", online("Live", std::nullopt), nullptr, false},
        {"withdrawn", online("withdrawn", std::nullopt), &video, false},
        {"documentation manifest", online("live", std::nullopt), &documentation, false},
        {"video manifest without video", online("live", std::nullopt), &videoWithoutFile, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PublishedEmbed::available(c.state, c.publication), c.available);
    }
}

TEST(PublishedEmbed, SizesRoundOrFallBackTo1920By1080) {
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        std::string name;
        std::optional<double> width;
        std::optional<double> height;
        std::string aspect;
    };
    const std::vector<Case> cases = {
        {"whole sizes", 1280, 720, "1280/720"},
        {"half rounds away from zero", 1279.5, 720, "1280/720"},
        {"width rounding to 0", 0.4, 720, "1920/1080"},
        {"width 0.5 rounds to 1", 0.5, 1, "1/1"},
        {"absent height", 1280, std::nullopt, "1920/1080"},
        {"negative width", -3, 720, "1920/1080"},
        {"infinite width", infinity, 720, "1920/1080"},
        {"not a number", std::nan(""), 720, "1920/1080"},
        {"beyond 64-bit integers", 1e19, 720, "1920/1080"},
        {"largest double below 2^63", 9223372036854774784.0, 1, "9223372036854774784/1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(aspect(c.width, c.height), c.aspect);
    }
}

TEST(PublishedEmbed, SnippetEscapesAddressAndTitleOnce) {
    EXPECT_EQ(PublishedEmbed::code("https://example.com/p/1?a=1&b=2", R"(Tom & Jerry's "<b>" &amp;)", 1280, 720),
              R"(<iframe src="https://example.com/p/1?a=1&amp;b=2/embed" title="Tom &amp; Jerry&#39;s &quot;&lt;b&gt;&quot; &amp;amp;" )"
              R"(style="width:100%;aspect-ratio:1280/720;border:0" allow="fullscreen; picture-in-picture" allowfullscreen )"
              R"(loading="lazy"></iframe>)");
    struct Case {
        std::string title;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"   ", "Tutorial"},
        {"\t\n\u2028\u00a0\u3000", "Tutorial"},
        {" Export ", " Export "},
        {"", "Tutorial"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string snippet = PublishedEmbed::code("https://example.com/p/1/", c.title, 1280, 720);
        EXPECT_NE(snippet.find("title=\"" + c.shown + "\""), std::string::npos) << snippet;
    }
}
