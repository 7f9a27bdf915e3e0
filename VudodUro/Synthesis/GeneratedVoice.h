#pragma once
// A take made by a speech provider or handed in, after decoding and processing, before it
// is stored: canonical samples with their word timings and the facts of how they were made.
#include "VudodUro/JSON/JSValue.h"
#include "VudodUro/Synthesis/VoiceProvider.h"
#include "VudodUro/Timing/WordTimings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace VudodUro {

struct GeneratedVoice {
    // The provider's raw value ("elevenlabs"), or the origin of an import ("agent-import").
    std::string origin;
    // 48 kHz mono after processing.
    std::vector<float> samples;
    // The provider audio before processing.
    std::optional<std::vector<float>> rawSamples;
    std::int64_t originalSampleCount = 0;
    std::vector<WordTiming> words;
    std::optional<JSValue> alignment;
    // The tail-cleanup record with the trim counts.
    JSValue cleanup;
    std::optional<std::int64_t> tailCleanupVersion;
    std::optional<std::int64_t> trimVersion;
    std::optional<std::string> deliveryKey;
    std::optional<std::string> voiceId;
    std::optional<std::string> settingsKey;
    std::optional<SynthesisDiagnostics> diagnostics;
};

} // namespace VudodUro
