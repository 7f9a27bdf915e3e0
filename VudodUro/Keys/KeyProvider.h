#pragma once
// The speech services whose API keys the key store holds, with their provider words (the
// last part of a keyring item's service name) and the names the person reads.
#include <array>
#include <optional>
#include <string_view>

namespace VudodUro {

enum class KeyProvider { elevenLabs, openAI, gemini, soniox };

inline constexpr std::array<KeyProvider, 4> allKeyProviders = {
    KeyProvider::elevenLabs, KeyProvider::openAI, KeyProvider::gemini, KeyProvider::soniox};

// "elevenlabs", "openai", "gemini", "soniox".
std::string_view toString(KeyProvider provider);
// Any other word gives none.
std::optional<KeyProvider> parseKeyProvider(std::string_view word);
// "ElevenLabs", "OpenAI", "Gemini", "Soniox".
std::string_view displayName(KeyProvider provider);

} // namespace VudodUro
