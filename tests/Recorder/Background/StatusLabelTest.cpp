// The take's background status label.
#include "Recorder/RecordingCore/BackgroundStatusLabel.h"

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

} // namespace
