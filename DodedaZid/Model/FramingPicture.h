#pragma once
// The person's framing picture for a whole video: whether the camera zooms into the work,
// what lies behind the recording, the margin, the corners, the pointer's look, the pace
// and the single zooms turned off. It is applied to a copy of each scene's framing before
// the scene is compiled, and the part of it that concerns one scene enters that scene's
// compile key.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/Framing.h"
#include "DodedaZid/Model/FramingStyle.h"
#include "DodedaZid/Model/PointerStyle.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid {

// A range of numbers with both ends included.
struct FramingRange {
    double lowerBound;
    double upperBound;
    constexpr bool contains(double value) const { return value >= lowerBound && value <= upperBound; }
};

struct FramingPicture {
    // What lies behind the recording.
    struct Background {
        enum class Kind { image, brand, blur, none };

        Kind kind = Kind::brand;
        std::string image;  // a project-relative picture path, for Kind::image

        static Background ofImage(std::string path);
        static Background brand();
        static Background blur();
        static Background none();

        static Background fromJSON(const JSONValue& json, const std::string& path);
        // "brand", "blur", "none" or {"image": path}.
        JSONValue json() const;

        bool operator==(const Background& other) const;
    };

    // One zoom that the person turned off: the zoom of a take event in a scene.
    struct ZoomOff {
        std::string scene;
        std::string event;
        std::optional<std::string> take;

        ZoomOff() = default;
        ZoomOff(std::string scene, std::string event, std::optional<std::string> take = std::nullopt)
            : scene(std::move(scene)), event(std::move(event)), take(std::move(take)) {}

        static ZoomOff fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;

        bool operator==(const ZoomOff&) const = default;
    };

    // The pointer's look; a member left unset shows its default.
    struct Pointer {
        static constexpr FramingRange sizeRange{0.5, 3};
        static constexpr PointerStyle defaultStyle = PointerStyle::whiteArrow;
        static constexpr double defaultSize = 1.2;
        static constexpr bool defaultHideWhenIdle = true;

        std::optional<PointerStyle> style;
        std::optional<double> size;  // times the recorded cursor
        std::optional<bool> motion;
        std::optional<bool> textCursor;
        std::optional<bool> hideWhenIdle;

        Pointer(std::optional<PointerStyle> style = std::nullopt, std::optional<double> size = std::nullopt,
                std::optional<bool> motion = std::nullopt, std::optional<bool> textCursor = std::nullopt,
                std::optional<bool> hideWhenIdle = std::nullopt)
            : style(style), size(size), motion(motion), textCursor(textCursor), hideWhenIdle(hideWhenIdle) {}

        bool isEmpty() const { return !style && !size && !motion && !textCursor && !hideWhenIdle; }

        static Pointer fromJSON(const JSONValue& json, const std::string& path);
        // The set members in order; an empty pointer gives an empty object.
        JSONValue json() const;

        bool operator==(const Pointer&) const = default;
    };

    static constexpr FramingRange amountRange{0.02, 0.2};
    static constexpr FramingRange cornersRange{0, 40};
    static constexpr std::size_t maximumZoomsOff = 2000;

    bool zoom = true;  // false removes every shot of a framing it is applied to
    Background background = Background::brand();
    std::optional<double> amount;  // the margin, a share of the video's height
    std::vector<ZoomOff> zoomsOff;
    std::optional<FramingStyle> style;
    std::optional<double> corners;   // the recording's corner radius in points
    std::optional<Pointer> pointer;  // never an empty pointer

    FramingPicture() = default;
    // A picture with no style, corners or pointer.
    FramingPicture(bool zoom, Background background, std::optional<double> amount, std::vector<ZoomOff> zoomsOff)
        : zoom(zoom), background(std::move(background)), amount(amount), zoomsOff(std::move(zoomsOff)) {}

    static FramingPicture fromJSON(const JSONValue& json, const std::string& path);
    // "zoom" and "background" always; "amount", "zoomsOff" (when not empty), "style",
    // "corners" and "pointer" when set.
    JSONValue json() const;

    // The framing with the picture's background, margin, corners and pointer applied, and
    // without shots when zoom is off. The picture's style and zoom-offs are not applied.
    Framing applied(const Framing& framing) const;
    // The zoom-offs of one scene, in their order.
    std::vector<ZoomOff> zoomsOffForScene(std::string_view scene) const;
    // The written picture with only that scene's zoom-offs: a change of the picture
    // recompiles exactly the scenes it affects.
    JSONValue key(std::string_view scene) const;

    bool operator==(const FramingPicture&) const = default;
};

} // namespace DodedaZid

template <>
struct std::hash<DodedaZid::FramingPicture::ZoomOff> {
    std::size_t operator()(const DodedaZid::FramingPicture::ZoomOff& zoomOff) const noexcept;
};
