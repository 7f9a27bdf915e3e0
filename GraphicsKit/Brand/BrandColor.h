#pragma once
// The one colour value of the graphics side: an sRGB colour of three 8-bit channels and a
// fractional alpha, read from and written as CSS colour text ("#rrggbb" when opaque, else
// "rgba(r,g,b,a)"), with the relative luminance, contrast ratio and mixing that the
// brand rules and the designs rest on.
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace GraphicsKit {

struct BrandColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    double alpha = 1;  // not premultiplied; direct setting does not clamp

    // The parser's failure; text is the input exactly as it was given.
    class ParseError : public std::exception {
    public:
        explicit ParseError(std::string text);
        const std::string& text() const noexcept { return text_; }
        // "“<text>” is not a colour. Use #rrggbb or rgba(r, g, b, a)."
        const std::string& description() const noexcept { return description_; }
        const char* what() const noexcept override { return description_.c_str(); }

    private:
        std::string text_;
        std::string description_;
    };

    BrandColor() = default;
    // Alpha is clamped to 0–1; a NaN alpha becomes 0.
    BrandColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, double alpha);
    // Parses CSS colour text: white, black, transparent, #rgb, #rgba, #rrggbb, #rrggbbaa,
    // rgb(...) and rgba(...) with comma, space or slash separators and percentages.
    static BrandColor fromCSS(std::string_view css);

    static const BrandColor white;
    static const BrandColor black;

    std::string css() const;
    std::string description() const { return css(); }
    // The number text of css: whole values without a fraction, others the shortest text
    // that reads back to the same double, in plain notation from 0.0001 upwards.
    static std::string number(double value);

    // red, green and blue as 0–255 values, then alpha.
    std::array<double, 4> components() const;
    // Relative luminance of the channels (sRGB transfer with the 0.04045 threshold);
    // alpha plays no part.
    double luminance() const;
    // (lighter + 0.05) / (darker + 0.05), 1 to 21; alpha plays no part.
    double contrastRatio(const BrandColor& other) const;
    // Moves towards other by amount (0–1): channels rounded halves away from zero, alpha
    // mixed and clamped.
    BrandColor mixed(const BrandColor& other, double amount) const;
    BrandColor withAlpha(double factor) const;

    bool operator==(const BrandColor& other) const {
        return red == other.red && green == other.green && blue == other.blue && alpha == other.alpha;
    }
    std::size_t hash() const;
};

} // namespace GraphicsKit
