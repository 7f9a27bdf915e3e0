#pragma once
// On-device speech recognition (PocketSphinx with its US English model): the timed
// transcript it gives, the recognition locale of a narration language, and 16 kHz input.
#include "VudodUro/Listening/ListeningComparison.h"

#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace VudodUro {

struct TimedTranscript {
    struct Word {
        std::string text;
        double start = 0;
        double end = 0;
        bool operator==(const Word&) const = default;
    };
    struct Segment {
        double start = 0;
        double end = 0;
        std::string text;
        std::vector<Word> words;
        bool operator==(const Segment&) const = default;
    };
    std::string language;
    std::vector<Segment> segments;
    bool operator==(const TimedTranscript&) const = default;
};

namespace SpeechRecognition {

// The recognition locale of a narration language: "en-US" for English, else the
// language's own base code.
std::string locale(std::string_view narrationLanguage);
// Whether this computer can listen in the locale: the recognizer's model for it is
// installed (US English only).
bool isAvailable(std::string_view locale);

} // namespace SpeechRecognition

// Hears 16 kHz mono samples with the on-device recognizer of one locale.
class PocketSphinxTranscriber {
public:
    explicit PocketSphinxTranscriber(std::string locale) : locale_(std::move(locale)) {}
    // One segment with every word heard (fillers and silences left out) and its times.
    // Throws listening "On-device listening is not available for <locale>." when the
    // model is missing, and CancellationError on a stop request.
    TimedTranscript transcribeTimed(std::span<const float> samples, std::stop_token stop = {}) const;

private:
    std::string locale_;
};

} // namespace VudodUro
