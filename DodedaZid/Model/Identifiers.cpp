#include "DodedaZid/Model/Identifiers.h"

namespace DodedaZid {

Scene newScene(std::string title, UUIDSource& ids) { return Scene(Domain::uuid("scene", ids), std::move(title)); }

Scene newTitleScene(std::string title, const std::string& templateName, UUIDSource& ids) {
    Scene scene(Domain::uuid("scene", ids), title);
    scene.kind = "title";
    scene.edit.openingHoldSeconds = 0;
    scene.edit.endingHoldSeconds = 0.4;
    scene.edit.speechLeadSeconds = 0.5;
    Graphic graphic(templateName, templateName == "end" ? 5 : 4, Background("brand"));
    graphic.fields.heading = "";
    graphic.fields.lines = std::vector<std::string>{std::move(title)};
    scene.graphic = std::move(graphic);
    return scene;
}

Overlay newOverlay(const std::string& templateName, OverlayStart start, UUIDSource& ids) {
    Overlay overlay(Domain::uuid("overlay", ids), templateName, std::move(start), templateName == "panel" ? 3.6 : 3.5);
    overlay.fields.lines = std::vector<std::string>{""};
    return overlay;
}

Narration newNarration(std::string text, UUIDSource& ids) { return Narration(Domain::uuid("voice", ids), std::move(text)); }

} // namespace DodedaZid
