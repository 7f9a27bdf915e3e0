#pragma once
// A brand kit's two font faces, title and body, as fonts at any size and weight a drawing
// asks for. The faces' font files are read into a Fontconfig configuration of the kit's
// own (nothing is installed); a face without a file names a family of the system's fonts,
// with the system font as the substitute for one that is missing. A variable file's
// weight axis ("wght") follows the requested weight; any other face draws every weight
// alike. Fonts are made once per role, weight and size.
#include "GraphicsKit/Brand/BrandKit.h"
#include "GraphicsKit/Canvas/CanvasFont.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _FcConfig FcConfig;

namespace GraphicsKit {

class BrandFontSet {
public:
    // Throws BrandKitError with one problem: "<file>: a kit with font files needs its
    // folder." or "<file> is not a readable font.", the title face's first.
    BrandFontSet(const BrandKit& kit, const std::optional<std::filesystem::path>& folder);
    // Both roles in the system font at the requested standard weight, for drawing
    // without a kit.
    static std::shared_ptr<const BrandFontSet> system();
    ~BrandFontSet();
    BrandFontSet(const BrandFontSet&) = delete;
    BrandFontSet& operator=(const BrandFontSet&) = delete;

    // The font of a canvas font; sizes below 0.01 or not a number become 0.01. Owned by
    // the set.
    const PangoFontDescription* font(const CanvasFont& font) const;
    PangoFontMap* fontMap() const { return fontMap_; }
    // Held around every use of the font map: Pango's font maps are not safe to share
    // between threads. Never held while the drawing lock is taken.
    std::mutex& textLock() const { return textLock_; }
    bool isVariable(FontRole role) const { return faces_[static_cast<int>(role)].variable; }

    // The weight trait (−1 to 1) of the nearest of the nine standard weights; halfway goes
    // to the lower one.
    static double weightTrait(std::int64_t weight);
    static std::int64_t nearestStandardWeight(std::int64_t weight);

private:
    BrandFontSet();
    struct Face {
        std::string family;
        // 0: the requested weight, rounded to a standard one.
        int weight = 400;
        bool variable = false;
    };
    void load(int index, const FontFace& face, const std::optional<std::filesystem::path>& folder);
    void makeFontMap();

    Face faces_[2];
    FcConfig* config_ = nullptr;
    PangoFontMap* fontMap_ = nullptr;
    mutable std::mutex lock_;
    mutable std::mutex textLock_;
    mutable std::unordered_map<CanvasFont, PangoFontDescription*> cache_;
};

} // namespace GraphicsKit
