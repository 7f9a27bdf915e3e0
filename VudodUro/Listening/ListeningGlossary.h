#pragma once
// A glossary proposed from a tutorial's title and narration texts: the short title and the
// runs of capitalised words inside sentences, as one comma-separated string.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace VudodUro::ListeningGlossary {

// The most terms a derived glossary holds.
inline constexpr std::size_t limit = 40;

// The terms in the order found, joined with ", "; empty when none was found.
std::string derive(std::string_view title, const std::vector<std::string>& texts);

} // namespace VudodUro::ListeningGlossary
