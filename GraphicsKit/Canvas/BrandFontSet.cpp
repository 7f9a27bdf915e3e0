#include "GraphicsKit/Canvas/BrandFontSet.h"

#include "GraphicsKit/Brand/BrandKitError.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Pictures/SystemFont.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cmath>
#include <cstdlib>

namespace GraphicsKit {

namespace {

// Font files are read whole first: only a regular file of a sensible size reaches the
// font library.
constexpr std::uint64_t largestFontFile = 64ull << 20;

} // namespace

std::int64_t BrandFontSet::nearestStandardWeight(std::int64_t weight) {
    std::int64_t best = 100;
    for (std::int64_t candidate = 200; candidate <= 900; candidate += 100)
        if (std::llabs(candidate - weight) < std::llabs(best - weight))
            best = candidate;
    return best;
}

double BrandFontSet::weightTrait(std::int64_t weight) {
    static constexpr double traits[] = {-0.8, -0.6, -0.4, 0, 0.23, 0.3, 0.4, 0.56, 0.62};
    return traits[nearestStandardWeight(weight) / 100 - 1];
}

BrandFontSet::BrandFontSet() = default;

BrandFontSet::BrandFontSet(const BrandKit& kit, const std::optional<std::filesystem::path>& folder)
    : config_(FcConfigCreate()) {
    try {
        load(static_cast<int>(FontRole::title), kit.fonts.title, folder);
        load(static_cast<int>(FontRole::body), kit.fonts.body, folder);
    } catch (...) {
        FcConfigDestroy(config_);
        throw;
    }
    // Faces named by family find the system's fonts.
    if (!kit.fonts.title.file || !kit.fonts.body.file) {
        FcConfigDestroy(config_);
        config_ = FcInitLoadConfigAndFonts();
        for (const FontFace* face : {&kit.fonts.title, &kit.fonts.body})
            if (face->file)
                FcConfigAppFontAddFile(config_, reinterpret_cast<const FcChar8*>((*folder / *face->file).c_str()));
    }
    makeFontMap();
}

void BrandFontSet::load(int index, const FontFace& face, const std::optional<std::filesystem::path>& folder) {
    Face& loaded = faces_[index];
    if (!face.file) {
        loaded.family = face.family + ", " + PlatformKit::systemFontFamilies;
        loaded.weight = static_cast<int>(nearestStandardWeight(face.weight));
        return;
    }
    if (!folder)
        throw BrandKitError({*face.file + ": a kit with font files needs its folder."});
    const std::filesystem::path path = *folder / *face.file;
    const auto unreadable = [&] { return BrandKitError({*face.file + " is not a readable font."}); };
    try {
        PlatformKit::readRegularFile(path, largestFontFile);
    } catch (const std::exception&) {
        throw unreadable();
    }
    FcFontSet* set = FcFontSetCreate();
    const unsigned faces = FcFreeTypeQueryAll(reinterpret_cast<const FcChar8*>(path.c_str()), -1, nullptr, nullptr, set);
    const FcPattern* chosen = nullptr;
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch &&
            face.family == reinterpret_cast<const char*>(family)) {
            chosen = set->fonts[i];
            break;
        }
    }
    if (!chosen && set->nfont > 0)
        chosen = set->fonts[0];
    if (faces == 0 || !chosen) {
        FcFontSetDestroy(set);
        throw unreadable();
    }
    FcChar8* family = nullptr;
    FcPatternGetString(chosen, FC_FAMILY, 0, &family);
    loaded.family = family ? reinterpret_cast<const char*>(family) : face.family;
    double weight = FC_WEIGHT_REGULAR;
    FcPatternGetDouble(chosen, FC_WEIGHT, 0, &weight);
    int fcWeight = 0;
    if (FcPatternGetInteger(chosen, FC_WEIGHT, 0, &fcWeight) == FcResultMatch)
        weight = fcWeight;
    loaded.weight = FcWeightToOpenType(static_cast<int>(weight));
    // The file has a weight axis when Fontconfig lists a variable face of it whose weight
    // is a range.
    for (int i = 0; i < set->nfont && !loaded.variable; ++i) {
        FcBool variable = FcFalse;
        FcRange* range = nullptr;
        double low = 0, high = 0;
        loaded.variable = FcPatternGetBool(set->fonts[i], FC_VARIABLE, 0, &variable) == FcResultMatch && variable &&
                          FcPatternGetRange(set->fonts[i], FC_WEIGHT, 0, &range) == FcResultMatch &&
                          FcRangeGetDouble(range, &low, &high) && low < high;
    }
    FcFontSetDestroy(set);
    FcConfigAppFontAddFile(config_, reinterpret_cast<const FcChar8*>(path.c_str()));
}

void BrandFontSet::makeFontMap() {
    fontMap_ = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap_), config_);
}

std::shared_ptr<const BrandFontSet> BrandFontSet::system() {
    static const std::shared_ptr<const BrandFontSet> shared = [] {
        std::shared_ptr<BrandFontSet> set(new BrandFontSet());
        set->config_ = FcInitLoadConfigAndFonts();
        // Both roles follow the requested weight.
        set->faces_[static_cast<int>(FontRole::title)] = {PlatformKit::systemFontFamilies, 0, false};
        set->faces_[static_cast<int>(FontRole::body)] = {PlatformKit::systemFontFamilies, 0, false};
        set->makeFontMap();
        return set;
    }();
    return shared;
}

BrandFontSet::~BrandFontSet() {
    for (auto& [font, description] : cache_)
        pango_font_description_free(description);
    if (fontMap_)
        g_object_unref(fontMap_);
    if (config_)
        FcConfigDestroy(config_);
}

const PangoFontDescription* BrandFontSet::font(const CanvasFont& font) const {
    std::lock_guard guard(lock_);
    if (const auto found = cache_.find(font); found != cache_.end())
        return found->second;
    const Face& face = faces_[static_cast<int>(font.role)];
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, face.family.c_str());
    const std::int64_t weight = face.weight > 0 && !face.variable ? face.weight : nearestStandardWeight(font.weight);
    pango_font_description_set_weight(description, static_cast<PangoWeight>(weight));
    if (face.variable) {
        // The weight axis follows the request exactly.
        const std::string axis = "wght=" + std::to_string(std::clamp<std::int64_t>(font.weight, 1, 1000));
        pango_font_description_set_variations(description, axis.c_str());
    }
    const double size = font.size >= 0.01 ? font.size : 0.01;
    pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
    cache_.emplace(font, description);
    return description;
}

} // namespace GraphicsKit
