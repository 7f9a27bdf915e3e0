#pragma once
// The plain order of texts: by Unicode code points after canonical composition, so that
// canonically equivalent texts sort alike and upper-case ASCII letters come before
// lower-case ones. Names and keys that a person does not see sorted by language use it.
#include <string_view>

namespace PlatformKit {

bool plainTextLess(std::string_view a, std::string_view b);

} // namespace PlatformKit
