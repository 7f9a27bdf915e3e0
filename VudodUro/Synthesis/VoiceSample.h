#pragma once
// The short sentence a voice speaks before the person picks it, in sixty languages, the
// language a provider speaks it in, and the spoken sample as a WAV file.
#include "VudodUro/Synthesis/VoiceProvider.h"

#include <cstdint>
#include <map>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace VudodUro::VoiceSample {

inline constexpr std::string_view text =
    "To add a page, click the plus button, type a name, and press Return. The new page opens right away.";

// The sentences by base language ("af" … "zh"); the English one is `text`.
const std::map<std::string, std::string, std::less<>>& texts();
// The sentence of the tag's base language, else the English one.
std::string textFor(std::string_view language);
// The language the provider speaks the sample in: "en" for Kokoro; the tag when there is
// a sentence for its language; else "en".
std::string language(std::string_view tag, VoiceProviderID provider);
// The sample spoken by the provider (neither cleaned nor trimmed) as a canonical WAV file:
// 48 kHz mono 16-bit PCM. The provider's and the decoder's failures are raised.
std::vector<std::uint8_t> make(const std::string& voice, const VoiceSettings& settings, const VoiceProvider& provider,
                               std::string_view languageTag, std::stop_token stop = {});

} // namespace VudodUro::VoiceSample
