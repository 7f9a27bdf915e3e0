#include "PlatformKit/Text/CanonicalSearch.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace PlatformKit {

namespace {

const icu::Normalizer2& decomposition() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status) || !nfd)
        throw std::runtime_error(std::string("ICU canonical decomposition is unavailable: ") + u_errorName(status));
    return *nfd;
}

std::u16string decomposed(const icu::Normalizer2& nfd, std::u16string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString source(false, text.data(), static_cast<int32_t>(text.size()));
    const icu::UnicodeString result = nfd.normalize(source, status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("ICU canonical decomposition failed: ") + u_errorName(status));
    return std::u16string(result.getBuffer(), static_cast<std::size_t>(result.length()));
}

} // namespace

std::optional<TextRange> findCanonicallyEquivalent(std::u16string_view text, std::u16string_view needle,
                                                   std::size_t from) {
    if (from > text.size())
        return std::nullopt;
    const icu::Normalizer2& nfd = decomposition();
    const std::u16string target = decomposed(nfd, needle);

    // The text from `from` is cut where decomposition has a boundary, so the decomposed
    // text is the concatenation of its decomposed pieces and each piece's start maps back
    // to a position of the text.
    std::vector<std::size_t> sourceStarts;
    std::vector<std::size_t> decomposedStarts;
    std::u16string decomposedText;
    std::size_t pieceStart = from;
    const auto closePiece = [&](std::size_t end) {
        if (end == pieceStart)
            return;
        sourceStarts.push_back(pieceStart);
        decomposedStarts.push_back(decomposedText.size());
        decomposedText += decomposed(nfd, text.substr(pieceStart, end - pieceStart));
        pieceStart = end;
    };
    std::size_t at = from;
    const auto length = static_cast<int32_t>(text.size());
    while (at < text.size()) {
        int32_t next = static_cast<int32_t>(at);
        UChar32 c;
        U16_NEXT(text.data(), next, length, c);
        if (at > pieceStart && nfd.hasBoundaryBefore(c))
            closePiece(at);
        at = static_cast<std::size_t>(next);
    }
    closePiece(text.size());
    sourceStarts.push_back(text.size());
    decomposedStarts.push_back(decomposedText.size());

    if (target.empty())
        return TextRange{from, 0};
    for (std::size_t k = 0; k + 1 < sourceStarts.size(); ++k) {
        const std::size_t begin = decomposedStarts[k];
        if (decomposedText.compare(begin, target.size(), target) != 0)
            continue;
        const std::size_t end = begin + target.size();
        for (std::size_t m = k + 1; m < decomposedStarts.size() && decomposedStarts[m] <= end; ++m)
            if (decomposedStarts[m] == end)
                return TextRange{sourceStarts[k], sourceStarts[m] - sourceStarts[k]};
    }
    return std::nullopt;
}

bool isLetterMarkOrNumber(char32_t scalar) {
    return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

} // namespace PlatformKit
