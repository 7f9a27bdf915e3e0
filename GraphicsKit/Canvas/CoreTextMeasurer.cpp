#include "GraphicsKit/Canvas/CoreTextMeasurer.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace GraphicsKit {

CoreTextMeasurer::CoreTextMeasurer(std::shared_ptr<const BrandFontSet> fonts)
    : fonts_(fonts ? std::move(fonts) : BrandFontSet::system()) {}

CoreTextMeasurer::Line CoreTextMeasurer::line(std::string_view text, const CanvasFont& font,
                                             double letterSpacing) const {
    std::lock_guard fontsInUse(fonts_->textLock());
    PangoContext* context = pango_font_map_create_context(fonts_->fontMap());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    std::shared_ptr<PangoLayout> layout(pango_layout_new(context), [](PangoLayout* l) { g_object_unref(l); });
    g_object_unref(context);
    pango_layout_set_font_description(layout.get(), fonts_->font(font));
    if (letterSpacing != 0 && std::isfinite(letterSpacing)) {
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes,
                               pango_attr_letter_spacing_new(static_cast<int>(std::lround(letterSpacing * PANGO_SCALE))));
        pango_layout_set_attributes(layout.get(), attributes);
        pango_attr_list_unref(attributes);
    }
    pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    Line result;
    result.layout = layout;
    // Pango spaces the characters apart; the advance after the last one is ours.
    result.width = static_cast<double>(logical.width) / PANGO_SCALE +
                   (letterSpacing != 0 && std::isfinite(letterSpacing) ? letterSpacing : 0);
    result.ascent = static_cast<double>(pango_layout_get_baseline(layout.get())) / PANGO_SCALE;
    result.descent = static_cast<double>(logical.height) / PANGO_SCALE - result.ascent;
    return result;
}

double CoreTextMeasurer::width(std::string_view text, const CanvasFont& font, double letterSpacing) const {
    if (text.empty())
        return 0;
    return line(text, font, letterSpacing).width;
}

} // namespace GraphicsKit
