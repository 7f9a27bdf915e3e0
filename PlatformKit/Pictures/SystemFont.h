#pragma once
// The system's own font, named once for every text the studio sets without a brand's
// font: Inter, or DejaVu Sans where Inter is missing; Inter Bold for bold text.
namespace PlatformKit {

// The font families as Pango and Fontconfig read them, first choice first.
inline constexpr const char* systemFontFamilies = "Inter, DejaVu Sans";

} // namespace PlatformKit
