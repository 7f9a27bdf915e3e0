#pragma once
// Content keys of what a narration part's voice and a scene's recording depend on. A key
// is the fingerprint of a small object of exactly the facts it follows, so a stored voice
// or take is current while the key it was made under equals the key computed now.
#include "DodedaZid/JSON/JSONValue.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "DodedaZid/Model/SampleRate.h"
#include "DodedaZid/Model/Scene.h"
#include "DodedaZid/Model/Tutorial.h"

namespace DodedaZid::Domain {

// What a part's voice is generated from: the part, the sentences spoken around it (as far
// as the tutorial's continuity reaches) and the voice settings with the voice in use.
struct VoiceContext {
    Narration item;
    std::string previous;
    std::string next;
    JSONObject settings;
};

using ScenesById = std::map<std::string, Scene, std::less<>>;

// Fails with "Narration item no longer exists." when the scene or the part is gone.
VoiceContext voiceContext(const Tutorial& tutorial, const ScenesById& scenes, std::string_view sceneId,
                          std::string_view itemId, std::string_view globalVoiceId);
// The spoken text (language marks removed), the settings without the voice id, and the
// part's audio path: neither the voice id nor the neighbours change it.
std::string voiceKey(const Tutorial& tutorial, const ScenesById& scenes, std::string_view sceneId,
                     std::string_view itemId, std::string_view globalVoiceId);
// The written text and the neighbouring sentences as well.
std::string contextualVoiceKey(const Tutorial& tutorial, const ScenesById& scenes, std::string_view sceneId,
                               std::string_view itemId, std::string_view globalVoiceId);
// The earlier key, with the voice id in the settings: kept to recognise voices stored
// before the current keys.
std::string legacyVoiceKey(const Tutorial& tutorial, const ScenesById& scenes, std::string_view sceneId,
                           std::string_view itemId, std::string_view voiceId);

// The spoken length of a text at a voice speed, in 48 kHz samples: 150 words a minute at
// speed 1, never below 0.6 seconds. A speed of 0 or less gives the 0.6 seconds.
std::int64_t estimatedSamples(std::string_view text, double speed);
// The word count of a text, as the length estimate counts words.
std::int64_t words(std::string_view text);

// What a scene's recording depends on: its id, instructions, effective fixture, required
// and result states, and the capture policy and clock.
JSONObject recordingInput(const Tutorial& tutorial, const Scene& scene);
std::string recordingKey(const Tutorial& tutorial, const Scene& scene);

} // namespace DodedaZid::Domain
