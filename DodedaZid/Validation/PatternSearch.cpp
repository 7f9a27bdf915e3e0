#include "DodedaZid/Validation/PatternSearch.h"

#include "DodedaZid/JSON/StudioError.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace DodedaZid {

namespace {
// Steps of the engine's match clock a search may take before it is given up as no match,
// so that no text can keep a search running for long.
constexpr int32_t searchTimeLimit = 20000;
} // namespace

struct PatternSearch::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

PatternSearch::PatternSearch(std::string_view pattern) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    const auto source = icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size())));
    compiled_ = std::make_unique<Compiled>();
    compiled_->pattern.reset(icu::RegexPattern::compile(source, UREGEX_CASE_INSENSITIVE, parseError, status));
    if (U_FAILURE(status) || !compiled_->pattern)
        throw StudioError("Invalid pattern: " + std::string(pattern));
}

PatternSearch::~PatternSearch() = default;

std::optional<std::string> PatternSearch::firstMatch(std::string_view text) const {
    UErrorCode status = U_ZERO_ERROR;
    const auto input = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(input, status));
    if (U_FAILURE(status) || !matcher)
        return std::nullopt;
    matcher->setTimeLimit(searchTimeLimit, status);
    if (!matcher->find(status) || U_FAILURE(status))
        return std::nullopt;
    const icu::UnicodeString passage = matcher->group(status);
    if (U_FAILURE(status))
        return std::nullopt;
    std::string out;
    passage.toUTF8String(out);
    return out;
}

} // namespace DodedaZid
