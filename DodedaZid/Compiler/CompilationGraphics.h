#pragma once
// What the brand decides about the graphics of a compile: the video's default transition,
// the identity of the brand's graphics, its canvas settings, where an overlay graphic's box
// lies and the transitions it suggests; adapted to the kind of video.
#include "DodedaZid/Compiler/FrameRect.h"
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/PointerStyle.h"
#include "DodedaZid/Model/Transition.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace DodedaZid {

struct CompilationGraphics {
    // Where an overlay's box lies on the frame; callable from any thread.
    using OverlayBox = std::function<std::optional<FrameRect>(const JSONObject&)>;

    // The pointer of a promotional video: a hand at twice its size.
    struct Pointer {
        PointerStyle style;
        double size = 0;
    };
    static const Pointer promoPointer;

    Transition transition;
    JSONValue identity;
    std::optional<JSONObject> canvas;
    OverlayBox overlayBox;
    std::vector<std::string> suggestedTransitions;

    // A promotional video ("promo") shows the hand pointer at twice its size unless the
    // canvas's "cursor" says otherwise; any other kind keeps the canvas as it is.
    static std::optional<JSONObject> canvasFor(const std::optional<JSONObject>& canvas,
                                               const std::optional<std::string>& kind);
    // A copy whose canvas is adapted to the kind.
    CompilationGraphics forKind(const std::optional<std::string>& kind) const;
};

} // namespace DodedaZid
