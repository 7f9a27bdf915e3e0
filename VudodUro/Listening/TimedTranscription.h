#pragma once
// Timed transcripts (segments and words with times in seconds from the start of the
// audio), the listeners that make them, and the driver that feeds a long 16 kHz recording
// to such a listener in chunks cut at quiet points and joins the results on one time line.
#include "VudodUro/Listening/SpeechTranscriber.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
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
    // A language code; empty when none is known.
    std::string language;
    std::vector<Segment> segments;

    // Every time moved later by seconds.
    TimedTranscript shifted(double seconds) const;
    // Words grouped into segments at pauses of at least `pause`, before a word that would
    // make a segment longer than `longest`, and after a word that ends a sentence.
    static std::vector<Segment> segmentsFromWords(const std::vector<Word>& words, double pause, double longest);

    bool operator==(const TimedTranscript&) const = default;
};

// A listener that also gives times.
class TimedSpeechTranscriber : public SpeechTranscriber {
public:
    // The listener's name as shown to the person.
    virtual std::string displayName() const = 0;
    // The longest stretch of audio one call takes.
    virtual double chunkSeconds() const = 0;
    // Times count from the start of the samples given.
    virtual TimedTranscript transcribeTimed(std::span<const float> samples, const std::optional<std::string>& language,
                                            const std::string& glossary, std::stop_token stop = {}) = 0;
};

namespace TimedTranscription {

// The language code of the person's first preferred language ("en" without one).
std::string systemLanguage();
// A two-letter code for a language code or English language name; "" when none fits.
std::string languageCode(std::string_view nameOrCode);
// Half-open sample ranges of at most maxSeconds (at least one second), cut in the middle of
// the quietest tenth of a second in the last fifth of each chunk.
std::vector<std::pair<std::size_t, std::size_t>> chunkBounds(std::span<const float> pcm16k, double maxSeconds);
// Segments without words tightened to the voiced audio.
TimedTranscript refined(const TimedTranscript& transcript, std::span<const float> pcm16k);
// The whole transcript: chunk by chunk (silent chunks skipped), each result tightened,
// moved to its place and long segments split. progress gets the share of chunks done.
// Throws CancellationError on a stop request and the listener's own errors.
TimedTranscript run(TimedSpeechTranscriber& transcriber, std::span<const float> pcm16k,
                    const std::optional<std::string>& language, const std::string& glossary,
                    const std::function<void(double)>& progress = nullptr, std::stop_token stop = {});

} // namespace TimedTranscription

} // namespace VudodUro
