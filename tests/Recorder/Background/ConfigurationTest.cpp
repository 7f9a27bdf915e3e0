// Background configuration: validation order, the recipe in force, the default focus and
// the wire words of its enumerations.
#include "Recorder/RecordingCore/BackgroundConfiguration.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace RecordingCore;
using testing::StrEq;
using testing::ThrowsMessage;

using P = BackgroundPolicy;
using F = BackgroundFocusStrategy;
using R = NativeFocusRecipe;
using D = BackgroundDiagnostics;

constexpr auto virtualInput = TutorialInputMode::virtualInput;
constexpr auto window = CaptureMode::window;

constexpr const char* strictCapture = "Strict background requires virtual input and selected-window capture.";
constexpr const char* experimental = "Experimental focus requires background_policy=diagnostic and host approval.";
constexpr const char* legacyRecipes =
    "Legacy delivery does not run new focus recipes. Select diagnostic or strict policy.";
constexpr const char* focusPreparation = "Focus preparation requires virtual input and an explicit native focus recipe.";

TEST(BackgroundConfiguration, ValidatesInRuleOrderAndGivesTheRecipeInForce) {
    struct Case {
        const char* name;
        BackgroundConfiguration configuration;
        TutorialInputMode input;
        CaptureMode capture;
        const char* message; // nullptr: valid
        R effective;
    };
    const std::vector<Case> cases = {
        {"legacy window focus", {P::legacy, F::window, R::none, D::off}, virtualInput, window, nullptr,
         R::targetActivationAndKey},
        {"legacy window focus, foreground input", {P::legacy, F::window, R::none, D::off},
         TutorialInputMode::foreground, window, focusPreparation, R::targetActivationAndKey},
        {"legacy window focus, hybrid input", {P::legacy, F::window, R::targetActivation, D::off},
         TutorialInputMode::hybrid, window, focusPreparation, R::targetActivationAndKey},
        {"legacy validated focus", {P::legacy, F::validated, R::targetActivation, D::off}, virtualInput, window,
         legacyRecipes, R::targetActivation},
        {"legacy experimental focus meets rule 2 first", {P::legacy, F::experimental, R::targetActivation, D::off},
         virtualInput, window, experimental, R::targetActivation},
        {"strict display capture before experimental focus",
         {P::strict, F::experimental, R::targetActivation, D::off}, virtualInput, CaptureMode::display, strictCapture,
         R::targetActivation},
        {"strict display capture before window focus", {P::strict, F::window, R::none, D::off}, virtualInput,
         CaptureMode::display, strictCapture, R::targetActivationAndKey},
        {"strict without focus preparation", {P::strict, F::none, R::targetActivation, D::off}, virtualInput, window,
         nullptr, R::none},
        {"strict validated without a recipe", {P::strict, F::validated, R::none, D::off}, virtualInput, window,
         focusPreparation, R::none},
        {"strict validated with the activation recipe", {P::strict, F::validated, R::targetActivation, D::off},
         virtualInput, window, nullptr, R::targetActivation},
        {"diagnostic experimental fixture", {P::diagnostic, F::experimental, R::targetActivationAndKey, D::fixture},
         virtualInput, window, nullptr, R::targetActivationAndKey},
        {"strict experimental fixture", {P::strict, F::experimental, R::targetActivationAndKey, D::fixture},
         virtualInput, window, experimental, R::targetActivationAndKey},
        {"diagnostic display capture", {P::diagnostic, F::none, R::none, D::metadata}, virtualInput,
         CaptureMode::display, nullptr, R::none},
        {"legacy fixture diagnostics", {P::legacy, F::none, R::none, D::fixture}, virtualInput, window,
         "Fixture diagnostics require diagnostic policy.", R::none},
        {"the preferences' default in foreground", {P::legacy, F::none, R::targetActivation, D::off},
         TutorialInputMode::foreground, window, nullptr, R::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.message)
            EXPECT_THAT([&] { c.configuration.validate(c.input, c.capture); },
                        ThrowsMessage<RecordingError>(StrEq(c.message)));
        else
            EXPECT_NO_THROW(c.configuration.validate(c.input, c.capture));
        EXPECT_EQ(c.configuration.effectiveRecipe(), c.effective);
    }
}

TEST(BackgroundConfiguration, KeepsTheStoredRecipeThatIsNotInForce) {
    const BackgroundConfiguration configuration{P::legacy, F::none, R::targetActivation, D::off};
    EXPECT_EQ(configuration.effectiveRecipe(), R::none);
    EXPECT_EQ(configuration.json().description(),
              R"({"policy":"legacy","focus":"none","recipe":"target_activation_v1","diagnostics":"off"})");
    EXPECT_EQ(BackgroundConfiguration::fromJSON(configuration.json(), "background"), configuration);
    EXPECT_EQ(BackgroundConfiguration::defaultFocus(true), F::window);
    EXPECT_EQ(BackgroundConfiguration::defaultFocus(false), F::none);
}

TEST(BackgroundConfiguration, ReadsExactlyItsWordsWithEveryKey) {
    const auto read = [](const char* text) {
        return BackgroundConfiguration::fromJSON(DodedaZid::JSONParser::parse(text), "background");
    };
    EXPECT_EQ(read(R"({"policy":"strict","focus":"validated","recipe":"target_activation_key_v1","diagnostics":"metadata"})"),
              (BackgroundConfiguration{P::strict, F::validated, R::targetActivationAndKey, D::metadata}));
    EXPECT_THAT([&] { read(R"({"policy":"Strict","focus":"none","recipe":"none","diagnostics":"off"})"); },
                ThrowsMessage<RecordingError>(StrEq("background.policy: \"Strict\" is not one of its words.")));
    EXPECT_THAT([&] { read(R"({"policy":"legacy","focus":"none","recipe":"none"})"); },
                ThrowsMessage<RecordingError>(StrEq("background.diagnostics: is required.")));
}

TEST(BackgroundConfiguration, ListsItsCasesInDeclarationOrderWithTheirWords) {
    const auto words = [](const auto& cases) {
        std::vector<std::string> result;
        for (const auto c : cases)
            result.emplace_back(toString(c));
        return result;
    };
    EXPECT_THAT(words(allBackgroundPolicies()), testing::ElementsAre("legacy", "strict", "diagnostic"));
    EXPECT_THAT(words(allBackgroundFocusStrategies()),
                testing::ElementsAre("none", "window", "validated", "experimental"));
    EXPECT_THAT(words(allNativeFocusRecipes()),
                testing::ElementsAre("none", "target_activation_v1", "target_activation_key_v1"));
    EXPECT_THAT(words(allBackgroundDiagnostics()), testing::ElementsAre("off", "metadata", "fixture"));
    EXPECT_EQ(parseTutorialActionMethod("native_events"), TutorialActionMethod::nativeEvents);
    EXPECT_EQ(parseTutorialActionMethod("accessibility"), TutorialActionMethod::accessibility);
    EXPECT_EQ(parseTutorialActionMethod("Accessibility"), std::nullopt);
    EXPECT_EQ(parseNativeFocusRecipe("target_activation_v2"), std::nullopt);
}

} // namespace
