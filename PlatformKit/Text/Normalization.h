#pragma once
// Unicode normalisation: texts that are canonically equivalent (a precomposed "é" and "e"
// followed by a combining accent) compare and sort alike once brought to one form.
#include <string>
#include <string_view>

namespace PlatformKit {

// The canonically composed form (NFC) of UTF-8 text; ill-formed bytes become U+FFFD.
std::string canonicallyComposed(std::string_view text);

} // namespace PlatformKit
