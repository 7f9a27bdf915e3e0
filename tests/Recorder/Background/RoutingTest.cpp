// The Chromium runtime identity and the background routing report.
#include "DodedaZid/JSON/JSONParser.h"
#include "Recorder/RecordingCore/ChromiumRuntimeIdentity.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace RecordingCore;

TEST(ChromiumRuntimeIdentity, RecognisesNWjsByIdentityThenChromiumsApplicationClass) {
    struct Case {
        std::optional<std::string> bundle;
        std::optional<std::string> principal;
        std::optional<std::string> word;
    };
    const std::vector<Case> cases = {
        {"io.nwjs.nwjs", std::nullopt, "nwjs-bundle"},
        {"IO.NWJS.NWJS", std::nullopt, "nwjs-bundle"},
        {"io.nwjs.nwjs.helper", std::nullopt, "nwjs-bundle"},
        {"io.nwjs.nwjs", "BrowserCrApplication", "nwjs-bundle"},
        {"io.nwjs", std::nullopt, std::nullopt},
        {"io.nwjs.nwjsx", std::nullopt, std::nullopt},
        {"io.nwjs.nwjsx", "BrowserCrApplication", "chromium-principal-class"},
        {"com.example.app", "browsercrAPPLICATION", "chromium-principal-class"},
        {std::nullopt, "BrowserCrApplication", "chromium-principal-class"},
        {"com.example.app", "BrowserCrApplicationX", std::nullopt},
        {" io.nwjs.nwjs", std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
        {"", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bundle.value_or("(none)") + " / " + c.principal.value_or("(none)"));
        EXPECT_EQ(ChromiumRuntimeIdentity::match(c.bundle, c.principal), c.word);
    }
}

TEST(BackgroundRoutingReport, NeverRecordsAnAutomaticFallback) {
    const BackgroundRoutingReport bare{.processID = 4242, .bundleIdentifier = std::nullopt,
                                       .principalClass = std::nullopt, .appFamily = "chromium",
                                       .selectionReason = "upstream-app-family", .requestedBackend = "auto",
                                       .selectedBackend = "public"};
    EXPECT_FALSE(bare.automaticFallback());
    EXPECT_EQ(bare.json().description(),
              R"({"processID":4242,"appFamily":"chromium","selectionReason":"upstream-app-family",)"
              R"("requestedBackend":"auto","selectedBackend":"public","automaticFallback":false})");
    EXPECT_EQ(BackgroundRoutingReport::fromJSON(bare.json(), "backgroundRouting"), bare);

    const auto read = [](const std::string& text) {
        return BackgroundRoutingReport::fromJSON(DodedaZid::JSONParser::parse(text), "backgroundRouting");
    };
    const auto full = read(R"({"processID":7,"bundleIdentifier":"io.nwjs.nwjs","appFamily":"nwjs",)"
                           R"("selectionReason":"nwjs-bundle","requestedBackend":"skylight",)"
                           R"("selectedBackend":"skylight","automaticFallback":true})");
    EXPECT_EQ(full.bundleIdentifier, "io.nwjs.nwjs");
    EXPECT_EQ(full.principalClass, std::nullopt);
    EXPECT_FALSE(full.automaticFallback());
    EXPECT_EQ(full.json()["automaticFallback"]->boolValue(), false);
    EXPECT_THAT([&] {
        read(R"({"processID":7,"appFamily":"nwjs","selectionReason":"nwjs-bundle","requestedBackend":"auto"})");
    },
                testing::ThrowsMessage<RecordingError>(testing::StrEq("backgroundRouting.selectedBackend: is required.")));
}

} // namespace
