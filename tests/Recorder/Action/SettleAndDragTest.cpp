#include "Recorder/RecordingCore/DragLease.h"
#include "Recorder/RecordingCore/KeyEffect.h"
#include "Recorder/RecordingCore/PairedInputLedger.h"
#include "Recorder/RecordingCore/PhysicalInputApproval.h"
#include "Recorder/RecordingCore/TutorialSnapshotFreshness.h"
#include "Recorder/RecordingCore/VisualSettle.h"

#include "tests/Recorder/Action/ActionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace RecordingCore;
using namespace ActionTests;

namespace {
constexpr std::int64_t ms = 1'000'000;
const double inf = std::numeric_limits<double>::infinity();
const double notANumber = std::nan("");

VisualSettleResult settled(const VisualSettlePolicy::Decision& decision) {
    const auto* result = std::get_if<VisualSettleResult>(&decision);
    if (!result)
        throw std::logic_error("the policy waits");
    return *result;
}

// BGRA samples of one colour; blue lowest.
std::uint32_t pixel(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    return std::uint32_t(b) | std::uint32_t(g) << 8 | std::uint32_t(r) << 16 | std::uint32_t(a) << 24;
}
} // namespace

TEST(VisualSettlePolicy, DecidesQuietBeforeCap) {
    const std::string message = "Settle quiet/cap must be 0–10000 ms.";
    EXPECT_EQ(failureOf([] { VisualSettlePolicy(0, 0, 0, 0); }), "no error");
    EXPECT_EQ(failureOf([] { VisualSettlePolicy(0, 0, 10000, 10000); }), "no error");
    EXPECT_EQ(failureOf([] { VisualSettlePolicy(0, 0, 10001, 0); }), message);
    EXPECT_EQ(failureOf([] { VisualSettlePolicy(0, 0, 0, -1); }), message);

    const std::int64_t t = 1'000'000'000;
    const VisualSettlePolicy policy(t, t, 250, 5000);
    EXPECT_TRUE(std::holds_alternative<VisualSettlePolicy::Wait>(policy.decide(t + 349 * ms, t + 100 * ms)));
    EXPECT_EQ(settled(policy.decide(t + 350 * ms, t + 100 * ms)), (VisualSettleResult{t + 100 * ms, false, 350, 250, 5000}));
    EXPECT_EQ(settled(policy.decide(t + 250 * ms, t - 900 * ms)).settledAt, t); // a change before since counts at since
    EXPECT_EQ(settled(policy.decide(t + 5000 * ms, t + 4990 * ms)), (VisualSettleResult{t + 5000 * ms, true, 5000, 250, 5000}));
    EXPECT_FALSE(settled(VisualSettlePolicy(t, t, 0, 0).decide(t, t)).timedOut);
    EXPECT_TRUE(settled(VisualSettlePolicy(t, t, 250, 0).decide(t, t)).timedOut);
    EXPECT_EQ(settled(VisualSettlePolicy(t, t + 10 * ms, 250, 0).decide(t + 5 * ms, t)).waitedMilliseconds, 0);

    EXPECT_EQ(policy.pollDelay(t + 9000 * ms, t), 1 * ms);
    EXPECT_EQ(policy.pollDelay(t + 100 * ms, t + 90 * ms), 25 * ms);
    EXPECT_EQ(policy.pollDelay(t + 100 * ms, t), 25 * ms);
    EXPECT_EQ(policy.pollDelay(t + 240 * ms, t), 10 * ms);

    EXPECT_EQ(VisualSettleResult({1, true, 5000, 250, 5000}).journalDetails(), R"({"timedOut":true,"waitedMs":5000})");
    const VisualSettleResult result{7, false, 12, 250, 5000};
    EXPECT_EQ(VisualSettleResult::fromJSON(result.json(), "r"), result);
    EXPECT_EQ(result.json().objectValue()->keys(),
              (std::vector<std::string>{"settledAt", "timedOut", "waitedMilliseconds", "quietMilliseconds", "capMilliseconds"}));
}

TEST(VisualSettlePolicy, ChangeTestsIgnoreCaretBlinks) {
    // A grid of 4 columns and 20 rows at 6 pixels spacing, 2 pixels per point.
    const auto frame = [](const std::vector<std::pair<int, int>>& changed, int delta = 40, bool alphaOnly = false) {
        std::vector<std::uint32_t> samples(80, pixel(100, 100, 100));
        for (auto [column, row] : changed)
            samples[static_cast<std::size_t>(row * 4 + column)] =
                alphaOnly ? pixel(100, 100, 100, 0) : pixel(100, static_cast<std::uint8_t>(100 + delta), 100);
        return samples;
    };
    const auto before = frame({});
    const auto changes = [&](const std::vector<std::uint32_t>& after, double perPoint = 2) {
        return VisualSettlePolicy::sampledPixelsIndicateChange(before, after, 4, 6, perPoint, 12);
    };
    std::vector<std::pair<int, int>> sixteen, seventeen;
    for (int row = 0; row < 16; ++row)
        sixteen.emplace_back(1, row);
    seventeen = sixteen;
    seventeen.emplace_back(1, 16);
    EXPECT_FALSE(changes(before));
    EXPECT_FALSE(changes(frame(sixteen)));
    EXPECT_TRUE(changes(frame(seventeen)));
    EXPECT_TRUE(changes(frame({{1, 0}, {2, 0}})));
    EXPECT_FALSE(changes(frame({{1, 0}, {2, 0}}, 12)));
    EXPECT_TRUE(changes(frame({{1, 0}, {2, 0}}, 13)));
    EXPECT_FALSE(changes(frame({{1, 0}, {2, 0}}, 0, true)));
    for (double odd : {0.0, -2.0, notANumber})
        EXPECT_TRUE(changes(frame(sixteen), odd)) << odd; // 96 points at one pixel per point
    EXPECT_TRUE(VisualSettlePolicy::sampledPixelsIndicateChange(before, {}, 4, 6, 2, 12));
    EXPECT_TRUE(VisualSettlePolicy::sampledPixelsIndicateChange(before, frame({}), 0, 6, 2, 12));
    EXPECT_TRUE(VisualSettlePolicy::sampledPixelsIndicateChange(std::vector<std::uint32_t>(3), frame({}), 4, 6, 2, 12));

    const auto dirty = [](std::vector<CoordinateRect> rects) { return VisualSettlePolicy::dirtyRectsIndicateChange(rects, 2); };
    EXPECT_EQ(VisualSettlePolicy::dirtyRectsIndicateChange(std::nullopt, 2), std::nullopt);
    EXPECT_EQ(dirty({}), false);
    EXPECT_EQ(dirty({{0, 0, 4, 100}}), false);
    EXPECT_EQ(dirty({{0, 0, 5, 100}}), true);
    EXPECT_EQ(dirty({{0, 0, 50, 0}}), false);
    EXPECT_EQ(dirty({{0, 0, inf, 10}}), false);
    EXPECT_EQ(VisualSettlePolicy::dirtyRectsIndicateChange(std::vector<CoordinateRect>{{0, 0, 3, 10}}, notANumber), true);
}

TEST(DragLease, GrabMoveInspectDrop) {
    const std::string invalid = "Invalid or already-owned drag lease.";
    const std::vector<std::tuple<std::string, CursorPoint, std::int64_t, std::int64_t, std::int64_t>> refused = {
        {"d", {1, 1}, 0, 0, 999}, {"d", {1, 1}, 0, 0, 300001}, {"d", {1, 1}, 3, 0, 5000},
        {"d", {1, 1}, -1, 0, 5000}, {"", {1, 1}, 0, 0, 5000},   {"d", {inf, 1}, 0, 0, 5000},
        {"d", {1, 1}, 0, -1, 5000}, {"d", {1, 1}, 0, std::numeric_limits<std::int64_t>::max() - 10, 5000}};
    for (const auto& [id, at, button, now, timeout] : refused) {
        DragLease lease;
        EXPECT_EQ(failureOf([&] { lease.grab(id, at, button, now, timeout); }), invalid);
        EXPECT_EQ(lease, DragLease());
    }
    for (std::int64_t timeout : {1000, 300000}) {
        DragLease lease;
        EXPECT_EQ(failureOf([&] { lease.grab("d", {1, 1}, 2, 0, timeout); }), "no error");
    }

    DragLease lease;
    lease.grab("drag-1", {10, 10}, 0, 1000, 1000);
    EXPECT_TRUE(lease.isHeld());
    EXPECT_EQ(lease.deadlineNanoseconds, 1000 + 1000 * ms);
    EXPECT_EQ(failureOf([&] { lease.grab("again", {1, 1}, 0, 0, 5000); }), invalid);
    EXPECT_EQ(failureOf([&] { lease.moved({20, 20}, 1000 + 1000 * ms); }), "Drag is not active or its lease expired.");
    EXPECT_TRUE(lease.expired(1000 + 1000 * ms));
    lease.moved({20, 20}, 1000 + 1000 * ms - 1);
    EXPECT_EQ(lease.revision, 1u);

    const std::string inspectFirst = "Drop requires the latest screenshot reference for this held drag; inspect first.";
    EXPECT_EQ(failureOf([&] { lease.requireDropInspection("shot-1", 2000); }), inspectFirst);
    lease.observe("shot-1", {1, 2, 3}, 2000);
    EXPECT_TRUE(lease.mayDrop("shot-1", {9}, 2000));
    EXPECT_EQ(failureOf([&] { lease.requireDropInspection("shot-2", 2000); }), inspectFirst);
    lease.moved({30, 30}, 3000);
    EXPECT_EQ(lease.observedRevision, 1u);
    EXPECT_EQ(failureOf([&] { lease.requireDropInspection("shot-1", 3000); }), inspectFirst);
    EXPECT_EQ(failureOf([&] { lease.observe("", {1}, 3000); }), "Cannot bind an empty or expired drag observation.");
    EXPECT_EQ(failureOf([&] { lease.observe("shot-2", {}, 3000); }), "Cannot bind an empty or expired drag observation.");
    lease.observe("shot-2", {4}, 3000);
    EXPECT_EQ(failureOf([&] { lease.requireDropInspection("shot-2", 3000); }), "no error");
    EXPECT_EQ(failureOf([&] { lease.observe("shot-3", {4}, 1000 + 1000 * ms); }), "Cannot bind an empty or expired drag observation.");
    lease.didDrop();
    EXPECT_EQ(lease, DragLease());
    EXPECT_EQ(failureOf([&] { lease.didDrop(); }), "No held drag to drop.");
    EXPECT_EQ(inOrder(lease.json()),
              R"({"phase":"idle","position":{"x":0,"y":0},"button":0,"revision":0,"deadlineNanoseconds":0})");
}

TEST(DragLease, CancellationAndToolGate) {
    DragLease idle;
    idle.cancelRequested("why");
    EXPECT_EQ(idle, DragLease());
    EXPECT_TRUE(idle.admits("anything"));

    DragLease lease;
    lease.grab("drag-1", {10, 10}, 1, 0, 1000);
    EXPECT_TRUE(lease.admits("drop"));
    EXPECT_TRUE(lease.admits("drag_to"));
    EXPECT_TRUE(lease.admits("recording_stop"));
    EXPECT_FALSE(lease.admits("click"));
    EXPECT_FALSE(lease.admits("Drop"));
    lease.observe("shot-1", {1}, 10);
    lease.cancelRequested(std::string(5000, 'r'));
    EXPECT_EQ(lease.phase, DragLeasePhase::cancelPending);
    EXPECT_EQ(lease.cancellationReason->size(), 4096u);
    EXPECT_FALSE(lease.hasCancellationReference("shot-1"));
    EXPECT_FALSE(lease.admits("drop"));
    EXPECT_TRUE(lease.admits("recording_stop"));
    EXPECT_TRUE(lease.admits("cancel_drag"));
    EXPECT_EQ(failureOf([&] { lease.didDrop(); }), "No held drag to drop.");
    EXPECT_EQ(failureOf([&] { lease.requireDropInspection("shot-1", 10); }),
              "Drop requires the latest screenshot reference for this held drag; inspect first.");

    // Past the deadline a pending cancellation can still be inspected and confirmed.
    lease.observe("shot-2", {2}, 5000 * ms);
    EXPECT_TRUE(lease.hasCancellationReference("shot-2"));
    const std::string unverified = "Cancellation is not verified. No mouse-up was sent at the insertion target.";
    EXPECT_EQ(failureOf([&] { lease.confirmCancellation(false); }), unverified);
    EXPECT_EQ(lease.phase, DragLeasePhase::cancelPending);

    const auto back = DragLease::fromJSON(lease.json(), "drag");
    EXPECT_EQ(back, lease);
    EXPECT_EQ(lease.json().objectValue()->keys(),
              (std::vector<std::string>{"phase", "id", "position", "button", "revision", "deadlineNanoseconds",
                                        "cancellationReason", "referenceID", "fingerprint", "observedRevision"}));
    lease.confirmCancellation(true);
    EXPECT_EQ(lease, DragLease());
    EXPECT_EQ(failureOf([&] { lease.confirmCancellation(true); }), unverified);

    for (const char* bad : {R"({"phase":"dragging","position":{"x":0,"y":0},"button":0,"revision":0,"deadlineNanoseconds":0})",
                            R"({"phase":"idle","position":{"x":0,"y":0},"button":0,"revision":-1,"deadlineNanoseconds":0})",
                            R"({"phase":"idle","position":{"x":0,"y":0},"button":0,"revision":0,"deadlineNanoseconds":0,"fingerprint":[256]})",
                            R"({"phase":"idle","position":{"x":0,"y":0},"button":0,"deadlineNanoseconds":0})"})
        EXPECT_THROW(read<DragLease>(bad), RecordingError) << bad;
}

TEST(KeyEffect, ComparesReadingsAndWarns) {
    const FocusedTextState reading{7, "hello", std::vector<std::int64_t>{5, 0}};
    auto moved = reading;
    moved.selection = std::vector<std::int64_t>{4, 0};
    auto other = reading;
    other.element = 8;
    auto empty = reading;
    empty.value = "";
    auto none = reading;
    none.value.reset();
    EXPECT_EQ(KeyEffects::compare(std::nullopt, std::nullopt), KeyEffect::unknown);
    EXPECT_EQ(KeyEffects::compare(reading, std::nullopt), KeyEffect::changed);
    EXPECT_EQ(KeyEffects::compare(std::nullopt, reading), KeyEffect::changed);
    EXPECT_EQ(KeyEffects::compare(reading, reading), KeyEffect::unchanged);
    EXPECT_EQ(KeyEffects::compare(reading, moved), KeyEffect::changed);
    EXPECT_EQ(KeyEffects::compare(reading, other), KeyEffect::changed);
    EXPECT_EQ(KeyEffects::compare(none, empty), KeyEffect::changed);
    EXPECT_EQ(KeyEffects::note(KeyEffect::unchanged, true),
              "The focused field did not change: the text did not arrive. Look at the window before the next step.");
    EXPECT_EQ(KeyEffects::note(KeyEffect::unchanged, false),
              "Nothing in the focused element changed (its text, selection and focus are as before). A shortcut may act "
              "elsewhere; look at the window before the next step.");
    EXPECT_EQ(KeyEffects::note(KeyEffect::unknown, true), std::nullopt);
    EXPECT_EQ(KeyEffects::note(KeyEffect::changed, false), std::nullopt);
    EXPECT_EQ(toString(KeyEffect::unchanged), "unchanged");
}

TEST(PairedInputLedger, ReleasesNewestFirstAndKeepsFailures) {
    PairedInputLedger ledger;
    ledger.pressed(PairedInput::key(56));
    ledger.pressed(PairedInput::key(56));
    ledger.released(PairedInput::key(56));
    EXPECT_TRUE(ledger.isEmpty());

    ledger.pressed(PairedInput::key(56));
    ledger.pressed(PairedInput::key(0));
    ledger.pressed(PairedInput::button(0));
    std::vector<PairedInput> posted;
    EXPECT_TRUE(ledger.releaseAll({}, [&](const PairedInput& input) { posted.push_back(input); }).empty());
    EXPECT_EQ(posted, (std::vector<PairedInput>{PairedInput::button(0), PairedInput::key(0), PairedInput::key(56)}));
    EXPECT_TRUE(ledger.isEmpty());

    for (auto input : {PairedInput::key(56), PairedInput::key(0), PairedInput::button(0)})
        ledger.pressed(input);
    EXPECT_TRUE(ledger.releaseAll({PairedInput::key(56)}, [](const PairedInput&) {}).empty());
    EXPECT_EQ(ledger.order(), (std::vector<PairedInput>{PairedInput::key(56)}));

    ledger.pressed(PairedInput::button(1));
    const auto failures = ledger.releaseAll({}, [](const PairedInput& input) {
        if (input == PairedInput::button(1))
            throw RecordingError::io("The button release could not be posted.");
    });
    EXPECT_EQ(failures, (std::vector<std::string>{"The button release could not be posted."}));
    EXPECT_EQ(ledger.order(), (std::vector<PairedInput>{PairedInput::button(1)}));
    EXPECT_FALSE(ledger.isEmpty());
    ledger.discardForExitedReceiver();
    EXPECT_TRUE(ledger.isEmpty());
    EXPECT_NE(PairedInput::key(0), PairedInput::button(0));
}

TEST(PhysicalInputApproval, AsksOnceAndKeepsThePendingPlacement) {
    PhysicalInputApproval approval(CursorPoint{5, 5}, CursorShape::arrow);
    EXPECT_TRUE(approval.needed(true, false, false));
    EXPECT_FALSE(approval.needed(false, false, false));
    EXPECT_FALSE(approval.needed(true, true, false));
    EXPECT_FALSE(approval.needed(true, false, true));
    approval.grant();
    EXPECT_FALSE(approval.needed(true, false, false));
    approval.revoke(CursorPoint{9, 9}, CursorShape::ibeam);
    EXPECT_FALSE(approval.granted);
    EXPECT_EQ(approval.placement, (CursorPoint{5, 5}));
    EXPECT_EQ(approval.placementShape, CursorShape::arrow);
    approval.placed();
    approval.revoke(CursorPoint{9, 9}, CursorShape::ibeam);
    EXPECT_EQ(approval.placement, (CursorPoint{9, 9}));
    EXPECT_EQ(approval.placementShape, CursorShape::ibeam);
    approval.placed();
    approval.revoke(std::nullopt, CursorShape::pointer);
    EXPECT_EQ(approval.placement, std::nullopt);
    EXPECT_EQ(approval.placementShape, CursorShape::ibeam);
}

TEST(TutorialSnapshotFreshness, PicturesAfterTheLastInput) {
    EXPECT_TRUE(TutorialSnapshotFreshness::accepts(10, std::nullopt));
    EXPECT_FALSE(TutorialSnapshotFreshness::accepts(9.999, 10));
    EXPECT_TRUE(TutorialSnapshotFreshness::accepts(10, 10));
    EXPECT_FALSE(TutorialSnapshotFreshness::accepts(inf, 10));
    EXPECT_FALSE(TutorialSnapshotFreshness::accepts(notANumber, std::nullopt));
    EXPECT_FALSE(TutorialSnapshotFreshness::accepts(10, notANumber));
    EXPECT_FALSE(TutorialSnapshotFreshness::accepts(10, -inf));
}
