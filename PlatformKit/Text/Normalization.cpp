#include "PlatformKit/Text/Normalization.h"

#include "PlatformKit/Text/UTF16.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace PlatformKit {

std::string canonicallyComposed(std::string_view text) {
    // ASCII is its own composed form, and nearly every file name is ASCII.
    bool ascii = true;
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return std::string(text);
    const std::u16string units = toUTF16(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return fromUTF16(units);
    const icu::UnicodeString source(units.data(), static_cast<int32_t>(units.size()));
    const icu::UnicodeString composed = nfc->normalize(source, status);
    if (U_FAILURE(status))
        return fromUTF16(units);
    return fromUTF16(std::u16string_view(composed.getBuffer(), static_cast<std::size_t>(composed.length())));
}

} // namespace PlatformKit
