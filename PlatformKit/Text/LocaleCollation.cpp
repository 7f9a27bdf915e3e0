#include "PlatformKit/Text/LocaleCollation.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

namespace PlatformKit {

namespace {

const icu::Collator& collator(std::string_view locale) {
    static std::mutex lock;
    static std::map<std::string, std::unique_ptr<icu::Collator>, std::less<>> collators;
    std::lock_guard guard(lock);
    if (auto found = collators.find(locale); found != collators.end())
        return *found->second;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale(std::string(locale).c_str()), status));
    if (U_FAILURE(status) || !made)
        throw std::runtime_error("ICU has no collator for the locale " + std::string(locale) + ": " + u_errorName(status));
    return *collators.emplace(std::string(locale), std::move(made)).first->second;
}

} // namespace

int compareInLocale(std::string_view a, std::string_view b, std::string_view locale) {
    UErrorCode status = U_ZERO_ERROR;
    // Comparing through a shared collator is safe from several threads at once.
    const UCollationResult result = collator(locale).compareUTF8(
        icu::StringPiece(a.data(), static_cast<int32_t>(a.size())), icu::StringPiece(b.data(), static_cast<int32_t>(b.size())),
        status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("ICU collation failed: ") + u_errorName(status));
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

int compareLikeFileBrowser(std::string_view a, std::string_view b) {
    static const std::unique_ptr<icu::Collator> browser = [] {
        UErrorCode status = U_ZERO_ERROR;
        // Under the C or POSIX locale ICU's default is en_US_POSIX, whose order is that of
        // the ASCII codes; a person's file browser then uses the language-neutral order.
        const icu::Locale& locale = icu::Locale::getDefault();
        const bool posix = std::string_view(locale.getVariant()) == "POSIX";
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(posix ? icu::Locale::getRoot() : locale, status));
        if (U_FAILURE(status) || !made)
            throw std::runtime_error(std::string("ICU has no collator for the default locale: ") + u_errorName(status));
        // Letters without regard to case, accents still counted; digits by their value.
        made->setStrength(icu::Collator::SECONDARY);
        made->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        return made;
    }();
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = browser->compareUTF8(
        icu::StringPiece(a.data(), static_cast<int32_t>(a.size())), icu::StringPiece(b.data(), static_cast<int32_t>(b.size())),
        status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("ICU collation failed: ") + u_errorName(status));
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

} // namespace PlatformKit
