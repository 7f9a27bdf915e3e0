#include "PlatformKit/Text/LocaleNames.h"

#include <algorithm>
#include <array>

#include <unicode/uloc.h>
#include <unicode/ustring.h>

namespace PlatformKit {

namespace {

// The ICU locale id of a tag, or none when ICU cannot read it.
std::optional<std::string> localeID(std::string_view tag) {
    if (tag.empty() || tag.size() > 64 || tag.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string bcp(tag);
    std::replace(bcp.begin(), bcp.end(), '_', '-');
    std::array<char, ULOC_FULLNAME_CAPACITY> id{};
    UErrorCode status = U_ZERO_ERROR;
    int32_t parsed = 0;
    const int32_t length =
        uloc_forLanguageTag(bcp.c_str(), id.data(), static_cast<int32_t>(id.size()), &parsed, &status);
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || length <= 0)
        return std::nullopt;
    return std::string(id.data(), static_cast<std::size_t>(length));
}

std::string utf8(const UChar* units, int32_t length) {
    std::string out(static_cast<std::size_t>(length) * 3 + 1, '\0');
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &written, units, length, &status);
    if (U_FAILURE(status))
        return {};
    out.resize(static_cast<std::size_t>(written));
    return out;
}

template <class Get> std::optional<std::string> displayName(Get get) {
    std::array<UChar, 256> name{};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = get(name.data(), static_cast<int32_t>(name.size()), &status);
    // ICU answers with the code itself, and this warning, when it has no name.
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || status == U_STRING_NOT_TERMINATED_WARNING ||
        length <= 0)
        return std::nullopt;
    return utf8(name.data(), length);
}

std::string safeCode(std::string_view code) {
    std::string out;
    for (const char c : code)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            out += c;
    return out;
}

} // namespace

LanguageTagParts languageTagParts(std::string_view tag) {
    const auto id = localeID(tag);
    if (!id)
        return {};
    std::array<char, ULOC_FULLNAME_CAPACITY> part{};
    LanguageTagParts parts;
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = uloc_getLanguage(id->c_str(), part.data(), static_cast<int32_t>(part.size()), &status);
    if (U_SUCCESS(status) && length > 0)
        parts.language.assign(part.data(), static_cast<std::size_t>(length));
    status = U_ZERO_ERROR;
    length = uloc_getCountry(id->c_str(), part.data(), static_cast<int32_t>(part.size()), &status);
    if (U_SUCCESS(status) && length > 0)
        parts.region.assign(part.data(), static_cast<std::size_t>(length));
    return parts;
}

std::optional<std::string> languageDisplayName(std::string_view code, std::string_view displayLocale) {
    const std::string language = safeCode(code);
    const auto display = localeID(displayLocale);
    if (language.empty() || language.size() != code.size() || !display)
        return std::nullopt;
    return displayName([&](UChar* out, int32_t capacity, UErrorCode* status) {
        return uloc_getDisplayLanguage(language.c_str(), display->c_str(), out, capacity, status);
    });
}

std::optional<std::string> regionDisplayName(std::string_view region, std::string_view displayLocale) {
    const std::string code = safeCode(region);
    const auto display = localeID(displayLocale);
    if (code.empty() || code.size() != region.size() || !display)
        return std::nullopt;
    const std::string locale = "und_" + code;
    return displayName([&](UChar* out, int32_t capacity, UErrorCode* status) {
        return uloc_getDisplayCountry(locale.c_str(), display->c_str(), out, capacity, status);
    });
}

std::optional<std::string> likelyRegion(std::string_view language) {
    const std::string code = safeCode(language);
    if (code.empty() || code.size() != language.size())
        return std::nullopt;
    std::array<char, ULOC_FULLNAME_CAPACITY> full{};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_addLikelySubtags(code.c_str(), full.data(), static_cast<int32_t>(full.size()), &status);
    if (U_FAILURE(status) || length <= 0)
        return std::nullopt;
    std::array<char, ULOC_COUNTRY_CAPACITY> region{};
    status = U_ZERO_ERROR;
    const int32_t regionLength =
        uloc_getCountry(full.data(), region.data(), static_cast<int32_t>(region.size()), &status);
    if (U_FAILURE(status) || regionLength <= 0)
        return std::nullopt;
    return std::string(region.data(), static_cast<std::size_t>(regionLength));
}

} // namespace PlatformKit
