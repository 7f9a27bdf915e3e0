#pragma once
// What the system knows of the on-device voices without running their models: the
// Kokoro voices with their shown names, and the seven built-in Qwen voices with the
// descriptions they are designed from and the sentence a Qwen voice is tried with.
#include "VudodUro/Synthesis/NarrationVoice.h"
#include "VudodUro/Synthesis/QwenVoices.h"
#include "VudodUro/Synthesis/SystemVoiceTiming.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VudodUro {

namespace KokoroVoices {

// The twenty-eight voice ids, af_heart first.
const std::vector<std::string>& ids();
// One entry per id: its name, "American English · female" and the like, en-US or en-GB.
const std::vector<ListedVoice>& voices();
// "af_heart" gives "Heart"; none for an id not in the list.
std::optional<std::string> name(std::string_view id);
// The id starts with "b".
bool isBritish(std::string_view id);

} // namespace KokoroVoices

namespace QwenVoices {

struct BuiltIn {
    std::string id;
    std::string name;
    // Who speaks and how, in one line.
    std::string detail;
    // The voice described in the words a Qwen voice is designed from.
    std::string description;
    bool operator==(const BuiltIn&) const = default;
};

// The prefix of the person's own voices; no built-in id has it.
inline constexpr std::string_view ownPrefix = QwenVoiceLibrary::ownPrefix;
inline constexpr std::string_view builtInSampleText =
    "Welcome to this tutorial. In the next few minutes, we'll walk through the new features step by step, so you "
    "can start using them in your own projects right away.";

// Clear narrator, Warm teacher, British presenter, Deep baritone, Upbeat creator, Calm
// Australian, Soft British.
const std::vector<BuiltIn>& builtIn();
std::optional<BuiltIn> builtIn(std::string_view id);
// The built-in English sentence for English, else the sample sentence of the language.
std::string sampleText(std::string_view language);

} // namespace QwenVoices

// Word timings of the on-device models, which report when each token of the spoken text
// starts.
namespace LocalVoiceTiming {

struct TokenStart {
    // UTF-16 offset in the spoken text.
    std::int64_t location = 0;
    double seconds = 0;
};

// Each start becomes a word mark at its sample (nearest, halves away from zero; never
// below 0), then the marks become word timings as the system voices' do.
std::vector<WordTiming> words(std::string_view original, const RewrittenText& rewritten,
                              const std::vector<TokenStart>& starts, std::span<const float> samples, double sampleRate);
std::vector<SystemVoiceTiming::Token> tokens(std::string_view text);
// A rule per distinct hyphenated word (letters only around the hyphens, punctuation at
// its ends left out) that speaks it with spaces for hyphens, in order of appearance.
std::vector<PronunciationRule> hyphenRules(std::string_view text);

} // namespace LocalVoiceTiming

} // namespace VudodUro
