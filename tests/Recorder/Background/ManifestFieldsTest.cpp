// The take manifest carries the native dialog handoff, the desktop report and the
// background routing report as their own values.
#include "Recorder/RecordingCore/RecordingManifest.h"
#include "Recorder/RecordingCore/SessionStore.h"

#include <gtest/gtest.h>

namespace {

using namespace RecordingCore;

TEST(RecordingManifest, HoldsTheHandoffTheDesktopReportAndTheRoutingReport) {
    RecordingManifest manifest("take-1", JSONObject{{"x", 0}, {"y", 0}, {"width", 800}, {"height", 600},
                                                    {"pixelWidth", 1600}, {"pixelHeight", 1200}},
                               30);
    NativeDialogHandoff handoff(true);
    handoff.begin({.processID = 812, .windowID = 0x3a00007, .processStart = 799744089}, true, false);
    handoff.didEnterNative(NativeDialogCapture::take);
    manifest.nativeDialog = handoff;
    DesktopTakeReport report{.showDock = true,
                             .displayMode = DisplayModeInfo{1920, 1080, 1920, 1080, 60, 0x4a, true},
                             .changes = {"hidden apps (Mail)"},
                             .appearances = {{.application = "Mail", .processID = 200, .handling = "hidden",
                                              .startNanoseconds = 7, .endNanoseconds = 9,
                                              .videoStartNanoseconds = std::nullopt,
                                              .videoEndNanoseconds = std::nullopt}},
                             .menuBarTinted = false,
                             .restored = std::nullopt,
                             .restoreProblems = std::nullopt,
                             .kept = std::nullopt};
    manifest.desktop = report;
    manifest.backgroundRouting = BackgroundRoutingReport{.processID = 812, .bundleIdentifier = "org.chromium.Chromium",
                                                         .principalClass = std::nullopt, .appFamily = "chromium",
                                                         .selectionReason = "explicit-override",
                                                         .requestedBackend = "public", .selectedBackend = "public"};

    const std::string text = encodePretty(manifest.json());
    EXPECT_NE(text.find(R"("processStart" : "2026-05-06T07:08:09Z")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("automaticFallback" : false)"), std::string::npos);
    const auto back = RecordingManifest::fromJSON(parseRecordText(text, "manifest.json"), "manifest.json");
    EXPECT_EQ(back.nativeDialog, handoff);
    EXPECT_EQ(back.desktop, report);
    EXPECT_EQ(back.backgroundRouting, manifest.backgroundRouting);
    EXPECT_EQ(encodePretty(back.json()), text);

    RecordingManifest bare("take-2", JSONObject{}, 30);
    const auto json = bare.json();
    for (const char* key : {"nativeDialog", "desktop", "backgroundRouting"})
        EXPECT_FALSE(json.objectValue()->has(key)) << key;
}

} // namespace
