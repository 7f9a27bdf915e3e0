#pragma once
// The control a step of a recording plan acts on: a link or button by the words a viewer
// sees, a field by its label, a page element by a selector or control id, a native control
// by its accessibility identifier, or, for what has no name, a point of the window.
#include "DodedaZid/JSON/JSONValue.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid {

struct StepTarget {
    // How the control is named; the words are the JSON keys.
    enum class Kind { text, label, selector, uiId, pageSelector, identifier, point };
    static const std::array<Kind, 7> allKinds;

    // Where inside a page control's visible box to aim: a named place of the box, or
    // shares of its width and height.
    struct Anchor {
        enum class Form { named, relative };
        Form form = Form::named;
        std::string name;
        double rx = 0;
        double ry = 0;

        static Anchor named(std::string word) { return {Form::named, std::move(word), 0, 0}; }
        static Anchor relative(double rx, double ry) { return {Form::relative, {}, rx, ry}; }
        // center, empty, top, bottom, left, right, top-left, top-right, bottom-left, bottom-right.
        static const std::array<std::string_view, 10> names;

        JSONValue json() const;
        bool operator==(const Anchor& other) const;
    };

    Kind kind = Kind::text;
    std::string value;
    std::optional<std::string> within;
    std::optional<std::string> tag;
    std::optional<std::string> role;
    std::optional<std::vector<double>> point;
    std::optional<std::int64_t> index;
    std::optional<std::int64_t> pageView;
    std::optional<std::string> surface;
    std::optional<std::int64_t> surfaceIndex;
    std::optional<Anchor> at;

    StepTarget() = default;
    StepTarget(Kind kind, std::string value, std::optional<std::string> within = std::nullopt,
               std::optional<std::string> tag = std::nullopt, std::optional<std::string> role = std::nullopt);
    // A point target: the shares x and y of the window's width and height.
    static StepTarget atPoint(double x, double y);

    // The target in a few words for the viewer: "the point 0.5, 0.4", or the name itself.
    std::string name() const;
    JSONValue json() const;

    bool operator==(const StepTarget&) const = default;
};

std::string_view toString(StepTarget::Kind);
std::optional<StepTarget::Kind> parseStepTargetKind(std::string_view);

} // namespace DodedaZid
