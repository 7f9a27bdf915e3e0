#pragma once
// On-device speech recognition (PocketSphinx with its US English model): the timed
// transcript it gives, the recognition locale of a narration language, and 16 kHz input.
#include "VudodUro/Listening/ListeningComparison.h"
#include "VudodUro/Listening/SpeechTranscriber.h"
#include "VudodUro/Listening/TimedTranscription.h"

#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace VudodUro {

namespace SpeechRecognition {

enum class Status { ready, unsupported };

// The locale asked for when none is given.
inline constexpr std::string_view defaultLocale = "en-US";
inline constexpr std::string_view displayName = "this computer's speech recognition";

// The recognition locale of a narration language: "en-US" for English, else the
// language's own base code.
std::string locale(std::string_view narrationLanguage);
// Whether this computer can listen in the locale: the recognizer's model for it is
// installed (US English only).
bool isAvailable(std::string_view locale);
Status status(std::string_view locale);
// The recognizer's model comes with the system's package: nothing is fetched. Throws the
// listening error "This computer's speech recognition is not available here (it needs the
// pocketsphinx-en-us package)." when the locale cannot be heard.
void install(std::string_view locale);

} // namespace SpeechRecognition

// Hears 16 kHz mono samples with the on-device recognizer of one locale. It spells words
// its own way, and its first listen takes no glossary (the recognizer has no vocabulary
// hints, so there is no second listen either).
class PocketSphinxTranscriber : public TimedSpeechTranscriber {
public:
    explicit PocketSphinxTranscriber(std::string locale) : locale_(std::move(locale)) {}

    const std::string& locale() const { return locale_; }
    std::string model() const override { return "pocketsphinx-" + locale_; }
    // The words heard, separated by spaces; expected text and glossary are not used.
    std::string transcribe(std::span<const float> samples, const std::string& expectedText, const std::string& glossary,
                           std::stop_token stop = {}) override;
    using SpeechTranscriber::transcribe;
    bool spellsItsOwnWay() const override { return true; }
    bool firstListenTakesGlossary() const override { return false; }

    // One segment with every word heard (fillers and silences left out) and its times.
    // Throws the listening errors "This computer's speech recognition does not support
    // <locale>." and the install message when the model is missing, and CancellationError
    // on a stop request.
    TimedTranscript transcribeTimed(std::span<const float> samples, std::stop_token stop = {}) const;
    std::string displayName() const override { return std::string(SpeechRecognition::displayName); }
    double chunkSeconds() const override { return 300; }
    // Hears in this transcriber's locale; the language and glossary are not used.
    TimedTranscript transcribeTimed(std::span<const float> samples, const std::optional<std::string>& language,
                                    const std::string& glossary, std::stop_token stop = {}) override {
        (void)language;
        (void)glossary;
        return transcribeTimed(samples, stop);
    }

private:
    std::string locale_;
};

} // namespace VudodUro
