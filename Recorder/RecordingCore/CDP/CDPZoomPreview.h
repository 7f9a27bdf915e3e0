#pragma once
// How a browser page would look at other page zooms: one screenshot and a few size facts
// per zoom, taken while the page's size is emulated, and whether the page was found back
// as it was afterwards.
#include <cstdint>
#include <vector>

namespace RecordingCore {

struct CDPZoomPreview {
    static constexpr std::size_t maximumZooms = 4;
    static constexpr double minimumZoom = 0.25;
    static constexpr double maximumZoom = 5;

    struct Entry {
        double zoom = 1;
        double viewportWidth = 0;
        double viewportHeight = 0;
        double documentWidth = 0;
        double documentHeight = 0;
        bool overflowsHorizontally = false;
        bool exact = false;
        std::vector<std::uint8_t> png;

        bool operator==(const Entry&) const = default;
    };

    double currentZoom = 1;
    double pointWidth = 0;
    double pointHeight = 0;
    std::vector<Entry> entries;
    bool restored = false;

    bool operator==(const CDPZoomPreview&) const = default;
};

} // namespace RecordingCore
