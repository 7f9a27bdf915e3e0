#pragma once
// Every picture the pointer movie lays over the frames of a clean take movie: the pointer
// glyph of each shape at the size the movie needs, the click ring, and for a menu showing
// a drawn menu bar and the chain of opened menu panels, each plain and highlighted, with
// the points the pointer travels through. The pointer pictures are the recorder's own
// artwork, each with its hot spot; menu text is set in the system font.
#include "Recorder/RecordingCore/CursorGeometry.h"
#include "Recorder/RecordingCore/MenuPicture.h"
#include "PlatformKit/Pictures/PixelPicture.h"

#include <map>
#include <vector>

namespace RecordingKit {
using PlatformKit::PixelPicture;
}

namespace RecordingKit::CursorArtwork {

// One pointer picture ready to draw.
struct Glyph {
    PixelPicture image;
    // The size in movie pixels at which the image is drawn.
    double width = 0;
    double height = 0;
    // The hot spot in the same pixels, from the glyph's top-left corner.
    double hotX = 0;
    double hotY = 0;
};

// The pointer artwork of one shape: its own size and hot spot, in artwork units.
struct PointerArt {
    double width = 0;
    double height = 0;
    double hotX = 0;
    double hotY = 0;
};
PointerArt pointerArt(RecordingCore::CursorShape shape);

// One menu level of a stage: pictures of the whole panels area that show only this
// level's panel, so that they lie over each other at one place.
struct MenuPanelImages {
    PixelPicture plain;
    PixelPicture highlighted;
};

struct MenuStage {
    PixelPicture barPlain;
    PixelPicture barHighlighted;
    std::vector<MenuPanelImages> panels;
    // Where the panels pictures' top-left corner lies, in pixels from the frame's left
    // and top edges.
    double panelsLeft = 0;
    double panelsTop = 0;
    // Pixels per point.
    double scale = 1;
    // Frame pixels from the top-left corner.
    RecordingCore::CursorPoint titleCenter;
    // Where the pointer rests on each level's chosen row.
    std::vector<RecordingCore::CursorPoint> rowCenters;

    // The pointer's position at a time (seconds on the menu's animation clock) on its
    // way from `start` over the chosen title and rows to `end`.
    RecordingCore::CursorPoint pointerPoint(double time, const RecordingCore::MenuPicture& picture,
                                            const RecordingCore::CursorPoint& start,
                                            const RecordingCore::CursorPoint& end) const;
};

// Every shape's glyph, size pixels high. Throws RecordingError io.
std::map<RecordingCore::CursorShape, Glyph> glyphs(double size);
// A 128 × 128 picture of the image squeezed into 88 × 88 and turned counter-clockwise by
// the angle about the centre. Throws RecordingError io.
PixelPicture rotated(const PixelPicture& image, double angle);
// A 128 × 128 blue ring. Throws RecordingError io.
PixelPicture clickRing();
// Whether the top rows of a frame, where a menu bar goes, are dark.
bool frameAppearsDark(const PixelPicture& frame);
// The drawn menu of a picture at a scale in pixels per point, kept within the frame.
// Throws RecordingError io.
MenuStage menuStage(const RecordingCore::MenuPicture& picture, double scale, bool dark, double frameWidth,
                    double frameHeight);

} // namespace RecordingKit::CursorArtwork
