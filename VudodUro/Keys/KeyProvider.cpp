#include "VudodUro/Keys/KeyProvider.h"

namespace VudodUro {

std::string_view toString(KeyProvider provider) {
    switch (provider) {
    case KeyProvider::elevenLabs: return "elevenlabs";
    case KeyProvider::openAI: return "openai";
    case KeyProvider::gemini: return "gemini";
    case KeyProvider::soniox: return "soniox";
    }
    return "";
}

std::optional<KeyProvider> parseKeyProvider(std::string_view word) {
    for (const KeyProvider provider : allKeyProviders)
        if (toString(provider) == word)
            return provider;
    return std::nullopt;
}

std::string_view displayName(KeyProvider provider) {
    switch (provider) {
    case KeyProvider::elevenLabs: return "ElevenLabs";
    case KeyProvider::openAI: return "OpenAI";
    case KeyProvider::gemini: return "Gemini";
    case KeyProvider::soniox: return "Soniox";
    }
    return "";
}

} // namespace VudodUro
