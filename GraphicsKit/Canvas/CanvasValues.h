#pragma once
// The values that cross the drawing interface: the enumerated settings with their words,
// fill styles, filters, gradients (shared by reference), images and the text measurer.
#include "GraphicsKit/Brand/BrandColor.h"
#include "GraphicsKit/Canvas/CanvasFont.h"
#include "PlatformKit/Pictures/PixelPicture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace GraphicsKit {

enum class CompositeOperation { sourceOver, multiply, screen, lighter, overlay, softLight, destinationOut, sourceAtop };
enum class TextAlign { left, center, right, start, end };
enum class TextBaseline { alphabetic, top, middle, bottom };
enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };
enum class ImageSmoothingQuality { low, medium, high };

// Each setting to and from its word; a word not in the list (letter case counts) gives no
// value.
std::string_view word(CompositeOperation value);
std::string_view word(TextAlign value);
std::string_view word(TextBaseline value);
std::string_view word(LineCap value);
std::string_view word(LineJoin value);
std::string_view word(ImageSmoothingQuality value);
std::optional<CompositeOperation> compositeOperationNamed(std::string_view word);
std::optional<TextAlign> textAlignNamed(std::string_view word);
std::optional<TextBaseline> textBaselineNamed(std::string_view word);
std::optional<LineCap> lineCapNamed(std::string_view word);
std::optional<LineJoin> lineJoinNamed(std::string_view word);
std::optional<ImageSmoothingQuality> imageSmoothingQualityNamed(std::string_view word);

// A gradient, shared by reference: stops added after it became a fill style still count.
class CanvasGradient {
public:
    struct Linear {
        double x0, y0, x1, y1;
        bool operator==(const Linear&) const = default;
    };
    struct Radial {
        double x0, y0, r0, x1, y1, r1;
        bool operator==(const Radial&) const = default;
    };
    using Geometry = std::variant<Linear, Radial>;
    struct Stop {
        double offset;
        BrandColor color;
        bool operator==(const Stop&) const = default;
    };

    explicit CanvasGradient(Geometry geometry) : geometry_(geometry) {}

    const Geometry& geometry() const { return geometry_; }
    // In the order they were added, unchecked and unsorted.
    const std::vector<Stop>& stops() const { return stops_; }
    void addColorStop(double offset, const BrandColor& color);

    // Called after each added stop; set by a recording canvas.
    std::function<void(double, const BrandColor&)> onAddStop;
    // The gradient's id in a call log; 0 until a recording canvas registers it.
    std::int64_t logID = 0;

private:
    Geometry geometry_;
    std::vector<Stop> stops_;
};

// A colour or a shared gradient.
using FillStyle = std::variant<BrandColor, std::shared_ptr<CanvasGradient>>;

// No filter, or a Gaussian blur whose standard deviation is the radius in output pixels.
struct CanvasFilter {
    std::optional<double> blur;
    static CanvasFilter none() { return {}; }
    static CanvasFilter blurred(double radius) { return {radius}; }
    bool operator==(const CanvasFilter&) const = default;
};

// An immutable picture shared between its users; caches key on its identity.
using CGImage = std::shared_ptr<const PlatformKit::PixelPicture>;

// A named image with the size in canvas units it stands for, with or without pixels.
class CanvasImage {
public:
    // Without a design size the image stands for its pixel size.
    CanvasImage(std::string name, CGImage cgImage, std::optional<std::pair<double, double>> designSize = {});
    CanvasImage(std::string name, double width, double height);

    const std::string& name() const { return name_; }
    double width() const { return width_; }
    double height() const { return height_; }
    const CGImage& cgImage() const { return cgImage_; }

private:
    std::string name_;
    double width_;
    double height_;
    CGImage cgImage_;
};

// The advance width of a text in a font with a letter spacing, in canvas units.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual double width(std::string_view text, const CanvasFont& font, double letterSpacing) const = 0;
};

} // namespace GraphicsKit
