#pragma once
// The thumbnail layouts a brand kit offers and the one it uses by default.
#include <string>
#include <vector>

namespace GraphicsKit {

struct BrandKit;

namespace ThumbnailLayouts {

struct Option {
    std::string id;
    std::string name;
    bool operator==(const Option&) const = default;
};

inline constexpr double width = 2880;
inline constexpr double height = 1620;

// Panel, Band, Picture: the layouts drawn without a design.
const std::vector<Option>& drawn();
// "own" first when the kit has its own thumbnail template, then the layouts of its
// thumbnail design, else the drawn layouts.
std::vector<Option> options(const BrandKit& kit);
// The kit's layout when it is offered, else the first offered, else "panel".
std::string defaultLayout(const BrandKit& kit);

} // namespace ThumbnailLayouts

} // namespace GraphicsKit
