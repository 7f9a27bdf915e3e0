#pragma once
// What project creation asks of three modules beside the project documents: the clip
// library (whether a target folder is a clip draft, whether the new project may take it
// over, and the voice, brand and language the person chose for the draft), the review
// workflow (the teaching brief's video kind) and the production report (a promo plan's
// beats). Those modules install their operations here when they are built into the
// engine; until one is installed, creation goes on without it: the brief's kind and a
// promo's beats are not checked, and no existing folder counts as a clip draft, so
// creation into one is refused like creation into any existing folder.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/VoiceSettings.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace DodedaZid::ProjectInit {

// What a clip draft's clip set says for the tutorial made from it.
struct DraftSettings {
    std::optional<TutorialVoice> voice;
    std::optional<std::string> brand;
    std::optional<std::string> language;
    bool operator==(const DraftSettings&) const = default;
};

struct Neighbours {
    // The video kind of a brief, with the kind required; throws StudioError.
    std::function<void(const JSONValue& brief)> validateVideoKind;
    // A promo plan's scenes against their beats; throws StudioError.
    std::function<void(const std::vector<JSONValue>& scenes)> checkPromoBeats;
    // The folder holds clips.json and no tutorial.json.
    std::function<bool(const std::string& folder)> isDraft;
    // A draft that holds nothing but its clips, so a project may be made in it.
    std::function<bool(const std::string& folder)> isAdoptable;
    // The draft's clip set; throws when it cannot be read.
    std::function<DraftSettings(const std::string& folder)> readDraft;
};

// The operations in force. Installed once while the engine starts, before any creation
// runs; read without a lock afterwards.
const Neighbours& neighbours();
void install(Neighbours operations);

} // namespace DodedaZid::ProjectInit
