#pragma once
// How input may reach a recorded window that is not in front: the delivery policy, the
// focus strategy with its native recipe, and how much diagnostic evidence is kept.
#include "Recorder/RecordingCore/CaptureWords.h"
#include "Recorder/RecordingCore/RecordJSON.h"

#include <optional>
#include <string>
#include <string_view>

namespace RecordingCore {

enum class BackgroundPolicy { legacy, strict, diagnostic };
std::string_view toString(BackgroundPolicy);
std::optional<BackgroundPolicy> parseBackgroundPolicy(std::string_view);

enum class BackgroundFocusStrategy { none, window, validated, experimental };
std::string_view toString(BackgroundFocusStrategy);
std::optional<BackgroundFocusStrategy> parseBackgroundFocusStrategy(std::string_view);

enum class NativeFocusRecipe { none, targetActivation, targetActivationAndKey };
std::string_view toString(NativeFocusRecipe);
std::optional<NativeFocusRecipe> parseNativeFocusRecipe(std::string_view);

enum class BackgroundDiagnostics { off, metadata, fixture };
std::string_view toString(BackgroundDiagnostics);
std::optional<BackgroundDiagnostics> parseBackgroundDiagnostics(std::string_view);

struct BackgroundConfiguration {
    BackgroundPolicy policy = BackgroundPolicy::legacy;
    BackgroundFocusStrategy focus = BackgroundFocusStrategy::none;
    NativeFocusRecipe recipe = NativeFocusRecipe::targetActivation;
    BackgroundDiagnostics diagnostics = BackgroundDiagnostics::off;

    // Throws RecordingError invalid at the first rule that the combination breaks.
    void validate(TutorialInputMode inputMode, CaptureMode captureMode) const;

    // All four keys are required.
    static BackgroundConfiguration fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const BackgroundConfiguration&) const = default;
};

} // namespace RecordingCore
