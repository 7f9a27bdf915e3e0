#pragma once
// How the camera planner weighs a recognised text: its length in user-perceived characters
// once trimmed of white space and line breaks, and whether it holds a letter.
#include <cstddef>
#include <string_view>

namespace DodedaZid::CameraPlanner {

struct TextShape {
    std::size_t characters = 0;
    bool hasLetter = false;
};

TextShape textShape(std::string_view text);

} // namespace DodedaZid::CameraPlanner
