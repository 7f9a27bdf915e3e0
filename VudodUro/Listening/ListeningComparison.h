#pragma once
// The judge of a listening check: the expected and the heard text as normalised word lists,
// aligned word by word into differences with a word error rate and a verdict, forgiving
// spacing-only differences and excusing words marked as another language. Also the named
// normalisations, the built-in listening profile and 16 kHz input for every listener.
// Everything here is pure computation: nothing is thrown.
#include "VudodUro/JSON/JSValue.h"
#include "VudodUro/Synthesis/NarrationMarkup.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace VudodUro {

struct ListeningNormalization {
    // Lower-case parts written together when only white space separates them.
    std::vector<std::vector<std::string>> joins;
    // Word replacements after splitting (number words to digits).
    std::map<std::string, std::string> numbers;
    // A difference of spelling only counts as a match (British spellings and further number
    // words mapped, every spacing-only difference forgiven).
    bool spellingOnlyIsMatch = false;
    // Words that sound alike match: "%" read as percent, apostrophes dropped, spoken numbers
    // as digits, spacing-only differences forgiven except for strict words.
    bool soundsAlike = true;
    // Normalised words whose spacing must be heard exactly.
    std::set<std::string> strictWords;

    // The normalised glossary names, each written together.
    std::set<std::string> strictWordsFromGlossary(std::string_view glossary) const;

    static const ListeningNormalization& studio();
    static ListeningNormalization javaScriptStudio();
    static const ListeningNormalization& generic();
    static const std::map<std::string, std::string>& studioNumbers();
    static const std::map<std::string, std::string>& moreNumbers();
    static const std::map<std::string, std::string>& usSpelling();

    bool operator==(const ListeningNormalization&) const = default;
};

struct ListeningProfile {
    // The comma-separated names the listener is told about; they also decide strict words.
    std::string glossary;
    ListeningNormalization normalization;

    static const ListeningProfile& fernhale();
    bool operator==(const ListeningProfile&) const = default;
};

struct ListeningDifference {
    enum class Operation { substitute, missing, extra };

    Operation op = Operation::substitute;
    std::optional<std::string> expected;
    std::optional<std::string> heard;
    // The position in the normalised expected word list.
    std::int64_t at = 0;

    static std::string_view rawValue(Operation op);
    static std::optional<Operation> operation(std::string_view rawValue);

    // {"op", "expected"?, "heard"?, "at"}; none for an object that does not fit.
    static std::optional<ListeningDifference> fromJSON(const JSValue& json);
    JSValue jsonValue() const;

    bool operator==(const ListeningDifference&) const = default;
};

struct ListeningComparisonResult {
    enum class Status { match, mismatch };

    // Errors per expected word (at least 1), with three fraction digits.
    double wordErrorRate = 0;
    std::vector<ListeningDifference> differences;
    Status status = Status::match;
    // There are errors, yet both word lists written together are the same text.
    bool differsOnlyInSpacing = false;

    static std::string_view rawValue(Status status) { return status == Status::match ? "match" : "mismatch"; }
    bool operator==(const ListeningComparisonResult&) const = default;
};

namespace ListeningComparison {

// Lower-cased, folded, joined, punctuation as spaces, split, number words replaced (only
// joins and numbers are read).
std::vector<std::string> words(std::string_view text, const ListeningNormalization& normalization);
// Every occurrence of the parts (white space allowed between them) written together.
std::string applyJoin(const std::vector<std::string>& join, std::string_view text);
// The word list that comparisons use.
std::vector<std::string> compared(std::string_view text, const ListeningNormalization& normalization);
// Spoken numbers and ordinals as digits ("twenty first" gives "21st").
std::vector<std::string> numberPhrases(const std::vector<std::string>& words);
// Word-level Levenshtein alignment: the distance and the differences in expected order.
std::pair<std::int64_t, std::vector<ListeningDifference>> diff(const std::vector<std::string>& expected,
                                                               const std::vector<std::string>& heard);
// The differences left after forgiving runs that read the same written together.
std::vector<ListeningDifference> withoutSpacingOnly(const std::vector<ListeningDifference>& differences,
                                                    const std::set<std::string>& except);
ListeningComparisonResult compare(std::string_view expected, std::string_view heard,
                                  const ListeningNormalization& normalization);
// The result without differences on words the narration marks as another language.
ListeningComparisonResult excusingMarkedWords(const ListeningComparisonResult& result,
                                              const NarrationMarkup::Parsed& narration,
                                              const ListeningNormalization& normalization);

} // namespace ListeningComparison

namespace Resample16k {

// Mono samples at a positive whole-number rate as 16 kHz mono samples: unchanged at 16 kHz,
// the mean of each group at a whole multiple, else linear interpolation.
std::vector<float> convert(std::span<const float> samples, std::int64_t sampleRate);

} // namespace Resample16k

} // namespace VudodUro
