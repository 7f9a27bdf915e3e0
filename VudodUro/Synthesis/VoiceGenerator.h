#pragma once
// One narration part from request to a take ready to store: the provider speaks, the
// audio is decoded to 48 kHz mono, ElevenLabs endings are cleaned, silence is trimmed with
// the word timings and alignment moved along, and the keys that tell whether the take
// still matches its settings are derived. Handed-in recordings go the same way without a
// provider.
#include "VudodUro/Audio/EncodedAudio.h"
#include "VudodUro/HTTP/HTTPTransport.h"
#include "VudodUro/HTTP/WebSocketTransport.h"
#include "VudodUro/Keys/KeyStore.h"
#include "VudodUro/PostProcessing/TailCleanup.h"
#include "VudodUro/Synthesis/GeneratedVoice.h"
#include "VudodUro/Synthesis/VoiceProvider.h"

#include <memory>
#include <stop_token>
#include <string>

namespace VudodUro {

struct VoiceGenerator {
    // Whether ElevenLabs takes go through the tail cleanup.
    bool cleanTail = true;
    TailCleanupOptions tailCleanupOptions;
    bool trimSilence = true;

    // Throws invalidRequest "<provider> needs <provider> voice settings." before the
    // provider is asked when the settings belong to another provider; passes on the
    // provider's, decoding and cleanup failures; a stop request after the answer drops it
    // with CancellationError.
    GeneratedVoice generate(const SynthesisRequest& request, const VoiceProvider& provider, std::stop_token stop = {}) const;
    // A provider's answer processed; settingsKey stays none.
    GeneratedVoice process(const SynthesizedSpeech& speech) const;
    // A recording no provider made: never cleaned, trimmed when trimSilence is set.
    GeneratedVoice importedVoice(const EncodedAudio& audio, const std::string& origin) const;
};

namespace VoiceProviders {

// The provider client for an id: ElevenLabs and Gemini over the HTTP transport (time-out
// 240 s), OpenAI (240 s) and Soniox (120 s) over the WebSocket transport, the system voice
// (120 s). Kokoro and Qwen come from the shared registry of local providers, or an
// UnavailableLocalProvider when none is registered. A missing transport is the standard
// one; a missing key store holds no keys.
std::shared_ptr<const VoiceProvider> make(VoiceProviderID id, std::shared_ptr<const KeyStore> keys,
                                          std::shared_ptr<const HTTPTransport> transport,
                                          std::shared_ptr<const WebSocketTransport> webSockets = nullptr);

} // namespace VoiceProviders

} // namespace VudodUro
