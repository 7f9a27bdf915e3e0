// How one action's background input was routed, and the take's background status label.
#include "Recorder/RecordingCore/BackgroundActionEvidence.h"
#include "Recorder/RecordingCore/BackgroundStatusLabel.h"
#include "Recorder/RecordingCore/RecordedAction.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace RecordingCore;

TEST(BackgroundStatusLabel, TakesTheFirstRuleThatApplies) {
    using P = BackgroundPolicy;
    using F = BackgroundFocusStrategy;
    const auto virtualInput = TutorialInputMode::virtualInput;
    const auto foreground = TutorialInputMode::foreground;
    const auto configuration = [](P policy, F focus) {
        return BackgroundConfiguration{policy, focus, NativeFocusRecipe::targetActivation, BackgroundDiagnostics::off};
    };
    struct Case {
        const char* name;
        bool finished, recovery, dialog, cdp;
        std::optional<std::string> unavailable;
        TutorialInputMode input;
        BackgroundConfiguration configuration;
        const char* label;
    };
    const auto legacy = configuration(P::legacy, F::none);
    const std::vector<Case> cases = {
        {"finished before recovery", true, true, true, true, "x", virtualInput, legacy,
         "Take finished; no more input is sent."},
        {"recovery", false, true, true, true, std::nullopt, virtualInput, legacy, "Recovery required"},
        {"native dialog in a browser take", false, false, true, true, std::nullopt, virtualInput, legacy,
         "Native dialog \u2014 physical cursor; CDP paused"},
        {"native dialog unavailable", false, false, true, false, "Input/capture handoff in progress.", virtualInput,
         legacy, "Native dialog unavailable \u2014 Input/capture handoff in progress."},
        {"browser take in foreground input", false, false, false, true, std::nullopt, foreground, legacy,
         "CDP renderer input \u2014 application effects require verification"},
        {"browser unavailable", false, false, false, true, "CDP is not connected.", virtualInput, legacy,
         "CDP unavailable \u2014 CDP is not connected."},
        {"foreground hides the reason", false, false, false, false, "Input monitoring unavailable.", foreground,
         legacy, "Foreground compatibility"},
        {"hybrid", false, false, false, false, std::nullopt, TutorialInputMode::hybrid, legacy,
         "Hybrid \u2014 physical mouse during drag"},
        {"virtual input unavailable under strict", false, false, false, false, "Input monitoring unavailable.",
         virtualInput, configuration(P::strict, F::validated),
         "Background unavailable \u2014 Input monitoring unavailable."},
        {"strict", false, false, false, false, std::nullopt, virtualInput, configuration(P::strict, F::none),
         "Strict background \u2014 only individually validated capabilities permitted"},
        {"diagnostic with window focus", false, false, false, false, std::nullopt, virtualInput,
         configuration(P::diagnostic, F::window), "Background \u2014 experimental"},
        {"legacy window focus", false, false, false, false, std::nullopt, virtualInput,
         configuration(P::legacy, F::window),
         "Background \u2014 the recorded window has its app's focus; the person's app stays in front"},
        {"legacy without focus", false, false, false, false, std::nullopt, virtualInput, legacy,
         "Legacy virtual input \u2014 background acceptance not established"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BackgroundStatusLabel::text(c.finished, c.recovery, c.dialog, c.cdp, c.unavailable, c.input,
                                              c.configuration),
                  c.label);
    }
    EXPECT_EQ(BackgroundStatusLabel::finished, "Take finished; no more input is sent.");
}

TEST(BackgroundActionEvidence, StartsWithNothingAttemptedAndReadsBackEqual) {
    const auto fresh = BackgroundActionEvidence::make("public", NativeFocusRecipe::targetActivationAndKey);
    EXPECT_EQ(fresh.json().description(),
              R"({"backend":"public","method":"native_events","recipe":"target_activation_key_v1",)"
              R"("capabilityRevision":"native-background-hover-v2","preparationSideEffectsPossible":false,)"
              R"("handoffAttempts":0,"cleanupPending":false})");

    auto used = BackgroundActionEvidence::make("cdp", NativeFocusRecipe::none);
    used.method = TutorialActionMethod::accessibility;
    used.focusLeaseID = "8C3D2E0A-0B7B-4C55-9C1D-2F0E5A4B7D11";
    used.preparationSideEffectsPossible = true;
    used.handoffAttempts = 3;
    used.cleanupPending = true;
    used.reason = "Focus was held for a drag.";
    used.configuration = BackgroundConfiguration{BackgroundPolicy::diagnostic, BackgroundFocusStrategy::experimental,
                                                 NativeFocusRecipe::targetActivation, BackgroundDiagnostics::fixture};
    used.focusPreparation = FocusPreparationEvidence{FocusPreparationSequenceState::retainedForDrag, 123456789,
                                                     "unobserved"};
    EXPECT_EQ(BackgroundActionEvidence::fromJSON(used.json(), "background"), used);

    RecordedAction action("action-1", "click", 1, ActionAssessment(InputDisposition::verified, CaptureDisposition::recorded),
                          std::nullopt);
    action.background = used;
    EXPECT_EQ(RecordedAction::fromJSON(action.json(), "actions[0]").background, used);

    auto text = used.json();
    text.objectValue()->remove("cleanupPending");
    EXPECT_THAT([&] { BackgroundActionEvidence::fromJSON(text, "actions[0].background"); },
                testing::ThrowsMessage<RecordingError>(testing::StrEq("actions[0].background.cleanupPending: is required.")));
    text = used.json();
    text.objectValue()->set("method", "Accessibility");
    EXPECT_THROW(BackgroundActionEvidence::fromJSON(text, "background"), RecordingError);
}

} // namespace
