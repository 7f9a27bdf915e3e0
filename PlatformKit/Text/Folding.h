#pragma once
// Case and diacritic folding without a locale, for comparing texts as a person reads them
// and for making ids from titles.
#include <string>
#include <string_view>

namespace PlatformKit {

// The full Unicode lower-case mapping of the root locale ("ÄB" gives "äb").
std::string lowercased(std::string_view text);
// The full Unicode upper-case mapping of the root locale ("straße" gives "STRASSE").
std::string uppercased(std::string_view text);
// The simple (one scalar to one scalar) Unicode case folding of a scalar ("K" gives "k").
char32_t simpleCaseFolded(char32_t scalar);

// The text with its case folded and its accents removed: canonically decomposed, every
// non-spacing mark dropped, composed again and case-folded ("Café" gives "cafe", "Straße"
// gives "strasse"). Ill-formed bytes become U+FFFD.
std::string foldingCaseAndDiacritics(std::string_view text);

} // namespace PlatformKit
