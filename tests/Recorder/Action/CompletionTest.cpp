#include "Recorder/RecordingCore/CancellationEvidenceGate.h"
#include "Recorder/RecordingCore/CompletionEvidence.h"
#include "Recorder/RecordingCore/CompletionLatch.h"
#include "Recorder/RecordingCore/DeliveryAcceptance.h"

#include "tests/Recorder/Action/ActionTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cmath>
#include <limits>
#include <thread>

using namespace RecordingCore;
using namespace ActionTests;
using Kind = CompletionPredicate::Kind;
using E = CompletionEvidence;

namespace {

const std::string limits = "Completion waits need 1–8 predicates, 100–30000 ms (up to 300000 ms when every predicate is "
                           "app_event) and 1–10 stable samples.";
const std::string selectors = "Completion conditions need bounded exact selectors.";
const std::string appEventOnly = "app_event needs only event: an exact type matching ^[a-z][a-z0-9._-]{0,63}$.";
const std::string needsExpected = "This condition requires expected: true/false.";
const std::string valueOnly = "element_value requires expected_value only.";

CompletionPredicate exists(std::optional<std::string> label = "Save") {
    CompletionPredicate p;
    p.kind = Kind::elementExists;
    p.label = std::move(label);
    p.expected = true;
    return p;
}

CompletionPredicate appEvent(std::string type) {
    CompletionPredicate p;
    p.kind = Kind::appEvent;
    p.event = std::move(type);
    return p;
}

std::string requestFailure(std::vector<CompletionPredicate> predicates, std::int64_t timeout = 1000, std::int64_t samples = 2) {
    return failureOf([&] { CompletionRequest(std::move(predicates), timeout, samples); });
}

} // namespace

TEST(CompletionPredicate, ValidationMessagesInOrder) {
    const std::string long512(512, 'x');
    const auto with = [](CompletionPredicate p, auto change) {
        change(p);
        return p;
    };
    struct Case {
        std::string name;
        CompletionPredicate predicate;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"app event", appEvent("form.saved_2"), "no error"},
        {"app event with a label", with(appEvent("saved"), [](auto& p) { p.label = "x"; }), appEventOnly},
        {"app event starting upper-case", appEvent("Saved"), appEventOnly},
        {"app event starting with a digit", appEvent("1saved"), appEventOnly},
        {"app event of 64", appEvent("a" + std::string(63, 'b')), "no error"},
        {"app event of 65", appEvent("a" + std::string(64, 'b')), appEventOnly},
        {"app event without event", with(appEvent("x"), [](auto& p) { p.event.reset(); }), appEventOnly},
        {"event on another kind", with(exists(), [](auto& p) { p.event = "saved"; }), "event applies only to app_event completion predicates."},
        {"no selector", exists(std::nullopt), selectors},
        {"blank role only", with(exists(std::nullopt), [](auto& p) { p.role = "   "; }), selectors},
        {"blank role beside a label", with(exists(), [](auto& p) { p.role = "   "; }), "no error"},
        {"empty identifier beside a label", with(exists(), [](auto& p) { p.identifier = ""; }), selectors},
        {"selector of 512", exists(long512), "no error"},
        {"selector of 513", exists(long512 + "y"), selectors},
        {"expected value of 4096",
         with(exists(), [](auto& p) { p.kind = Kind::elementValue; p.expected.reset(); p.expectedValue = std::string(4096, 'v'); }),
         "no error"},
        {"expected value of 4097",
         with(exists(), [](auto& p) { p.kind = Kind::elementValue; p.expected.reset(); p.expectedValue = std::string(4097, 'v'); }),
         selectors},
        {"element value with expected", with(exists(), [](auto& p) { p.kind = Kind::elementValue; p.expectedValue = "Bob"; }), valueOnly},
        {"element value without value", with(exists(), [](auto& p) { p.kind = Kind::elementValue; p.expected.reset(); }), valueOnly},
        {"enabled with a value", with(exists(), [](auto& p) { p.kind = Kind::elementEnabled; p.expectedValue = "x"; }), needsExpected},
        {"exists without expected", with(exists(), [](auto& p) { p.expected.reset(); }), needsExpected},
        {"window without label",
         with(exists(std::nullopt), [](auto& p) { p.kind = Kind::windowExists; p.identifier = "main"; }),
         "window_exists needs an exact window title in label."},
        {"window with label", with(exists("Preferences"), [](auto& p) { p.kind = Kind::windowExists; }), "no error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf([&] { c.predicate.validate(); }), c.message);
    }
}

TEST(CompletionRequest, LimitsComeFirst) {
    EXPECT_EQ(requestFailure({}), limits);
    EXPECT_EQ(requestFailure(std::vector<CompletionPredicate>(9, exists())), limits);
    EXPECT_EQ(requestFailure({exists()}, 99), limits);
    EXPECT_EQ(requestFailure({exists()}, 30001), limits);
    EXPECT_EQ(requestFailure({exists()}, 100), "no error");
    EXPECT_EQ(requestFailure({exists()}, 30000), "no error");
    EXPECT_EQ(requestFailure({appEvent("a"), exists()}, 300000), limits);
    EXPECT_EQ(requestFailure({appEvent("a"), appEvent("b")}, 300000), "no error");
    EXPECT_EQ(requestFailure({appEvent("a")}, 300001), limits);
    EXPECT_EQ(requestFailure({exists()}, 1000, 0), limits);
    EXPECT_EQ(requestFailure({exists()}, 1000, 11), limits);
    EXPECT_EQ(requestFailure({exists()}, 1000, 1), "no error");
    EXPECT_EQ(requestFailure({exists()}, 1000, 10), "no error");
    EXPECT_EQ(requestFailure({exists(std::nullopt)}, 1000, 0), limits);
    EXPECT_EQ(requestFailure({exists(), appEvent("Bad"), exists(std::nullopt)}), appEventOnly);

    const CompletionRequest mixed({appEvent("a"), exists()}, 1000, 2);
    EXPECT_FALSE(mixed.onlyAppEvents());
    EXPECT_TRUE(mixed.hasVerifiablePredicates());
    EXPECT_TRUE(CompletionRequest({appEvent("a")}, 1000, 2).onlyAppEvents());
    EXPECT_FALSE(CompletionRequest({appEvent("a")}, 1000, 2).hasVerifiablePredicates());
}

TEST(CompletionRequest, JSONFormAndSummaries) {
    const auto request = read<CompletionRequest>(R"({"predicates":[{"kind":"element_value","label":"Name","expected_value":"Bob"}]})");
    EXPECT_EQ(request.timeoutMilliseconds(), 10000);
    EXPECT_EQ(request.stableSamples(), 2);
    EXPECT_EQ(inOrder(request.json()),
              R"({"predicates":[{"kind":"element_value","label":"Name","expected_value":"Bob"}],"timeout_ms":10000,"stable_samples":2})");
    EXPECT_EQ(request.predicates()[0].summary(), "element_value label=\"Name\" = \"Bob\"");
    EXPECT_EQ(failureOf([] { read<CompletionRequest>(R"({"predicates":[{"kind":"element_exists","label":"x"}],"timeout_ms":null})"); }),
              needsExpected);
    for (const char* bad : {R"({"timeout_ms":1000})", R"({"predicates":[{"label":"x"}]})",
                            R"({"predicates":[{"kind":"elementExists","label":"x","expected":true}]})",
                            R"({"predicates":[{"kind":"element_exists","label":"x","expected":"yes"}]})"})
        EXPECT_THROW(read<CompletionRequest>(bad), RecordingError) << bad;

    CompletionPredicate full;
    full.kind = Kind::elementEnabled;
    full.identifier = std::string(90, 'i');
    full.role = std::string(50, 'r');
    full.expected = false;
    EXPECT_EQ(full.summary(), "element_enabled identifier=" + std::string(80, 'i') + " role=" + std::string(40, 'r') + " is false");
    EXPECT_EQ(appEvent(std::string(1, 'a') + std::string(63, 'z')).summary(), "app_event a" + std::string(63, 'z'));
    CompletionPredicate noEvent;
    noEvent.kind = Kind::appEvent;
    EXPECT_EQ(noEvent.summary(), "app_event ");
    EXPECT_EQ(CompletionPredicate::fromJSON(full.json(), "p"), full);
}

TEST(CompletionEvidenceTracker, CountsConsecutiveSatisfiedSamples) {
    EXPECT_EQ(CompletionEvidenceTracker(0).required(), 1);
    EXPECT_EQ(CompletionEvidenceTracker(-4).required(), 1);
    EXPECT_EQ(CompletionEvidenceTracker(25).required(), 10);
    EXPECT_TRUE(CompletionEvidenceTracker(1).add(E::satisfied));
    CompletionEvidenceTracker two(2);
    std::vector<bool> answers;
    for (E sample : {E::satisfied, E::unknown, E::satisfied, E::satisfied})
        answers.push_back(two.add(sample));
    EXPECT_EQ(answers, (std::vector<bool>{false, false, false, true}));
}

TEST(ActionCompletion, OutcomeAndNotes) {
    const CompletionRequest one({exists()}, 10000, 2);
    EXPECT_TRUE(ActionCompletion::make(one, E::unsatisfied, 9950).timedOut);
    EXPECT_FALSE(ActionCompletion::make(one, E::unsatisfied, 9949).timedOut);
    EXPECT_FALSE(ActionCompletion::make(one, E::satisfied, 20000).timedOut);
    EXPECT_EQ(ActionCompletion::make(one, E::satisfied, 20).note(), std::nullopt);

    const std::string footage = " Footage is included with an unverified result; inspect it before repeating input.";
    const auto negative = ActionCompletion::make(one, E::unsatisfied, -5);
    EXPECT_EQ(negative.waitedMilliseconds, 0);
    EXPECT_EQ(negative.note(), "The completion condition (element_exists label=\"Save\" is true) was not met within 0.0 s." + footage);

    // The number form never follows the process locale.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(ActionCompletion::make(one, E::unsatisfied, 1260).note(),
              "The completion condition (element_exists label=\"Save\" is true) was not met within 1.3 s." + footage);
    std::setlocale(LC_NUMERIC, saved.c_str());

    const CompletionRequest events({appEvent("saved"), appEvent("synced")}, 30000, 1);
    EXPECT_EQ(ActionCompletion::make(events, E::unknown, 30000).note(),
              "The app events waited for (app_event saved, app_event synced) did not arrive within 30.0 s; the app may not "
              "send them for this action." + footage);
    const CompletionRequest oneEvent({appEvent("saved")}, 30000, 1);
    EXPECT_EQ(ActionCompletion::make(oneEvent, E::unknown, 2000).note(),
              "The app event waited for (app_event saved) did not arrive within 2.0 s; the app may not send it for this "
              "action." + footage);
    const CompletionRequest mixed({appEvent("saved"), exists()}, 30000, 1);
    EXPECT_EQ(ActionCompletion::make(mixed, E::unknown, 2000).note(),
              "Completion (app_event saved, element_exists label=\"Save\" is true) could not be confirmed within 2.0 s." + footage);
    EXPECT_EQ(ActionCompletion::make(E::unknown, {}, 100, 50, false).note(),
              "The app events waited for () did not arrive within 0.1 s; the app may not send them for this action." + footage);

    const auto outcome = ActionCompletion::make(one, E::unsatisfied, 9950);
    const auto replaced = outcome.with(E::satisfied);
    EXPECT_EQ(replaced.result, E::satisfied);
    EXPECT_TRUE(replaced.timedOut);
    EXPECT_EQ(inOrder(outcome.json()),
              R"({"result":"unsatisfied","conditions":["element_exists label=\"Save\" is true"],"timeoutMilliseconds":10000,"waitedMilliseconds":9950,"timedOut":true})");
    EXPECT_EQ(ActionCompletion::fromJSON(outcome.json(), "c"), outcome);
    EXPECT_EQ(read<ActionCompletion>(R"({"result":"unknown","conditions":[],"timeoutMilliseconds":1,"waitedMilliseconds":-3,"timedOut":false})")
                  .waitedMilliseconds,
              -3);
    EXPECT_THROW(read<ActionCompletion>(R"({"result":"maybe","conditions":[],"timeoutMilliseconds":1,"waitedMilliseconds":1,"timedOut":false})"),
                 RecordingError);
    EXPECT_THROW(read<ActionCompletion>(R"({"result":"unknown","conditions":[],"timeoutMilliseconds":1,"waitedMilliseconds":1})"),
                 RecordingError);
}

TEST(CompletionLatch, ResumesEveryWaiterOnceAcrossThreads) {
    CompletionLatch latch;
    std::atomic<int> resumed{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 6; ++i)
        waiters.emplace_back([&] {
            latch.wait();
            resumed.fetch_add(1);
        });
    std::vector<int> order;
    std::mutex orderLock;
    for (int i = 0; i < 3; ++i)
        latch.whenFinished([&, i] {
            std::lock_guard lock(orderLock);
            order.push_back(i);
        });
    // The untimed waiters register before the latch is finished; none resumes early.
    EXPECT_FALSE(latch.wait(20));
    EXPECT_EQ(resumed.load(), 0);

    std::atomic<bool> timedAnswer{false};
    std::thread timed([&] { timedAnswer = latch.wait(30000); });
    std::thread finisher([&] { latch.finish(); });
    finisher.join();
    latch.finish();
    for (auto& waiter : waiters)
        waiter.join();
    timed.join();
    EXPECT_EQ(resumed.load(), 6);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(timedAnswer.load());

    bool late = false;
    latch.whenFinished([&] { late = true; });
    EXPECT_TRUE(late);
    latch.wait();
    EXPECT_TRUE(latch.wait(1));
    EXPECT_FALSE(latch.wait(0));
    EXPECT_FALSE(latch.wait(30001));
    EXPECT_FALSE(latch.wait(-1));
}

TEST(CancellationEvidenceGate, ConfirmsOnlyAfterTheRequest) {
    CancellationEvidenceGate gate(E::unsatisfied, 5);
    EXPECT_FALSE(gate.add(E::satisfied));
    EXPECT_EQ(gate.tracker().consecutive(), 0);
    gate.didSendEscape();
    std::vector<bool> answers;
    for (E sample : {E::satisfied, E::satisfied, E::unknown, E::satisfied, E::satisfied, E::satisfied, E::satisfied, E::satisfied})
        answers.push_back(gate.add(sample));
    EXPECT_EQ(answers, (std::vector<bool>{false, false, false, false, false, false, false, true}));

    for (E before : {E::satisfied, E::unknown}) {
        CancellationEvidenceGate stale(before, 1);
        stale.didSendEscape();
        for (int i = 0; i < 20; ++i)
            EXPECT_FALSE(stale.add(E::satisfied));
    }
    CancellationEvidenceGate once(E::unsatisfied, 0);
    once.didSendEscape();
    EXPECT_TRUE(once.add(E::satisfied));
    EXPECT_EQ(CancellationEvidenceGate(E::unsatisfied, 25).tracker().required(), 10);
}

TEST(TutorialDeliveryAcceptance, UnverifiedDispatchNeedsTheTakesRoute) {
    using std::nullopt;
    struct Case {
        bool recording;
        std::string state;
        std::optional<std::string_view> mode, mechanism;
        std::string evidence;
        bool virtualRecording, permitted;
    };
    const std::vector<Case> cases = {
        {true, "dispatched_unverified", "background", "window_targeted_events", "delivery_accepted", true, true},
        {true, "dispatched_unverified", "background", "window_targeted_events", "delivery_accepted", false, false},
        {true, "dispatched_unverified", "foreground", "global_events", "delivery_accepted", false, true},
        {true, "dispatched_unverified", "foreground", "global_events", "delivery_accepted", true, false},
        {false, "dispatched_unverified", "foreground", "global_events", "delivery_accepted", false, false},
        {true, "dispatched", "foreground", "global_events", "delivery_accepted", false, false},
        {true, "dispatched_unverified", nullopt, "global_events", "delivery_accepted", false, false},
        {true, "dispatched_unverified", "foreground", nullopt, "delivery_accepted", false, false},
        {true, "dispatched_unverified", "foreground", "global_events", "Delivery_accepted", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state + " " + std::string(c.mode.value_or("-")) + " " + std::to_string(c.virtualRecording));
        EXPECT_EQ(TutorialDeliveryAcceptance::permitsUnverifiedDispatch(c.recording, c.state, c.mode, c.mechanism, c.evidence,
                                                                        c.virtualRecording),
                  c.permitted);
    }
}

TEST(CaptureSizing, FitsTheDisplayIntoTheBounds) {
    using Size = CaptureSizing::Size;
    EXPECT_EQ(CaptureSizing::fit(1920, 1080, 1920, 1080), (Size{1920, 1080}));
    EXPECT_EQ(CaptureSizing::fit(1440, 900, 1920, 1080), (Size{1728, 1080}));
    EXPECT_EQ(CaptureSizing::fit(2560, 1600, 1920, 1080), (Size{1728, 1080}));
    EXPECT_EQ(CaptureSizing::fit(1001, 1001, 1001, 1001), (Size{1000, 1000}));
    EXPECT_EQ(failureOf([] { CaptureSizing::fit(3000, 10, 1920, 1080); }),
              "Display aspect ratio is too extreme for the selected output bounds.");
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::tuple<double, double, std::int64_t, std::int64_t>> invalid = {
        {1920, 1080, 63, 1080}, {1920, 1080, 3841, 1080}, {1920, 1080, 1920, 2161}, {0, 1080, 1920, 1080},
        {1920, -1, 1920, 1080}, {inf, 1080, 1920, 1080},  {std::nan(""), 1080, 1920, 1080}};
    for (const auto& [w, h, mw, mh] : invalid)
        EXPECT_EQ(failureOf([&] { CaptureSizing::fit(w, h, mw, mh); }), "Invalid capture dimensions.");
}
