#pragma once
// The narration voice: a speech provider and one of its voices, how it is shown, how the
// voice that made a stored take is recovered, and the chosen voice kept in the settings
// store ("narrationVoice", with the last voice of each provider under "narrationVoices");
// also the music-generation switch and the fixed voice lists of OpenAI and Gemini.
#include "PlatformKit/Defaults/Defaults.h"
#include "VudodUro/Synthesis/VoiceProvider.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VudodUro {

struct NarrationVoice {
    VoiceProviderID provider = VoiceProviderID::system;
    // The provider's voice id; empty when no particular voice is chosen.
    std::string voice;
    // A name kept with the choice; never empty.
    std::optional<std::string> name;

    NarrationVoice() = default;
    // An empty name is kept as none.
    NarrationVoice(VoiceProviderID provider, std::string voice, std::optional<std::string> name = std::nullopt);

    // The kept name, else a wording by provider ("Marin", "ElevenLabs voice abc123",
    // "a Gemini voice", "System voice", "Heart", "your Qwen voice", …).
    std::string displayName() const;
    // ElevenLabs, OpenAI, Gemini and Soniox charge for speech.
    bool isPaid() const;
    // Another provider, or the same provider with another voice (an empty voice id
    // matches any); names never count.
    bool isOther(const NarrationVoice& other) const;
    // The name without one trailing " (Premium)", else without one trailing " (Enhanced)".
    static std::string plainName(std::string_view name);
    // The voice that made a stored take: its origin when that is a provider, with the
    // take's own voice id, else the legacy voice's when it is of that provider, else none.
    static std::optional<NarrationVoice> madeWith(const std::optional<std::string>& origin,
                                                  const std::optional<std::string>& voiceId,
                                                  const std::optional<NarrationVoice>& legacy);
    bool operator==(const NarrationVoice&) const = default;
};

// One entry of a provider's voice list.
struct ListedVoice {
    std::string id;
    std::string name;
    std::optional<std::string> detail;
    std::optional<std::string> language;
    std::optional<std::string> previewURL;

    ListedVoice() = default;
    // An empty detail is kept as none.
    ListedVoice(std::string id, std::string name, std::optional<std::string> detail = std::nullopt,
                std::optional<std::string> language = std::nullopt, std::optional<std::string> previewURL = std::nullopt);
    bool operator==(const ListedVoice&) const = default;
};

class NarrationVoiceSetting {
public:
    static constexpr std::string_view appIdentifier = PlatformKit::Defaults::applicationSuite;
    static constexpr std::string_view key = "narrationVoice";
    static constexpr std::string_view perProviderKey = "narrationVoices";

    explicit NarrationVoiceSetting(PlatformKit::Defaults defaults) : defaults_(std::move(defaults)) {}
    // Over the settings store every process of the system shares.
    static NarrationVoiceSetting app() { return NarrationVoiceSetting(PlatformKit::Defaults::application()); }
    const PlatformKit::Defaults& defaults() const { return defaults_; }

    // The chosen voice; none when nothing usable is stored.
    std::optional<NarrationVoice> read() const;
    // Stores the voice and remembers it as its provider's last voice; none removes only
    // the chosen voice.
    void write(const std::optional<NarrationVoice>& voice);
    // The last voice chosen for the provider.
    std::optional<NarrationVoice> lastVoice(VoiceProviderID provider) const;
    // {"provider", "voice"[, "name"]}.
    static DodedaZid::JSONObject dictionary(const NarrationVoice& voice);

private:
    PlatformKit::Defaults defaults_;
};

class MusicGenerationSetting {
public:
    static constexpr std::string_view key = "musicGeneration";

    explicit MusicGenerationSetting(PlatformKit::Defaults defaults) : defaults_(std::move(defaults)) {}
    static MusicGenerationSetting app() { return MusicGenerationSetting(PlatformKit::Defaults::application()); }
    // False unless true is stored.
    bool isOn() const;
    void write(bool on);

private:
    PlatformKit::Defaults defaults_;
};

namespace OpenAIVoices {

// Marin, Cedar, Alloy, Ash, Ballad, Coral, Echo, Sage, Shimmer, Verse.
const std::vector<ListedVoice>& voices();
// Why the voice cannot speak through OpenAI Realtime; none when it can.
std::optional<std::string> voiceProblem(std::string_view voice);

} // namespace OpenAIVoices

namespace GeminiVoices {

// The thirty Gemini voices with their characters ("Zephyr", "Bright").
const std::vector<ListedVoice>& voices();

} // namespace GeminiVoices

} // namespace VudodUro

template <>
struct std::hash<VudodUro::NarrationVoice> {
    std::size_t operator()(const VudodUro::NarrationVoice& voice) const noexcept;
};
