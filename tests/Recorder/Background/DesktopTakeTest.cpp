// Desktop takes: the tidy record and the report with their JSON, the sharp display modes
// and the top-edge bar's tint.
#include "DodedaZid/JSON/JSONParser.h"
#include "Recorder/RecordingCore/DesktopTakePolicy.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace RecordingCore;
using testing::ElementsAre;
using testing::StrEq;
using testing::ThrowsMessage;

DisplayModeInfo mode(std::int64_t w, std::int64_t h, double scale, double rate, std::int32_t id, bool usable = true) {
    return {w, h, static_cast<std::int64_t>(w * scale), static_cast<std::int64_t>(h * scale), rate, id, usable};
}

TEST(DesktopTidyRecord, WritesWhatItRecordedAndReadsItBack) {
    auto record = DesktopTidyRecord::make({4242, 1765000000.25}, 1);
    EXPECT_TRUE(record.changes().empty());
    EXPECT_EQ(record.json().description(),
              R"({"version":1,"owner":{"processID":4242,"started":1765000000.25},"displayID":1,"hiddenApps":[],)"
              R"("windowFrames":[]})");
    EXPECT_EQ(DesktopTidyRecord::fromJSON(record.json(), "tidy"), record);

    record.displayMode = mode(1440, 900, 2, 60, 7);
    record.windowFrames = {{100, 0, 0x400001, {10, 20, 800, 600}}, {101, 3.5, 0x400002, {0, 0, 300, 200}}};
    record.hiddenApps = {{200, 12.5, "org.gnome.Evolution", "Mail"}, {201, 0, std::nullopt, "Notes"}};
    record.wallpaper = DesktopTidyRecord::Wallpaper{.url = "file:///usr/share/backgrounds/default.png",
                                                    .options = std::map<std::string, double>{{"scaling", 3}, {"clipping", 1}},
                                                    .set = true};
    EXPECT_THAT(record.changes(), ElementsAre("display mode", "window frames", "hidden apps (Mail, Notes)",
                                              "desktop picture"));
    EXPECT_FALSE(record.json()["hiddenApps"]->arrayValue()->at(1).objectValue()->has("bundleID"));
    EXPECT_EQ(DesktopTidyRecord::fromJSON(DodedaZid::JSONParser::parse(record.json().description()), "tidy"), record);

    record.wallpaper = DesktopTidyRecord::Wallpaper{};
    EXPECT_EQ(record.json()["wallpaper"]->description(), R"({"set":false})");
    EXPECT_EQ(DesktopTidyRecord::fromJSON(record.json(), "tidy").wallpaper, DesktopTidyRecord::Wallpaper{});
    EXPECT_THAT(record.changes(), ElementsAre("display mode", "window frames", "hidden apps (Mail, Notes)"));
}

TEST(DesktopTidyRecord, RefusesAFileWithoutItsRequiredParts) {
    const auto read = [](const std::string& text) {
        return DesktopTidyRecord::fromJSON(DodedaZid::JSONParser::parse(text), "tidy");
    };
    const std::string owner = R"("owner":{"processID":1,"started":0})";
    EXPECT_EQ(read(R"({"version":2,)" + owner + R"(,"displayID":1,"hiddenApps":[],"windowFrames":[],"extra":1})").version,
              2);
    struct Case {
        std::string text;
        const char* message;
    };
    const std::vector<Case> cases = {
        {R"({"version":1,)" + owner + R"(,"displayID":1,"windowFrames":[]})", "tidy.hiddenApps: is required."},
        {R"({"version":1,)" + owner + R"(,"displayID":4294967296,"hiddenApps":[],"windowFrames":[]})",
         "tidy.displayID: must be an integer that fits 32 bits without a sign."},
        {R"({"version":1,"owner":{"processID":1},"displayID":1,"hiddenApps":[],"windowFrames":[]})",
         "tidy.owner.started: is required."},
        {R"({"version":1,)" + owner + R"(,"displayID":1,"hiddenApps":[{"processID":1,"started":0}],"windowFrames":[]})",
         "tidy.hiddenApps[0].name: is required."},
        {R"({"version":1,)" + owner +
             R"(,"displayID":1,"hiddenApps":[],"windowFrames":[],"wallpaper":{"set":true,"options":{"scaling":"fill"}}})",
         "tidy.wallpaper.options.scaling: must be a number."},
        {R"({"version":1,)" + owner +
             R"(,"displayID":1,"hiddenApps":[],"windowFrames":[{"processID":1,"started":0,"windowID":2,"frame":{"x":0,"y":0,"width":1}}]})",
         "tidy.windowFrames[0].frame.height: is required."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_THAT([&] { read(c.text); }, ThrowsMessage<RecordingError>(StrEq(c.message)));
    }
}

TEST(DesktopTakeReport, WritesOnlyWhatItHolds) {
    DesktopTakeReport report{.showDock = false, .displayMode = std::nullopt, .changes = {"desktop picture"},
                             .appearances = {}, .menuBarTinted = std::nullopt, .restored = std::nullopt,
                             .restoreProblems = std::nullopt, .kept = std::nullopt};
    EXPECT_EQ(report.json().description(), R"({"showDock":false,"changes":["desktop picture"],"appearances":[]})");
    DesktopAppearance open{.application = "Mail", .processID = 200, .handling = "hidden",
                           .startNanoseconds = 5'000'000'000, .endNanoseconds = std::nullopt,
                           .videoStartNanoseconds = 1'000'000, .videoEndNanoseconds = std::nullopt};
    EXPECT_EQ(open.json().description(),
              R"({"application":"Mail","processID":200,"handling":"hidden","startNanoseconds":5000000000,)"
              R"("videoStartNanoseconds":1000000})");
    auto closed = open;
    closed.endNanoseconds = 6'000'000'000;
    closed.videoEndNanoseconds = 2'000'000;
    report.displayMode = mode(1440, 900, 2, 120, 3);
    report.appearances = {open, closed};
    report.menuBarTinted = true;
    report.restored = std::vector<std::string>{"desktop picture"};
    report.restoreProblems = std::vector<std::string>{"Mail could not be shown again."};
    report.kept = false;
    EXPECT_EQ(DesktopTakeReport::fromJSON(DodedaZid::JSONParser::parse(report.json().description()), "desktop"),
              report);
}

TEST(SharpDisplayModes, OffersOneSharpModePerSizeLargestFirst) {
    EXPECT_TRUE(mode(1440, 900, 2, 60, 1).sharp());
    EXPECT_FALSE(mode(1440, 900, 1, 60, 1).sharp());
    EXPECT_FALSE(mode(1440, 900, 1.5, 60, 1).sharp());

    const auto at60 = mode(1440, 900, 2, 60, 1);
    const auto at120 = mode(1440, 900, 2, 120, 2);
    const auto other60 = mode(1728, 1117, 2, 60, 9);
    const auto at90 = mode(1440, 900, 2, 90, 4);
    struct Case {
        const char* name;
        std::vector<DisplayModeInfo> modes;
        std::optional<DisplayModeInfo> current;
        std::vector<std::int32_t> ids;
    };
    const std::vector<Case> cases = {
        {"higher rate without a current mode", {at60, at120}, std::nullopt, {2}},
        {"the current rate of another size", {at60, at120}, other60, {9, 1}},
        {"both off the current rate: the higher", {at60, at120}, mode(1024, 768, 1, 90, 5), {2}},
        {"both at the current rate: the first", {at60, mode(1440, 900, 2, 60, 8)}, mode(1024, 768, 1, 60, 7), {1}},
        {"off-rate candidates keep the higher", {at60, at120, at90}, mode(1024, 768, 1, 30, 6), {2}},
        {"unusable sharp current replaces its size", {at120}, mode(1440, 900, 2, 75, 11, false), {11}},
        {"unusable and soft modes pass", {mode(1440, 900, 2, 60, 1, false), mode(1920, 1080, 1, 60, 2)},
         std::nullopt, {}},
        {"by area", {mode(1512, 982, 2, 60, 1), mode(1728, 1117, 2, 60, 2), mode(1800, 1169, 2, 60, 3)},
         std::nullopt, {3, 2, 1}},
        {"equal areas: the wider first", {mode(1200, 1200, 2, 60, 1), mode(1600, 900, 2, 60, 2)}, std::nullopt,
         {2, 1}},
        {"no sharp mode: the current alone", {mode(1920, 1080, 1, 60, 1)}, mode(1920, 1080, 1, 60, 1), {1}},
        {"no sharp mode and no current", {mode(1920, 1080, 1, 60, 1)}, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::int32_t> ids;
        for (const auto& m : SharpDisplayModes::list(c.modes, c.current))
            ids.push_back(m.modeID);
        EXPECT_EQ(ids, c.ids);
    }
}

TEST(SharpDisplayModes, ChoosesAnOfferedSizeOrNamesTheOffers) {
    const std::vector<DisplayModeInfo> modes = {mode(1512, 982, 2, 60, 1), mode(1800, 1169, 2, 60, 3)};
    EXPECT_EQ(SharpDisplayModes::choose(1512, 982, modes, std::nullopt).modeID, 1);
    EXPECT_THAT([&] { SharpDisplayModes::choose(1920, 1080, modes, std::nullopt); },
                ThrowsMessage<RecordingError>(StrEq("display_mode 1920 \u00d7 1080 is not one of this display's sharp "
                                                    "modes (1800 \u00d7 1169, 1512 \u00d7 982); another mode's picture "
                                                    "would be soft.")));
    EXPECT_THAT([&] { SharpDisplayModes::choose(1920, 1080, {}, std::nullopt); },
                ThrowsMessage<RecordingError>(StrEq("display_mode 1920 \u00d7 1080 is not one of this display's sharp "
                                                    "modes (); another mode's picture would be soft.")));
    // An X screen at scale 1: no mode is sharp, and the current mode alone is offered.
    const auto screen = mode(1920, 1080, 1, 60, 0x4a);
    EXPECT_EQ(SharpDisplayModes::choose(1920, 1080, {screen, mode(1280, 720, 1, 60, 0x4b)}, screen), screen);

    const auto json = modes[0].json();
    EXPECT_EQ(json.description(),
              R"({"width":1512,"height":982,"pixelWidth":3024,"pixelHeight":1964,"refreshRate":60,"modeID":1,)"
              R"("usable":true})");
    EXPECT_EQ(DisplayModeInfo::fromJSON(json, "mode"), modes[0]);
}

TEST(MenuBarTint, CountsTheColumnsThatMatch) {
    const auto picture = [](std::int64_t width, std::int64_t height, std::uint8_t value) {
        return std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4), value);
    };
    const auto base = picture(10, 2, 100);
    auto off3 = picture(10, 2, 103);
    auto off4 = picture(10, 2, 104);
    auto alphaOnly = base;
    for (std::size_t i = 3; i < alphaOnly.size(); i += 4)
        alphaOnly[i] = 0;
    EXPECT_FALSE(MenuBarTint::isTinted(base, base, 10, 2, 3));
    EXPECT_FALSE(MenuBarTint::isTinted(base, off3, 10, 2, 3));
    EXPECT_TRUE(MenuBarTint::isTinted(base, off4, 10, 2, 3));
    EXPECT_FALSE(MenuBarTint::isTinted(base, alphaOnly, 10, 2, 0));
    EXPECT_FALSE(MenuBarTint::isTinted(base, off4, 0, 2, 3));
    EXPECT_FALSE(MenuBarTint::isTinted(base, std::span(off4).first(off4.size() - 1), 10, 2, 3));
    EXPECT_FALSE(MenuBarTint::isTinted(base, base, 1LL << 62, 1LL << 62, 3)) << "sizes no buffer can hold";

    // Width 8: columns match only where the lower row's green byte agrees.
    const auto withColumns = [&](int matching) {
        auto other = picture(8, 2, 100);
        for (int x = matching; x < 8; ++x)
            other[static_cast<std::size_t>((8 + x) * 4 + 1)] = 200;
        return other;
    };
    const auto eight = picture(8, 2, 100);
    EXPECT_FALSE(MenuBarTint::isTinted(eight, withColumns(2), 8, 2, 3)) << "2 is not less than 8 / 4";
    EXPECT_TRUE(MenuBarTint::isTinted(eight, withColumns(1), 8, 2, 3));
}

} // namespace
