#include "DodedaZid/Model/VoiceKeys.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "DodedaZid/JSON/Hashing.h"
#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/NarrationText.h"
#include "DodedaZid/Model/SceneRules.h"

namespace DodedaZid::Domain {
namespace {

// The text of the nearest part that is not removed, walking from `from` in `step`.
std::string neighbour(const std::vector<Narration>& parts, std::ptrdiff_t from, std::ptrdiff_t step) {
    for (std::ptrdiff_t i = from; i >= 0 && i < static_cast<std::ptrdiff_t>(parts.size()); i += step)
        if (!parts[static_cast<std::size_t>(i)].removed)
            return parts[static_cast<std::size_t>(i)].text;
    return {};
}

JSONValue audioPathOf(const Narration& item) { return item.audioPath ? JSONValue(*item.audioPath) : JSONValue(nullptr); }

JSONObject settingsWithoutVoiceId(const VoiceContext& context) {
    JSONObject settings = context.settings;
    settings.remove("voiceId");
    return settings;
}

} // namespace

VoiceContext voiceContext(const Tutorial& tutorial, const ScenesById& scenes, std::string_view sceneId,
                          std::string_view itemId, std::string_view globalVoiceId) {
    auto scene = scenes.find(sceneId);
    if (scene == scenes.end())
        throw StudioError("Narration item no longer exists.");
    const std::vector<Narration>& parts = scene->second.narration;
    auto item = std::find_if(parts.begin(), parts.end(), [&](const Narration& part) { return part.id == itemId; });
    if (item == parts.end())
        throw StudioError("Narration item no longer exists.");
    const std::ptrdiff_t k = item - parts.begin();

    VoiceContext context{*item, {}, {}, {}};
    const std::string& continuity = tutorial.voice.continuity;
    if (continuity != "off") {
        context.previous = neighbour(parts, k - 1, -1);
        context.next = neighbour(parts, k + 1, +1);
    }
    if (continuity == "tutorial") {
        std::vector<const Scene*> enabled;
        std::optional<std::size_t> here;
        for (const std::string& id : tutorial.sceneOrder) {
            auto found = scenes.find(id);
            if (found == scenes.end() || !found->second.enabled)
                continue;
            if (!here && id == sceneId)
                here = enabled.size();
            enabled.push_back(&found->second);
        }
        if (here) {
            // Only the scene just before or just after is looked at.
            if (context.previous.empty() && *here > 0) {
                const auto& before = enabled[*here - 1]->narration;
                context.previous = neighbour(before, static_cast<std::ptrdiff_t>(before.size()) - 1, -1);
            }
            if (context.next.empty() && *here + 1 < enabled.size())
                context.next = neighbour(enabled[*here + 1]->narration, 0, +1);
        }
    }
    JSONValue settings = tutorial.voice.json();
    JSONObject& object = *settings.objectValue();
    object.set("voiceId", std::string(globalVoiceId));
    object.remove("choice");
    context.settings = object;
    return context;
}

std::string voiceKey(const Tutorial& tutorial, const ScenesById& scenes, std::string_view sceneId,
                     std::string_view itemId, std::string_view globalVoiceId) {
    const VoiceContext context = voiceContext(tutorial, scenes, sceneId, itemId, globalVoiceId);
    JSONObject key;
    key.set("text", NarrationText::plain(context.item.text));
    key.set("settings", settingsWithoutVoiceId(context));
    key.set("audioPath", audioPathOf(context.item));
    return fingerprint(key);
}

std::string contextualVoiceKey(const Tutorial& tutorial, const ScenesById& scenes, std::string_view sceneId,
                               std::string_view itemId, std::string_view globalVoiceId) {
    const VoiceContext context = voiceContext(tutorial, scenes, sceneId, itemId, globalVoiceId);
    JSONObject key;
    key.set("text", context.item.text);
    key.set("settings", settingsWithoutVoiceId(context));
    key.set("previous", context.previous);
    key.set("next", context.next);
    key.set("audioPath", audioPathOf(context.item));
    return fingerprint(key);
}

std::string legacyVoiceKey(const Tutorial& tutorial, const ScenesById& scenes, std::string_view sceneId,
                           std::string_view itemId, std::string_view voiceId) {
    const VoiceContext context = voiceContext(tutorial, scenes, sceneId, itemId, voiceId);
    JSONObject settings = context.settings;
    const std::optional<std::string>& own = context.item.voiceId.value();
    settings.set("voiceId", own && !own->empty() ? *own : std::string(voiceId));
    JSONObject key;
    key.set("text", context.item.text);
    key.set("settings", settings);
    key.set("previous", context.previous);
    key.set("next", context.next);
    key.set("audioPath", audioPathOf(context.item));
    return fingerprint(key);
}

std::int64_t estimatedSamples(std::string_view text, double speed) {
    constexpr std::int64_t least = 28800; // 0.6 seconds
    const double w = static_cast<double>(jsWordCount(text));
    const double x = w * 60 / (speed * 150) * static_cast<double>(SR);
    if (!std::isfinite(x))
        return least;
    const std::optional<std::int64_t> rounded = checkedInt64(jsRound(x));
    return rounded ? std::max(*rounded, least) : least;
}

std::int64_t words(std::string_view text) { return static_cast<std::int64_t>(jsWordCount(text)); }

JSONObject recordingInput(const Tutorial& tutorial, const Scene& scene) {
    JSONObject input;
    input.set("sceneId", scene.id);
    input.set("instructions", scene.instructions);
    input.set("fixture", effectiveFixture(tutorial, scene));
    input.set("requiredState", scene.requiredState);
    input.set("resultState", scene.resultState);
    input.set("capturePolicy", "action-only");
    input.set("timeline", "recorded-media");
    return input;
}

std::string recordingKey(const Tutorial& tutorial, const Scene& scene) { return fingerprint(recordingInput(tutorial, scene)); }

} // namespace DodedaZid::Domain
