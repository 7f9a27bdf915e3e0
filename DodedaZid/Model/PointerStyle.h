#pragma once
// How the synthetic pointer over a recording is drawn. The word is the style's JSON form
// wherever a pointer style is written.
#include <array>
#include <optional>
#include <string_view>

namespace DodedaZid {

enum class PointerStyle { system, arrow, whiteArrow, hand, touch };

inline constexpr std::array<PointerStyle, 5> allPointerStyles = {
    PointerStyle::system, PointerStyle::arrow, PointerStyle::whiteArrow, PointerStyle::hand, PointerStyle::touch};

// "system", "arrow", "white-arrow", "hand" or "touch".
std::string_view toString(PointerStyle style);
// The style of exactly one of the five words; any other word (also "whiteArrow") gives none.
std::optional<PointerStyle> parsePointerStyle(std::string_view word);

} // namespace DodedaZid
