#pragma once
// Language tags read and named from ICU's locale data: the language and region of a tag,
// their display names in a given language, and the region a language is most likely
// spoken in.
#include <optional>
#include <string>
#include <string_view>

namespace PlatformKit {

struct LanguageTagParts {
    // Lower case ("pt"); empty when the tag names no language.
    std::string language;
    // Upper case or digits ("BR", "419"); empty when the tag has none.
    std::string region;
};

// The language and region of a BCP 47 tag; "_" is read as "-".
LanguageTagParts languageTagParts(std::string_view tag);

// The name of a language code ("de") in the language of displayLocale ("en_US" gives
// "German"); none when the locale data has no name for it.
std::optional<std::string> languageDisplayName(std::string_view code, std::string_view displayLocale);
// The name of a region code ("BR") in the language of displayLocale; none when unnamed.
std::optional<std::string> regionDisplayName(std::string_view region, std::string_view displayLocale);

// The region of the likely full form of a language ("de" gives "DE"); none when the
// locale data adds no region.
std::optional<std::string> likelyRegion(std::string_view language);

} // namespace PlatformKit
