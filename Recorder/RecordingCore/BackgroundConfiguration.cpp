#include "Recorder/RecordingCore/BackgroundConfiguration.h"

#include "Recorder/RecordingCore/RecordingError.h"

#include <array>

namespace RecordingCore {

namespace {
constexpr std::array<std::string_view, 3> policyWords = {"legacy", "strict", "diagnostic"};
constexpr std::array<std::string_view, 4> focusWords = {"none", "window", "validated", "experimental"};
constexpr std::array<std::string_view, 3> recipeWords = {"none", "target_activation_v1", "target_activation_key_v1"};
constexpr std::array<std::string_view, 3> diagnosticsWords = {"off", "metadata", "fixture"};
constexpr std::array<std::string_view, 2> methodWords = {"native_events", "accessibility"};

template <class E, std::size_t N>
constexpr std::array<E, N> casesInOrder() {
    std::array<E, N> cases{};
    for (std::size_t i = 0; i < N; ++i)
        cases[i] = static_cast<E>(i);
    return cases;
}
} // namespace

std::string_view toString(BackgroundPolicy value) { return policyWords[static_cast<std::size_t>(value)]; }
std::optional<BackgroundPolicy> parseBackgroundPolicy(std::string_view word) {
    return caseOfWord<BackgroundPolicy>(policyWords, word);
}
std::string_view toString(BackgroundFocusStrategy value) { return focusWords[static_cast<std::size_t>(value)]; }
std::optional<BackgroundFocusStrategy> parseBackgroundFocusStrategy(std::string_view word) {
    return caseOfWord<BackgroundFocusStrategy>(focusWords, word);
}
std::string_view toString(NativeFocusRecipe value) { return recipeWords[static_cast<std::size_t>(value)]; }
std::optional<NativeFocusRecipe> parseNativeFocusRecipe(std::string_view word) {
    return caseOfWord<NativeFocusRecipe>(recipeWords, word);
}
std::string_view toString(BackgroundDiagnostics value) { return diagnosticsWords[static_cast<std::size_t>(value)]; }
std::optional<BackgroundDiagnostics> parseBackgroundDiagnostics(std::string_view word) {
    return caseOfWord<BackgroundDiagnostics>(diagnosticsWords, word);
}

std::string_view toString(TutorialActionMethod value) { return methodWords[static_cast<std::size_t>(value)]; }
std::optional<TutorialActionMethod> parseTutorialActionMethod(std::string_view word) {
    return caseOfWord<TutorialActionMethod>(methodWords, word);
}

const std::array<BackgroundPolicy, 3>& allBackgroundPolicies() {
    static constexpr auto cases = casesInOrder<BackgroundPolicy, 3>();
    return cases;
}
const std::array<BackgroundFocusStrategy, 4>& allBackgroundFocusStrategies() {
    static constexpr auto cases = casesInOrder<BackgroundFocusStrategy, 4>();
    return cases;
}
const std::array<NativeFocusRecipe, 3>& allNativeFocusRecipes() {
    static constexpr auto cases = casesInOrder<NativeFocusRecipe, 3>();
    return cases;
}
const std::array<BackgroundDiagnostics, 3>& allBackgroundDiagnostics() {
    static constexpr auto cases = casesInOrder<BackgroundDiagnostics, 3>();
    return cases;
}

NativeFocusRecipe BackgroundConfiguration::effectiveRecipe() const {
    switch (focus) {
    case BackgroundFocusStrategy::none:
        return NativeFocusRecipe::none;
    case BackgroundFocusStrategy::window:
        return NativeFocusRecipe::targetActivationAndKey;
    case BackgroundFocusStrategy::validated:
    case BackgroundFocusStrategy::experimental:
        break;
    }
    return recipe;
}

BackgroundFocusStrategy BackgroundConfiguration::defaultFocus(bool nativeVirtualInput) {
    return nativeVirtualInput ? BackgroundFocusStrategy::window : BackgroundFocusStrategy::none;
}

void BackgroundConfiguration::validate(TutorialInputMode inputMode, CaptureMode captureMode) const {
    using Focus = BackgroundFocusStrategy;
    const bool virtualInput = inputMode == TutorialInputMode::virtualInput;
    if (policy == BackgroundPolicy::strict && (!virtualInput || captureMode != CaptureMode::window))
        throw RecordingError::invalid("Strict background requires virtual input and selected-window capture.");
    if (focus == Focus::experimental && policy != BackgroundPolicy::diagnostic)
        throw RecordingError::invalid("Experimental focus requires background_policy=diagnostic and host approval.");
    if (policy == BackgroundPolicy::strict && focus == Focus::window)
        throw RecordingError::invalid(
            "Strict background needs validated focus; focus_strategy=window is not validated evidence.");
    if (policy == BackgroundPolicy::legacy && focus != Focus::none && focus != Focus::window)
        throw RecordingError::invalid(
            "Legacy delivery does not run new focus recipes. Select diagnostic or strict policy.");
    if ((focus != Focus::none && !virtualInput) ||
        ((focus == Focus::validated || focus == Focus::experimental) && recipe == NativeFocusRecipe::none))
        throw RecordingError::invalid(
            "Focus preparation requires virtual input and an explicit native focus recipe.");
    if (diagnostics == BackgroundDiagnostics::fixture && policy != BackgroundPolicy::diagnostic)
        throw RecordingError::invalid("Fixture diagnostics require diagnostic policy.");
}

BackgroundConfiguration BackgroundConfiguration::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    BackgroundConfiguration configuration;
    configuration.policy = reader.requiredWord<BackgroundPolicy>("policy", parseBackgroundPolicy);
    configuration.focus = reader.requiredWord<BackgroundFocusStrategy>("focus", parseBackgroundFocusStrategy);
    configuration.recipe = reader.requiredWord<NativeFocusRecipe>("recipe", parseNativeFocusRecipe);
    configuration.diagnostics = reader.requiredWord<BackgroundDiagnostics>("diagnostics", parseBackgroundDiagnostics);
    return configuration;
}

JSONValue BackgroundConfiguration::json() const {
    return RecordWriter()
        .set("policy", toString(policy))
        .set("focus", toString(focus))
        .set("recipe", toString(recipe))
        .set("diagnostics", toString(diagnostics));
}

} // namespace RecordingCore
