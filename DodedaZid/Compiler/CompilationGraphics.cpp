#include "DodedaZid/Compiler/CompilationGraphics.h"

namespace DodedaZid {

const CompilationGraphics::Pointer CompilationGraphics::promoPointer{PointerStyle::hand, 2.0};

std::optional<JSONObject> CompilationGraphics::canvasFor(const std::optional<JSONObject>& canvas,
                                                         const std::optional<std::string>& kind) {
    if (!kind || *kind != "promo")
        return canvas;
    JSONObject adapted = canvas.value_or(JSONObject{});
    const JSONValue* cursorValue = adapted["cursor"];
    JSONObject cursor = cursorValue && cursorValue->objectValue() ? *cursorValue->objectValue() : JSONObject{};
    if (!cursor["style"])
        cursor.set("style", JSONValue(std::string(toString(promoPointer.style))));
    if (!cursor["size"])
        cursor.set("size", JSONValue(promoPointer.size));
    adapted.set("cursor", JSONValue(std::move(cursor)));
    return adapted;
}

CompilationGraphics CompilationGraphics::forKind(const std::optional<std::string>& kind) const {
    CompilationGraphics copy = *this;
    copy.canvas = canvasFor(canvas, kind);
    return copy;
}

} // namespace DodedaZid
