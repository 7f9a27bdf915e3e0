#pragma once
// How input may reach a recorded window that is not in front: the delivery policy, the
// focus strategy with its native recipe, and how much diagnostic evidence is kept.
#include "Recorder/RecordingCore/CaptureWords.h"
#include "Recorder/RecordingCore/RecordJSON.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace RecordingCore {

// Each enumeration reads exactly its own words, case-sensitively; the lists give every
// case in declaration order.
enum class BackgroundPolicy { legacy, strict, diagnostic };
std::string_view toString(BackgroundPolicy);
std::optional<BackgroundPolicy> parseBackgroundPolicy(std::string_view);
const std::array<BackgroundPolicy, 3>& allBackgroundPolicies();

enum class BackgroundFocusStrategy { none, window, validated, experimental };
std::string_view toString(BackgroundFocusStrategy);
std::optional<BackgroundFocusStrategy> parseBackgroundFocusStrategy(std::string_view);
const std::array<BackgroundFocusStrategy, 4>& allBackgroundFocusStrategies();

// The native focus-preparation procedure; the versioned words name the exact procedure
// that capability evidence was gathered for.
enum class NativeFocusRecipe { none, targetActivation, targetActivationAndKey };
std::string_view toString(NativeFocusRecipe);
std::optional<NativeFocusRecipe> parseNativeFocusRecipe(std::string_view);
const std::array<NativeFocusRecipe, 3>& allNativeFocusRecipes();

enum class BackgroundDiagnostics { off, metadata, fixture };
std::string_view toString(BackgroundDiagnostics);
std::optional<BackgroundDiagnostics> parseBackgroundDiagnostics(std::string_view);
const std::array<BackgroundDiagnostics, 3>& allBackgroundDiagnostics();

// How one action's input reaches the application: synthetic pointer and key events, or
// an accessibility action.
enum class TutorialActionMethod { nativeEvents, accessibility };
std::string_view toString(TutorialActionMethod);
std::optional<TutorialActionMethod> parseTutorialActionMethod(std::string_view);

struct BackgroundConfiguration {
    BackgroundPolicy policy = BackgroundPolicy::legacy;
    BackgroundFocusStrategy focus = BackgroundFocusStrategy::none;
    NativeFocusRecipe recipe = NativeFocusRecipe::targetActivation;
    BackgroundDiagnostics diagnostics = BackgroundDiagnostics::off;

    // Throws RecordingError invalid at the first rule that the combination breaks.
    void validate(TutorialInputMode inputMode, CaptureMode captureMode) const;

    // The recipe actually in force: none without focus preparation, the activation-and-key
    // recipe for window focus, else the stored one. The stored recipe is never changed.
    NativeFocusRecipe effectiveRecipe() const;
    // Window focus when the take sends native virtual input, none otherwise.
    static BackgroundFocusStrategy defaultFocus(bool nativeVirtualInput);

    // All four keys are required.
    static BackgroundConfiguration fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const BackgroundConfiguration&) const = default;
};

} // namespace RecordingCore
