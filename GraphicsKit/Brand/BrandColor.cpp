#include "GraphicsKit/Brand/BrandColor.h"

#include "PlatformKit/Text/ASCIICase.h"

#include "DodedaZid/JSON/JSNumbers.h"
#include "PlatformKit/Text/WhiteSpace.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

namespace GraphicsKit {

namespace {

double clampAlpha(double alpha) {
    if (std::isnan(alpha))
        return 0;
    return std::clamp(alpha, 0.0, 1.0);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A whole piece read as strtod reads it in the C locale; none unless every byte is used.
std::optional<double> cNumber(const std::string& piece) {
    if (piece.empty() || std::isspace(static_cast<unsigned char>(piece.front())))
        return std::nullopt;
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    char* end = nullptr;
    const double value = ::strtod_l(piece.c_str(), &end, cLocale);
    if (end != piece.c_str() + piece.size())
        return std::nullopt;
    return value;
}

std::uint8_t roundedByte(double value) {
    return static_cast<std::uint8_t>(std::round(std::clamp(value, 0.0, 255.0)));
}

std::optional<std::uint8_t> channel(const std::string& piece) {
    if (piece.ends_with('%')) {
        auto v = cNumber(piece.substr(0, piece.size() - 1));
        if (!v)
            return std::nullopt;
        return *v >= 0 ? roundedByte(std::min(*v, 100.0) * 2.55) : 0;
    }
    auto v = cNumber(piece);
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return *v >= 0 ? roundedByte(std::min(*v, 255.0)) : 0;
}

std::optional<double> alphaPiece(const std::string& piece) {
    if (piece.ends_with('%')) {
        auto v = cNumber(piece.substr(0, piece.size() - 1));
        if (!v)
            return std::nullopt;
        return *v / 100;
    }
    auto v = cNumber(piece);
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return *v;
}

std::optional<BrandColor> parse(const std::string& text) {
    if (text == "white")
        return BrandColor::white;
    if (text == "black")
        return BrandColor::black;
    if (text == "transparent")
        return BrandColor(0, 0, 0, 0);
    if (text.starts_with('#')) {
        const std::string_view digits = std::string_view(text).substr(1);
        std::vector<int> values;
        for (char c : digits) {
            const int v = hexValue(c);
            if (v < 0)
                return std::nullopt;
            values.push_back(v);
        }
        std::array<int, 4> bytes = {0, 0, 0, 255};
        if (values.size() == 3 || values.size() == 4) {
            for (std::size_t i = 0; i < values.size(); ++i)
                bytes[i] = values[i] * 17;
        } else if (values.size() == 6 || values.size() == 8) {
            for (std::size_t i = 0; i < values.size() / 2; ++i)
                bytes[i] = values[2 * i] * 16 + values[2 * i + 1];
        } else {
            return std::nullopt;
        }
        const double alpha = (values.size() == 4 || values.size() == 8) ? bytes[3] / 255.0 : 1.0;
        return BrandColor(static_cast<std::uint8_t>(bytes[0]), static_cast<std::uint8_t>(bytes[1]),
                          static_cast<std::uint8_t>(bytes[2]), alpha);
    }
    std::string_view inner;
    if (text.starts_with("rgba(") && text.ends_with(')'))
        inner = std::string_view(text).substr(5, text.size() - 6);
    else if (text.starts_with("rgb(") && text.ends_with(')'))
        inner = std::string_view(text).substr(4, text.size() - 5);
    else
        return std::nullopt;
    std::vector<std::string> pieces;
    std::string current;
    for (char c : inner) {
        if (c == ',' || c == ' ' || c == '/') {
            if (!current.empty())
                pieces.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        pieces.push_back(std::move(current));
    if (pieces.size() != 3 && pieces.size() != 4)
        return std::nullopt;
    std::array<std::uint8_t, 3> channels{};
    for (std::size_t i = 0; i < 3; ++i) {
        auto c = channel(pieces[i]);
        if (!c)
            return std::nullopt;
        channels[i] = *c;
    }
    double alpha = 1;
    if (pieces.size() == 4) {
        auto a = alphaPiece(pieces[3]);
        if (!a)
            return std::nullopt;
        alpha = *a;
    }
    return BrandColor(channels[0], channels[1], channels[2], alpha);
}

double linear(std::uint8_t channel) {
    const double s = channel / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

} // namespace

BrandColor::ParseError::ParseError(std::string text)
    : text_(std::move(text)),
      description_("\xE2\x80\x9C" + text_ + "\xE2\x80\x9D is not a colour. Use #rrggbb or rgba(r, g, b, a).") {}

const BrandColor BrandColor::white(255, 255, 255, 1);
const BrandColor BrandColor::black(0, 0, 0, 1);

BrandColor::BrandColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, double alpha)
    : red(red), green(green), blue(blue), alpha(clampAlpha(alpha)) {}

BrandColor BrandColor::fromCSS(std::string_view css) {
    if (auto color = parse(PlatformKit::asciiLowercased(PlatformKit::trimmingWhitespaceAndNewlines(css))))
        return *color;
    throw ParseError(std::string(css));
}

std::string BrandColor::number(double value) { return DodedaZid::jsNumberString(value); }

std::string BrandColor::css() const {
    if (alpha >= 1) {
        static constexpr char hex[] = "0123456789abcdef";
        std::string out = "#";
        for (std::uint8_t c : {red, green, blue}) {
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
        return out;
    }
    return "rgba(" + std::to_string(red) + "," + std::to_string(green) + "," + std::to_string(blue) + "," +
           number(alpha) + ")";
}

std::array<double, 4> BrandColor::components() const {
    return {static_cast<double>(red), static_cast<double>(green), static_cast<double>(blue), alpha};
}

double BrandColor::luminance() const {
    return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

double BrandColor::contrastRatio(const BrandColor& other) const {
    const double a = luminance();
    const double b = other.luminance();
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

BrandColor BrandColor::mixed(const BrandColor& other, double amount) const {
    auto mix = [amount](std::uint8_t a, std::uint8_t b) { return roundedByte(std::round(a + amount * (b - a))); };
    return BrandColor(mix(red, other.red), mix(green, other.green), mix(blue, other.blue),
                      alpha + amount * (other.alpha - alpha));
}

BrandColor BrandColor::withAlpha(double factor) const { return BrandColor(red, green, blue, alpha * factor); }

std::size_t BrandColor::hash() const {
    std::size_t h = std::hash<int>{}(red);
    for (std::size_t part : {std::hash<int>{}(green), std::hash<int>{}(blue),
                             std::hash<double>{}(alpha == 0 ? 0.0 : alpha)})
        h ^= part + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

} // namespace GraphicsKit
