#pragma once
// New scenes, title scenes, overlays and narration parts with fresh ids: a kind word, "-"
// and the first twelve characters of the next UUID of the source the caller passes.
#include <string>

#include "DodedaZid/Model/Narration.h"
#include "DodedaZid/Model/Overlay.h"
#include "DodedaZid/Model/Scene.h"
#include "DodedaZid/Model/UUIDSource.h"

namespace DodedaZid {

// A new recorded scene, "scene-" id.
Scene newScene(std::string title, UUIDSource& ids);
// A new title scene: the template's graphic with the title as its one line, over the
// brand's background, 5 seconds for "end" and 4 for the others, with the short holds of
// a title.
Scene newTitleScene(std::string title, const std::string& templateName, UUIDSource& ids);
// A new overlay, "overlay-" id, with one empty line: 3.6 seconds for "panel", else 3.5.
Overlay newOverlay(const std::string& templateName, OverlayStart start, UUIDSource& ids);
// A new narration part, "voice-" id, unanchored.
Narration newNarration(std::string text, UUIDSource& ids);

} // namespace DodedaZid
