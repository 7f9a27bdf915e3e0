#pragma once
// The sixteen native designs a brand kit may name, each with its one-sentence summary.
#include <array>
#include <optional>
#include <string_view>

namespace GraphicsKit {

enum class BrandDesign {
    editorial, signal, nocturne, bloom, aurora, brutal, swiss, terminal,
    blueprint, riso, noir, synthwave, clarity, chalk, bramel, fernhale
};

inline constexpr std::array<BrandDesign, 16> allBrandDesigns = {
    BrandDesign::editorial, BrandDesign::signal,    BrandDesign::nocturne,  BrandDesign::bloom,
    BrandDesign::aurora,    BrandDesign::brutal,    BrandDesign::swiss,     BrandDesign::terminal,
    BrandDesign::blueprint, BrandDesign::riso,      BrandDesign::noir,      BrandDesign::synthwave,
    BrandDesign::clarity,   BrandDesign::chalk,     BrandDesign::bramel,    BrandDesign::fernhale};

// The design's name as brand.json writes it ("editorial").
std::string_view toString(BrandDesign design);
// Exactly one of the sixteen names (lower case); none for any other text.
std::optional<BrandDesign> parseBrandDesign(std::string_view name);
std::string_view summary(BrandDesign design);

} // namespace GraphicsKit
