// The native dialog handoff of a browser take: its transitions, texts and JSON, how the
// dialog is filmed and where its picture lies in the take's frame, and menu ownership.
#include "Recorder/RecordingCore/NativeDialogHandoff.h"
#include "Recorder/RecordingCore/NativeMenuOwnership.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <cmath>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace RecordingCore;
using Phase = NativeDialogPhase;
using Kind = RecordingError::Kind;
using testing::StrEq;
using testing::ThrowsMessage;

constexpr const char* beginRefusal =
    "Native handoff needs CDP hybrid mode, confirm_foreground=true, an exact window, and no active/held input.";
constexpr const char* returnRefusal =
    "Return requires confirm_return=true and all native/CDP input released; resolve any held drag first.";
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// 2026-05-06T07:08:09Z in seconds since 2001.
const NativeDialogIdentity dialog{.processID = 812, .windowID = 0x3a00007, .processStart = 799744089};

NativeDialogHandoff inPhase(Phase phase) {
    NativeDialogHandoff handoff(true);
    if (phase == Phase::cdp)
        return handoff;
    handoff.begin(dialog, true, false);
    if (phase == Phase::entering)
        return handoff;
    if (phase == Phase::recoveryRequired) {
        handoff.fail("The dialog could not be raised.", std::nullopt);
        return handoff;
    }
    handoff.didEnterNative(NativeDialogCapture::dialog);
    if (phase == Phase::returning)
        handoff.beginReturn(true, false);
    return handoff;
}

TEST(NativeDialogHandoff, AcceptsOnlyTheTransitionsOfItsPhase) {
    struct Case {
        const char* name;
        std::function<NativeDialogHandoff()> start;
        std::function<void(NativeDialogHandoff&)> operation;
        std::optional<Kind> failure;
        const char* message;
        Phase phase;
        std::uint64_t epoch;
    };
    const auto begin = [](NativeDialogIdentity target, bool confirmed, bool held) {
        return [=](NativeDialogHandoff& h) { h.begin(target, confirmed, held); };
    };
    const auto at = [](Phase phase) { return [=] { return inPhase(phase); }; };
    const auto enter = [](NativeDialogHandoff& h) { h.didEnterNative(NativeDialogCapture::take); };
    const auto returning = [](bool confirmed, bool held) {
        return [=](NativeDialogHandoff& h) { h.beginReturn(confirmed, held); };
    };
    const auto returned = [](NativeDialogHandoff& h) { h.didReturnToCDP(); };
    auto noProcess = dialog;
    noProcess.processID = 0;
    auto noWindow = dialog;
    noWindow.windowID = 0;
    auto noStart = dialog;
    noStart.processStart = nan;
    const std::vector<Case> cases = {
        {"begin", at(Phase::cdp), begin(dialog, true, false), std::nullopt, "", Phase::entering, 1},
        {"begin disabled", [] { return NativeDialogHandoff(false); }, begin(dialog, true, false), Kind::invalid,
         beginRefusal, Phase::cdp, 0},
        {"begin unconfirmed", at(Phase::cdp), begin(dialog, false, false), Kind::invalid, beginRefusal, Phase::cdp, 0},
        {"begin with held input", at(Phase::cdp), begin(dialog, true, true), Kind::invalid, beginRefusal, Phase::cdp,
         0},
        {"begin for process 0", at(Phase::cdp), begin(noProcess, true, false), Kind::invalid, beginRefusal,
         Phase::cdp, 0},
        {"begin for window 0", at(Phase::cdp), begin(noWindow, true, false), Kind::invalid, beginRefusal, Phase::cdp,
         0},
        {"begin without a finite start", at(Phase::cdp), begin(noStart, true, false), Kind::invalid, beginRefusal,
         Phase::cdp, 0},
        {"begin while entering", at(Phase::entering), begin(dialog, true, false), Kind::invalid, beginRefusal,
         Phase::entering, 1},
        {"enter straight away", at(Phase::cdp), enter, Kind::staleOperation, "", Phase::cdp, 0},
        {"enter after a failure", at(Phase::recoveryRequired), enter, Kind::staleOperation, "",
         Phase::recoveryRequired, 1},
        {"enter", at(Phase::entering), enter, std::nullopt, "", Phase::native, 1},
        {"return", at(Phase::native), returning(true, false), std::nullopt, "", Phase::returning, 2},
        {"return from recovery", at(Phase::recoveryRequired), returning(true, false), std::nullopt, "",
         Phase::returning, 2},
        {"return unconfirmed", at(Phase::native), returning(false, false), Kind::invalid, returnRefusal, Phase::native,
         1},
        {"return with held input", at(Phase::native), returning(true, true), Kind::invalid, returnRefusal,
         Phase::native, 1},
        {"return while entering", at(Phase::entering), returning(true, false), Kind::invalid, returnRefusal,
         Phase::entering, 1},
        {"returned", at(Phase::returning), returned, std::nullopt, "", Phase::cdp, 2},
        {"returned without a return", at(Phase::native), returned, Kind::staleOperation, "", Phase::native, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto handoff = c.start();
        const auto before = handoff;
        try {
            c.operation(handoff);
            EXPECT_FALSE(c.failure) << "accepted";
        } catch (const RecordingError& error) {
            EXPECT_EQ(error.kind(), c.failure);
            if (error.kind() == Kind::invalid) {
                EXPECT_EQ(error.description(), c.message);
            }
            EXPECT_EQ(handoff, before) << "a refusal changes nothing";
        }
        EXPECT_EQ(handoff.phase(), c.phase);
        EXPECT_EQ(handoff.epoch(), c.epoch);
    }
}

TEST(NativeDialogHandoff, ArmsOneRouteAtATimeAndClearsTheDialogOnReturn) {
    NativeDialogHandoff handoff(true);
    EXPECT_TRUE(handoff.permitsCDP());
    EXPECT_FALSE(handoff.permitsNative());
    handoff.begin(dialog, true, false);
    EXPECT_FALSE(handoff.permitsCDP());
    EXPECT_FALSE(handoff.permitsNative());
    handoff.didEnterNative(NativeDialogCapture::dialog);
    EXPECT_TRUE(handoff.permitsNative());
    EXPECT_EQ(handoff.capture(), NativeDialogCapture::dialog);

    handoff.fail(std::string(5000, 'x'), NativeDialogRejection::make("focus_timeout", std::string(2000, 'y')));
    EXPECT_FALSE(handoff.permitsCDP());
    EXPECT_FALSE(handoff.permitsNative());
    EXPECT_EQ(handoff.failure()->size(), 4096u);
    EXPECT_EQ(handoff.rejection()->detail.size(), 1024u);
    EXPECT_EQ(handoff.target(), dialog) << "a failure keeps the target";

    handoff.beginReturn(true, false);
    EXPECT_EQ(handoff.rejection(), std::nullopt);
    EXPECT_EQ(handoff.failure(), std::nullopt);
    handoff.didReturnToCDP();
    EXPECT_EQ(handoff.target(), std::nullopt);
    EXPECT_EQ(handoff.capture(), std::nullopt);
    EXPECT_TRUE(handoff.permitsCDP());

    // Characters, not bytes: a reason of 4,100 accented letters keeps 4,096 of them whole.
    std::string accented;
    for (int i = 0; i < 4100; ++i)
        accented += "e\u0301";
    handoff.fail(accented, std::nullopt);
    EXPECT_EQ(*handoff.failure(), accented.substr(0, 4096 * 3));
    handoff.fail("", std::nullopt);
    EXPECT_EQ(handoff.failure(), "");

    const NativeDialogHandoff disabled(false);
    EXPECT_TRUE(disabled.permitsCDP());
    EXPECT_EQ(disabled.statusLabelOverride(false, false, std::nullopt), std::nullopt);
}

TEST(NativeDialogHandoff, OverridesTheStatusOnlyWhileTheDialogHasTheInput) {
    const auto native = inPhase(Phase::native);
    EXPECT_EQ(native.statusLabelOverride(false, false, std::nullopt), "Native dialog \u2014 physical cursor; CDP paused");
    EXPECT_EQ(native.statusLabelOverride(false, false, "The dialog's stream ended."),
              "Native dialog capture ended \u2014 return to CDP or stop");
    EXPECT_EQ(native.statusLabelOverride(true, false, std::nullopt), std::nullopt);
    EXPECT_EQ(native.statusLabelOverride(false, true, std::nullopt), std::nullopt);
    EXPECT_EQ(inPhase(Phase::entering).statusLabelOverride(false, false, std::nullopt), std::nullopt);
    EXPECT_EQ(inPhase(Phase::recoveryRequired).statusLabelOverride(false, false, std::nullopt), std::nullopt);
}

TEST(NativeDialogHandoff, ReadsBothDateFormsBackEqual) {
    auto handoff = inPhase(Phase::native);
    auto rejection = NativeDialogRejection::make("raise_refused", "The window manager refused to raise the dialog.");
    rejection.selectedRole = "AXWindow";
    rejection.sheetOf = 0x3a00001;
    rejection.frontmostProcessID = 77;
    rejection.focusedWindowID = 0x3a00002;
    rejection.focusedRole = "AXTextField";
    handoff.fail("Raise refused.", rejection);
    const auto manifest = handoff.json(DateForm::iso8601);
    EXPECT_EQ(manifest.description(),
              R"({"enabled":true,"phase":"recovery_required","epoch":1,"target":{"processID":812,"windowID":60817415,)"
              R"("processStart":"2026-05-06T07:08:09Z"},"failure":"Raise refused.","rejection":{"code":"raise_refused",)"
              R"("detail":"The window manager refused to raise the dialog.","selectedRole":"AXWindow","sheetOf":60817409,)"
              R"("frontmostProcessID":77,"focusedWindowID":60817410,"focusedRole":"AXTextField"},"capture":"dialog"})");
    EXPECT_EQ(NativeDialogHandoff::fromJSON(manifest, "nativeDialog", DateForm::iso8601), handoff);
    EXPECT_EQ(NativeDialogHandoff::fromJSON(handoff.json(DateForm::referenceSeconds), "dialog",
                                            DateForm::referenceSeconds),
              handoff);
    EXPECT_EQ(NativeDialogHandoff(false).json(DateForm::iso8601).description(),
              R"({"enabled":false,"phase":"cdp","epoch":0})");
    EXPECT_THAT([] {
        NativeDialogHandoff::fromJSON(DodedaZid::JSONValue::object({{"enabled", true}, {"phase", "Native"}, {"epoch", 0}}),
                                      "nativeDialog", DateForm::iso8601);
    },
                ThrowsMessage<RecordingError>(StrEq("nativeDialog.phase: \"Native\" is not one of its words.")));
}

TEST(NativeDialogCapture, FilmsASheetInsideTheTakeWithTheTakesStream) {
    const CoordinateRect area{100, 100, 800, 600};
    struct Case {
        const char* name;
        std::uint32_t window;
        std::optional<std::uint32_t> sheetOf;
        CoordinateRect frame;
        CoordinateRect area;
        NativeDialogCapture capture;
    };
    using C = NativeDialogCapture;
    const std::vector<Case> cases = {
        {"the take's own window", 7, std::nullopt, {0, 0, 0, 0}, {nan, 0, 0, 0}, C::take},
        {"no sheet", 9, std::nullopt, {200, 200, 100, 100}, area, C::dialog},
        {"sheet of another window", 9, 8, {200, 200, 100, 100}, area, C::dialog},
        {"sheet overhanging by one point", 9, 7, {99, 99, 802, 602}, area, C::take},
        {"sheet overhanging by 1.5 points", 9, 7, {98.5, 99, 802, 602}, area, C::dialog},
        {"sheet of zero width", 9, 7, {200, 200, 0, 100}, area, C::dialog},
        {"take area with NaN", 9, 7, {200, 200, 100, 100}, {nan, 100, 800, 600}, C::dialog},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chooseNativeDialogCapture(c.window, c.sheetOf, c.frame, 7, c.area), c.capture);
    }
}

TEST(NativeDialogCaptureLayout, CentresTheDialogWithoutEnlargingIt) {
    const auto layout = NativeDialogCaptureLayout::make({50, 40, 720, 450, 1440, 900}, 1920, 1080);
    EXPECT_EQ(layout.pixelScale, 1);
    EXPECT_EQ(layout.destination, (CoordinateRect{240, 90, 1440, 900}));
    // The dialog's filmed rectangle lands exactly on the destination.
    const auto& t = layout.cursorTransform;
    EXPECT_EQ(t.pixelWidth, 1920);
    EXPECT_EQ(t.pixelHeight, 1080);
    EXPECT_DOUBLE_EQ((50 - t.x) * t.pixelWidth / t.width, 240);
    EXPECT_DOUBLE_EQ((40 - t.y) * t.pixelHeight / t.height, 90);
    EXPECT_DOUBLE_EQ((770 - t.x) * t.pixelWidth / t.width, 1680);
    EXPECT_DOUBLE_EQ((490 - t.y) * t.pixelHeight / t.height, 990);

    const auto shrunk = NativeDialogCaptureLayout::make({0, 0, 1000, 500, 2000, 1000}, 1000, 1000);
    EXPECT_EQ(shrunk.pixelScale, 0.5);
    EXPECT_EQ(shrunk.destination, (CoordinateRect{0, 250, 1000, 500}));
    EXPECT_EQ(NativeDialogCaptureLayout::fromJSON(shrunk.json(), "layout"), shrunk);
    EXPECT_NO_THROW(NativeDialogCaptureLayout::make({0, 0, 100, 100, 100, 100}, 16384, 4882));
}

TEST(NativeDialogCaptureLayout, RefusesCanvasesAndSourcesWithoutAMapping) {
    struct Case {
        const char* name;
        CaptureTransform source;
        std::int64_t width, height;
        const char* message;
    };
    const CaptureTransform good{0, 0, 100, 100, 100, 100};
    const std::vector<Case> cases = {
        {"15 pixels wide", good, 15, 1080, "Invalid native-dialog output canvas."},
        {"16,385 pixels high", good, 1920, 16385, "Invalid native-dialog output canvas."},
        {"100,000,000 pixels", good, 10000, 10000, "Invalid native-dialog output canvas."},
        {"no source pixels", {0, 0, 100, 100, 0, 100}, 1920, 1080, "Invalid native-dialog output canvas."},
        {"zero points wide", {0, 0, 0, 100, 100, 100}, 1920, 1080, "Invalid dialog cursor mapping."},
        {"negative points high", {0, 0, 100, -100, 100, 100}, 1920, 1080, "Invalid dialog cursor mapping."},
        {"NaN origin", {nan, 0, 100, 100, 100, 100}, 1920, 1080, "Invalid capture geometry."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT([&] { NativeDialogCaptureLayout::make(c.source, c.width, c.height); },
                    ThrowsMessage<RecordingError>(StrEq(c.message)));
    }
}

TEST(NativeMenuOwnership, PermitsOnlyTheDialogsOwnOpenMenus) {
    EXPECT_TRUE(NativeMenuOwnership::permits(true, true, true, false, true, false, false));
    EXPECT_TRUE(NativeMenuOwnership::permits(true, true, true, false, false, false, true));
    EXPECT_FALSE(NativeMenuOwnership::permits(true, true, true, true, true, false, true)) << "under the menu bar";
    EXPECT_FALSE(NativeMenuOwnership::permits(false, true, true, false, true, false, true));
    EXPECT_FALSE(NativeMenuOwnership::permits(true, false, true, false, true, false, true));
    EXPECT_FALSE(NativeMenuOwnership::permits(true, true, false, false, true, false, true));
    EXPECT_FALSE(NativeMenuOwnership::permits(true, true, true, false, true, true, true));
    EXPECT_FALSE(NativeMenuOwnership::permits(true, true, true, false, false, false, false));
}

} // namespace
