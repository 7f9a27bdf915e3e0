#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingCore/RecordingSharpness.h"
#include "Recorder/RecordingCore/TutorialVideoSettings.h"
#include "tests/Recorder/Capture/CaptureTestSupport.h"
#include "tests/Support/TemporaryFolder.h"

#include "DodedaZid/JSON/JSONParser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace RecordingCore;
using Sharpness = RecordingSharpness;

const Sharpness::Video fullHD{1920, 1080, "settings"};

TEST(RecordingSharpness, NumberTextUsesAsFewDecimalsAsShowTheValue) {
    EXPECT_EQ(Sharpness::text(2), "2");
    EXPECT_EQ(Sharpness::text(1.5), "1.5");
    EXPECT_EQ(Sharpness::text(4.0 / 3), "1.33");
    EXPECT_EQ(Sharpness::text(0.8), "0.8");
    EXPECT_EQ(Sharpness::text(1.999), "2");
    EXPECT_EQ(Sharpness::text(2.675), "2.68") << "halves away from zero";
}

TEST(RecordingSharpness, SharpRecordingOnARetinaDisplayHasNoWarning) {
    const Sharpness sharpness(3840, 2160, 2, fullHD, true, std::nullopt, std::nullopt);
    EXPECT_EQ(sharpness.fitScale, 0.5);
    EXPECT_EQ(sharpness.shown, "shown at 0.5, sharp");
    EXPECT_EQ(sharpness.sharpZoom, 2);
    EXPECT_EQ(sharpness.textPixels, (Sharpness::TextPixels{13, 26, 20}));
    EXPECT_EQ(sharpness.warning, std::nullopt);
    EXPECT_EQ(sharpness.json().description(),
              R"({"video":{"width":1920,"height":1080,"source":"settings"},"shown":"shown at 0.5, sharp",)"
              R"("recording_width":3840,"recording_height":2160,"pixels_per_point":2,"fit_scale":0.5,"sharp_zoom":2,)"
              R"("text_pixels":{"whole_view":13,"sharpest_zoom":26,"readable":20}})");
}

TEST(RecordingSharpness, OnePointDisplayIsWarnedAboutButZoomStillReads) {
    const Sharpness sharpness(1920, 1080, 1, fullHD, true, std::nullopt, std::nullopt);
    EXPECT_EQ(sharpness.shown, "shown at 1, sharp");
    EXPECT_EQ(sharpness.textPixels, (Sharpness::TextPixels{13, 26, 20}));
    EXPECT_EQ(sharpness.warning, "The window is on a display with 1 pixel per point: text is half as sharp as on a "
                                 "Retina display. Move the window to a Retina display, or record it larger.");
}

TEST(RecordingSharpness, EnlargedRecordingWarnsAndSuggestsWhatTheDisplayHasRoomFor) {
    const Sharpness soft(1280, 720, 2, fullHD, false, std::nullopt, std::nullopt);
    EXPECT_EQ(soft.shown, "enlarged 1.5 times, slightly soft");
    EXPECT_EQ(soft.warning,
              "The take (1280 × 720 pixels) will be enlarged 1.5 times in the 1920 × 1080 video, so it is soft and no "
              "zoom into it is sharp. Record a larger picture (capture_width and capture_height, or a desktop take's "
              "sharp display_mode), or ask the person whether the tutorial can use a smaller video size.");

    // 640 × 360 on a 1-point display, zooming in, with room for more: all three warnings in
    // order, the suggestion inside the first.
    const Sharpness tiny(640, 360, 1, fullHD, true, std::nullopt, Sharpness::AvailableCapture{1000, 700});
    EXPECT_EQ(tiny.shown, "enlarged 3 times, soft");
    ASSERT_TRUE(tiny.suggestedCapture);
    EXPECT_EQ(*tiny.suggestedCapture, (Sharpness::SuggestedCapture{1000, 562, "enlarged 1.92 times, soft"}));
    EXPECT_EQ(tiny.warning,
              "The take (640 × 360 pixels) will be enlarged 3 times in the 1920 × 1080 video, so it is soft and no zoom "
              "into it is sharp. Record a larger picture (capture_width and capture_height, or a desktop take's sharp "
              "display_mode), or ask the person whether the tutorial can use a smaller video size. This display has "
              "room for 1000 × 562 points in the video's shape (enlarged 1.92 times, soft): pass capture_width 1000 "
              "and capture_height 562. The window is on a display with 1 pixel per point: text is half as sharp as "
              "on a Retina display. Move the window to a Retina display, or record it larger.");
}

TEST(RecordingSharpness, SuggestionStandsAloneWhenTheRecordingIsAlreadySharp) {
    const Sharpness sharpness(1920, 1080, 2, fullHD, true, std::nullopt, Sharpness::AvailableCapture{1600, 1000});
    EXPECT_EQ(sharpness.fitScale, 1);
    EXPECT_EQ(sharpness.warning, std::nullopt);
    EXPECT_EQ(sharpness.suggestedCapture, (Sharpness::SuggestedCapture{1200, 675, "shown at 0.8, sharp"}));

    EXPECT_EQ(Sharpness(1920, 1080, 2, fullHD, true, std::nullopt, Sharpness::AvailableCapture{15, 1000}).suggestedCapture,
              std::nullopt);
    EXPECT_EQ(Sharpness(1920, 1080, 2, fullHD, true, std::nullopt, Sharpness::AvailableCapture{1600, 15}).suggestedCapture,
              std::nullopt);
    // 1000 points at 2 pixels is 2000 pixels: not 4 % wider than the 1920 being recorded.
    EXPECT_EQ(Sharpness(1920, 1080, 2, fullHD, true, std::nullopt, Sharpness::AvailableCapture{960, 1000}).suggestedCapture,
              std::nullopt);
}

TEST(RecordingSharpness, SmallTextIsWarnedAboutInTheWordsOfAppOrPage) {
    const Sharpness app(3840, 2160, 1, Sharpness::Video{3840, 2160, "settings"}, true, std::nullopt, std::nullopt);
    EXPECT_EQ(app.textPixels, (Sharpness::TextPixels{13, 26, 40}));
    EXPECT_THAT(*app.warning, testing::EndsWith(
                                  " The app's 13-point text is about 26 pixels tall even at the closest zoom; about 40 "
                                  "reads well. Enlarge the app's text first (a web app's page zoom of 125 to 150 %, or "
                                  "the app's own zoom)."));

    const Sharpness page(3840, 2160, 1, Sharpness::Video{3840, 2160, "settings"}, true, 1.1, std::nullopt);
    EXPECT_EQ(page.pageZoom, 1.1);
    EXPECT_THAT(*page.warning, testing::EndsWith(
                                   " The page's 13-point text, at its page zoom of 110 %, is about 28.6 pixels tall even "
                                   "at the closest zoom; about 40 reads well. Zoom the page in further first (the "
                                   "browser's page zoom), then prepare again."));

    const Sharpness notZooming(3840, 2160, 1, Sharpness::Video{3840, 2160, "settings"}, false, 1.1, std::nullopt);
    EXPECT_THAT(*notZooming.warning, testing::Not(testing::HasSubstr("13-point")));

    for (const double zoom : {0.0, std::numeric_limits<double>::quiet_NaN(), -1.0}) {
        const Sharpness unusable(1920, 1080, 2, fullHD, true, zoom, std::nullopt);
        EXPECT_EQ(unusable.pageZoom, std::nullopt);
        EXPECT_THAT(unusable.json().description(), testing::Not(testing::HasSubstr("page_zoom")));
    }
}

TEST(RecordingSharpness, UnusableInputsCountAsOne) {
    const Sharpness sharpness(0, -4, std::numeric_limits<double>::quiet_NaN(), fullHD, false, std::nullopt,
                              std::nullopt);
    EXPECT_EQ(sharpness.recordingWidth, 1);
    EXPECT_EQ(sharpness.recordingHeight, 1);
    EXPECT_EQ(sharpness.pixelsPerPoint, 1);
    EXPECT_EQ(sharpness.fitScale, 1080);
}

TEST(RecordingSharpness, JSONReadsBackWhatItWrites) {
    const Sharpness sharpness(640, 360, 1.5, fullHD, true, 1.25, Sharpness::AvailableCapture{1000, 700});
    const auto text = sharpness.json().description();
    EXPECT_EQ(Sharpness::fromJSON(DodedaZid::JSONParser::parse(text), "sharpness"), sharpness);
    EXPECT_THAT(text, testing::StartsWith(R"({"video":{"width":1920,"height":1080,"source":"settings"},"shown":)"));
    EXPECT_THAT([] { Sharpness::fromJSON(DodedaZid::JSONParser::parse(R"({"video":{"width":1,"height":1,"source":"x"}})"), "sharpness"); },
                testing::ThrowsMessage<RecordingError>(testing::StrEq("sharpness.shown: is required.")));
}

TEST(TutorialVideoSettings, ParsesSizesAndRefusesTheRest) {
    using Size = TutorialVideoSettings::Size;
    const std::vector<std::pair<std::string, std::optional<Size>>> cases = {
        {"1920x1080", Size{1920, 1080}},
        {"+1920x1080", Size{1920, 1080}},
        {"1920xx1080", Size{1920, 1080}},
        {" \t1920 X 1080 ", Size{1920, 1080}},
        {"1920xabcx1080", Size{1920, 1080}},
        {"7680x4320", Size{7680, 4320}},
        {"320x320", Size{320, 320}},
        {"1921x1080", std::nullopt},
        {"1920×1080", std::nullopt},
        {"1920x1080x720", std::nullopt},
        {"8000x4000", std::nullopt},
        {"318x320", std::nullopt},
        {"+-1920x1080", std::nullopt},
        {"99999999999999999999x1080", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, size] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TutorialVideoSettings::parse(text), size);
    }
}

TEST(TutorialVideoSettings, ReadsTheApplicationsStore) {
    WendlorinTests::TemporaryFolder folder;
    CaptureTests::ScopedEnvironment config("XDG_CONFIG_HOME", folder.path().string());
    CaptureTests::ScopedEnvironment suite("WENDLORIN_SETTINGS_SUITE", std::nullopt);

    auto store = TutorialVideoSettings::appDefaults(std::nullopt);
    EXPECT_EQ(store.suite(), "com.orvistrand.wendlorin");
    EXPECT_EQ(TutorialVideoSettings::videoSize(store), (TutorialVideoSettings::Size{1920, 1080}));
    EXPECT_TRUE(TutorialVideoSettings::zoomIntoWork(store)) << "an empty store zooms in";

    store.set("videoSize", "1280X720");
    store.set("zoomIntoWork", false);
    EXPECT_EQ(TutorialVideoSettings::videoSize(store), (TutorialVideoSettings::Size{1280, 720}));
    EXPECT_FALSE(TutorialVideoSettings::zoomIntoWork(store));
    store.set("videoSize", "1921x1080");
    EXPECT_EQ(TutorialVideoSettings::videoSize(store), (TutorialVideoSettings::Size{1920, 1080}));
    store.set("zoomIntoWork", 1);
    EXPECT_TRUE(TutorialVideoSettings::zoomIntoWork(store));
    store.set("zoomIntoWork", "no");
    EXPECT_FALSE(TutorialVideoSettings::zoomIntoWork(store));

    CaptureTests::ScopedEnvironment other("WENDLORIN_SETTINGS_SUITE", "wendlorin-test-suite");
    const auto suiteStore = TutorialVideoSettings::appDefaults("com.orvistrand.wendlorin");
    EXPECT_EQ(suiteStore.suite(), "wendlorin-test-suite");
    EXPECT_TRUE(TutorialVideoSettings::zoomIntoWork(suiteStore));
}

} // namespace
