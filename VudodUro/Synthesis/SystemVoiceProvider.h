#pragma once
// The system voices (eSpeak NG) as a speech provider: no network and no key. A request is
// spoken as one text, or, when it marks words of other languages, run by run, each run in
// a voice of its language, joined at 48 kHz; the engine's word events become word timings
// of the written text.
#include "VudodUro/Synthesis/SystemVoiceCatalogue.h"
#include "VudodUro/Synthesis/SystemVoiceTiming.h"
#include "VudodUro/Synthesis/NarrationMarkup.h"
#include "VudodUro/Synthesis/VoiceProvider.h"

#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace VudodUro {

namespace SystemSpeechRenderer {

struct Rendered {
    std::vector<float> samples;
    double sampleRate = 0;
    std::vector<SpeechMarker> markers;
    // The voice that spoke, or "system-settings" when the system's own choice spoke.
    std::string voiceId;
};

struct RunsRendered {
    Rendered rendered;
    // Each marked language with the voice that spoke it, in order of first appearance.
    std::vector<std::pair<std::string, std::string>> languageVoices;
};

// Speaks the text with the named voice (empty: the language's default voice;
// "system-settings": the system's choice for the language, which is that default too).
// Phonetic overrides are spoken from their IPA when every symbol has an eSpeak phoneme;
// otherwise the term is spoken as written. Renders pass the shared gate one at a time.
// Throws invalidRequest "The system voice <id> is not installed." or "No system voice is
// installed for <language>.", audio "The system voice produced no audio." or "The system
// voice did not finish within <seconds> seconds.".
Rendered render(const std::string& spoken, const std::vector<PhoneticOverride>& phonetic, const std::string& voiceId,
                const SystemVoiceSettings& settings, double timeout, std::stop_token stop = {});
// Speaks each run holding a letter or number in its own language and joins them at 48 kHz,
// trimmed at the joins with a pause chosen by the punctuation between them.
RunsRendered renderRuns(const NarrationMarkup::Parsed& parsed, const SynthesisRequest& request,
                        const SystemVoiceSettings& settings, double timeout, std::stop_token stop = {});

// eSpeak's phoneme mnemonics for an IPA transcription; none when a symbol has none.
std::optional<std::string> espeakPhonemes(std::string_view ipa);
// Sound edges in 5 ms windows (240 samples at 48 kHz).
std::int64_t soundStart(std::span<const float> samples, std::int64_t margin);
std::int64_t soundEnd(std::span<const float> samples, std::int64_t margin);
// UTF-16 offsets of the first letter or number and just after the last one (0 without).
std::int64_t firstWordOffset(std::string_view text);
std::int64_t lastWordEnd(std::string_view text);
// Seconds of silence between two runs: 0.45 after ".!?", 0.2 after ",;:—–()", else 0.06.
double joinPause(std::string_view gap);

} // namespace SystemSpeechRenderer

class SystemVoiceProvider final : public VoiceProvider {
public:
    explicit SystemVoiceProvider(double timeout) : timeout_(timeout) {}
    VoiceProviderID id() const override { return VoiceProviderID::system; }
    // Throws invalidRequest "Choose an included narration item with text." and the
    // renderer's failures.
    SynthesizedSpeech synthesize(const SynthesisRequest& request, std::stop_token stop = {}) const override;
    double timeout() const { return timeout_; }

private:
    double timeout_;
};

} // namespace VudodUro
