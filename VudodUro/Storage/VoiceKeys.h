#pragma once
// Content keys of narration takes (what decides how an item sounds, as a SHA-256 of its
// canonical JSON) and the texts spoken just before and after a narration item.
#include "VudodUro/JSON/JSValue.h"

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace VudodUro::VoiceKeys {

// Over the text, the tutorial voice settings without "voiceId", and the item's "audioPath"
// value when one is given (a JSON null included).
std::string voiceKey(const std::string& text, const JSValue& tutorialVoice, const std::optional<JSValue>& audioPath);
std::string deliveryKey(const JSValue& value);
// (previous, next) following the tutorial voice's "continuity": "off", "tutorial" (the
// neighbouring enabled scenes of "sceneOrder" may fill an empty side), or the item's scene
// only. Throws invalidRequest "Narration item no longer exists." when the item is gone.
std::pair<std::string, std::string> continuity(const JSValue& tutorial, const std::map<std::string, JSValue>& scenes,
                                               const std::string& sceneId, const std::string& itemId);

} // namespace VudodUro::VoiceKeys
