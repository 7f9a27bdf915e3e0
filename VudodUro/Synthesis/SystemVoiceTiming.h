#pragma once
// Word timings from a speech engine's word marks: each mark (a sample and a stretch of
// the spoken text) is carried back to the written text through its rewriting, every word
// of the written text gets a start, and a word ends where a long enough silence begins or
// where the next word starts.
#include "VudodUro/Synthesis/Pronunciation.h"
#include "VudodUro/Timing/WordTimings.h"

#include <cstdint>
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

} // namespace SystemVoiceTiming

} // namespace VudodUro
