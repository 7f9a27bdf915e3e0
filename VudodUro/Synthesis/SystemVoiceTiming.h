#pragma once
// Word timings from a speech engine's word marks: each mark (a sample and a stretch of
// the spoken text) is carried back to the written text through its rewriting, every word
// of the written text gets a start, and a word ends where a long enough silence begins or
// where the next word starts.
#include "VudodUro/Synthesis/Pronunciation.h"
#include "VudodUro/Timing/WordTimings.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace VudodUro {

struct SpeechMarker {
    // The sample where the word starts, at the rate of its samples.
    std::int64_t frame = 0;
    // The word's place in the spoken text, in UTF-16 code units.
    std::int64_t location = 0;
    std::int64_t length = 0;
    bool operator==(const SpeechMarker&) const = default;
};

namespace SystemVoiceTiming {

struct Token {
    std::string text;
    UTF16Range range;
    bool operator==(const Token&) const = default;
};

// The maximal runs of non-white-space scalars, with their UTF-16 ranges.
std::vector<Token> tokenRanges(std::string_view text);
// One timing per word of the written text; none without marks, without a positive rate,
// or when no mark lands on a word.
std::vector<WordTiming> words(std::string_view original, const RewrittenText& rewritten,
                              const std::vector<SpeechMarker>& markers, std::span<const float> samples, double sampleRate);

// Word marks heard in the audio by on-device speech recognition, for an engine that gave
// none: the spoken text's words matched in order to the words heard. None when the
// narration language cannot be heard here, without samples or a positive rate, when the
// recognition fails, or when no word matched.
std::optional<std::vector<SpeechMarker>> heardMarkers(std::string_view spoken, std::span<const float> samples,
                                                      double sampleRate, std::string_view language);
// For each word, the start of the heard word that matches it (lower-cased, letters, marks
// and digits only), looking at most lookahead heard words past the last match.
std::vector<std::optional<double>> matchedStarts(const std::vector<std::string>& words,
                                                 const std::vector<std::pair<std::string, double>>& heard, std::size_t lookahead);

} // namespace SystemVoiceTiming

} // namespace VudodUro
