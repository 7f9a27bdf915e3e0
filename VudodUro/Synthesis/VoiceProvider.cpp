#include "VudodUro/Synthesis/VoiceProvider.h"

#include <array>

namespace VudodUro {

namespace {

struct Names {
    VoiceProviderID id;
    const char* raw;
    const char* display;
};

constexpr std::array<Names, 7> names = {{{VoiceProviderID::elevenLabs, "elevenlabs", "ElevenLabs"},
                                         {VoiceProviderID::openAI, "openai", "OpenAI"},
                                         {VoiceProviderID::gemini, "gemini", "Gemini"},
                                         {VoiceProviderID::soniox, "soniox", "Soniox"},
                                         {VoiceProviderID::system, "system", "Mac voice"},
                                         {VoiceProviderID::kokoro, "kokoro", "Kokoro"},
                                         {VoiceProviderID::qwen, "qwen", "Qwen"}}};

} // namespace

std::string toString(VoiceProviderID id) { return names[static_cast<std::size_t>(id)].raw; }

std::string displayName(VoiceProviderID id) { return names[static_cast<std::size_t>(id)].display; }

std::optional<VoiceProviderID> parseVoiceProviderID(std::string_view raw) {
    for (const auto& entry : names)
        if (raw == entry.raw)
            return entry.id;
    return std::nullopt;
}

VoiceProviderID VoiceSettings::provider() const {
    switch (value.index()) {
    case 0: return VoiceProviderID::elevenLabs;
    case 1: return VoiceProviderID::kokoro;
    default: return VoiceProviderID::qwen;
    }
}

} // namespace VudodUro
