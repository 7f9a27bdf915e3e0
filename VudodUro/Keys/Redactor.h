#pragma once
// Keeps API keys out of the texts that come back from the speech services before they
// become part of a message: the keys in use and anything shaped like a provider's key are
// replaced by "[redacted key]", and the text is cut to 3000 UTF-16 code units.
#include "VudodUro/Keys/APIKey.h"

#include <string>
#include <string_view>
#include <vector>

namespace VudodUro::Redactor {

inline constexpr std::string_view replacement = "[redacted key]";

std::string sanitize(std::string_view text, const std::vector<APIKey>& secrets);

} // namespace VudodUro::Redactor
