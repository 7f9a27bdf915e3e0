#pragma once
// Ordering texts the way a person of a language expects ("en": "a" before "B", accents
// after the plain letter), as opposed to the code-unit order of documents and keys.
#include <string_view>

namespace PlatformKit {

// Below 0, 0 or above 0 as a sorts before, with or after b under the locale's collation
// (ICU's default strength). The collator of each locale is made once and shared.
int compareInLocale(std::string_view a, std::string_view b, std::string_view locale);

// The order of names in a file browser, in the process's default locale: letters compared
// without regard to case, runs of digits by their value ("Brand 2" before "Brand 10").
int compareLikeFileBrowser(std::string_view a, std::string_view b);

} // namespace PlatformKit
