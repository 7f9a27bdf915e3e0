#include "PlatformKit/Text/Folding.h"

#include "PlatformKit/Text/UTF16.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace PlatformKit {

namespace {

icu::UnicodeString unicode(std::string_view text) {
    const std::u16string units = toUTF16(text);
    return icu::UnicodeString(units.data(), static_cast<int32_t>(units.size()));
}

std::string utf8(const icu::UnicodeString& text) {
    return fromUTF16(std::u16string_view(text.getBuffer(), static_cast<std::size_t>(text.length())));
}

} // namespace

std::string lowercased(std::string_view text) {
    icu::UnicodeString value = unicode(text);
    value.toLower(icu::Locale::getRoot());
    return utf8(value);
}

std::string uppercased(std::string_view text) {
    icu::UnicodeString value = unicode(text);
    value.toUpper(icu::Locale::getRoot());
    return utf8(value);
}

char32_t simpleCaseFolded(char32_t scalar) {
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(scalar), U_FOLD_CASE_DEFAULT));
}

std::string foldingCaseAndDiacritics(std::string_view text) {
    icu::UnicodeString value = unicode(text);
    // Folding first, so that a letter whose folded form carries a mark ("İ") loses it too.
    value.foldCase(U_FOLD_CASE_DEFAULT);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return utf8(value);
    const icu::UnicodeString decomposed = nfd->normalize(value, status);
    if (U_FAILURE(status))
        return utf8(value);
    icu::UnicodeString bare;
    for (int32_t at = 0; at < decomposed.length();) {
        const UChar32 scalar = decomposed.char32At(at);
        if (u_charType(scalar) != U_NON_SPACING_MARK)
            bare.append(scalar);
        at += U16_LENGTH(scalar);
    }
    const icu::UnicodeString composed = nfc->normalize(bare, status);
    return utf8(U_FAILURE(status) ? bare : composed);
}

} // namespace PlatformKit
