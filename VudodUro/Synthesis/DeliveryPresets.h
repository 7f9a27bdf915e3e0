#pragma once
// How a narration voice speaks: each provider's built-in named deliveries (presets), the
// delivery chosen for a provider (a preset or the person's own settings), and the chosen
// deliveries kept in the settings store under "narrationDelivery".
#include "PlatformKit/Defaults/Defaults.h"
#include "VudodUro/Synthesis/VoiceProvider.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VudodUro {

struct VoicePreset {
    std::string id;
    VoiceProviderID provider = VoiceProviderID::elevenLabs;
    std::string name;
    std::string summary;
    bool recommended = false;
    VoiceSettings settings;
    bool operator==(const VoicePreset&) const = default;
};

namespace VoicePresets {

// The delivery id of the person's own settings; no preset has it.
inline constexpr std::string_view customID = "custom";
inline constexpr std::string_view narratorDirection =
    "Voice: a calm, friendly software trainer explaining a task step by step. Pace: steady and unhurried, with a "
    "short natural pause after each sentence. Tone: clear, warm and even across every sentence; no dramatic "
    "emphasis, no excitement, no sales voice.";

// The provider's presets, the recommended one first.
std::vector<VoicePreset> presets(VoiceProviderID provider);
std::optional<VoicePreset> recommended(VoiceProviderID provider);
// The preset with exactly this id.
std::optional<VoicePreset> preset(std::string_view id, VoiceProviderID provider);
// ElevenLabs offers its one delivery and no custom one.
bool hasOneDelivery(VoiceProviderID provider);
std::optional<VoiceSettings> fixedSettings(VoiceProviderID provider);

} // namespace VoicePresets

struct NarrationDelivery {
    VoiceProviderID provider = VoiceProviderID::elevenLabs;
    std::string preset;
    // The person's own settings, used while preset is "custom".
    std::optional<VoiceSettings> custom;

    static NarrationDelivery recommended(VoiceProviderID provider);
    bool isCustom() const { return preset == VoicePresets::customID; }
    // The settings a request of this delivery carries: the fixed ElevenLabs ones, the
    // custom ones, the preset's, else the recommended preset's.
    std::optional<VoiceSettings> settings() const;
    // The preset's name, or "Custom".
    std::string name() const;
    bool operator==(const NarrationDelivery&) const = default;
};

// The chosen delivery of each provider in the settings store.
class NarrationDeliverySetting {
public:
    static constexpr std::string_view key = "narrationDelivery";

    explicit NarrationDeliverySetting(PlatformKit::Defaults defaults) : defaults_(std::move(defaults)) {}
    static NarrationDeliverySetting app() { return NarrationDeliverySetting(PlatformKit::Defaults::application()); }

    // None when nothing usable is stored; custom settings that cannot be read are left out.
    std::optional<NarrationDelivery> stored(VoiceProviderID provider) const;
    NarrationDelivery read(VoiceProviderID provider) const;
    // Replaces the provider's entry; the others stay.
    void write(const NarrationDelivery& delivery);
    // The value with every null removed at every depth.
    static JSValue withoutNulls(const JSValue& value);

private:
    PlatformKit::Defaults defaults_;
};

} // namespace VudodUro
