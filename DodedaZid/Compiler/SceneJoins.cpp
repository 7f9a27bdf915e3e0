#include "DodedaZid/Compiler/SceneJoins.h"

#include "DodedaZid/Compiler/CursorJumps.h"
#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/Model/Transition.h"
#include "PlatformKit/Text/Folding.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace DodedaZid {

namespace {

constexpr std::array<std::pair<SceneJoin::Picture, std::string_view>, 5> pictureWords{{
    {SceneJoin::Picture::continues, "continues"},
    {SceneJoin::Picture::sameApp, "same-app"},
    {SceneJoin::Picture::newPlace, "new-place"},
    {SceneJoin::Picture::graphic, "graphic"},
    {SceneJoin::Picture::unknown, "unknown"},
}};

constexpr std::array<std::pair<SceneJoin::Source, std::string_view>, 5> sourceWords{{
    {SceneJoin::Source::scene, "scene"},
    {SceneJoin::Source::video, "video"},
    {SceneJoin::Source::brand, "brand"},
    {SceneJoin::Source::automaticCut, "automatic-cut"},
    {SceneJoin::Source::none, "none"},
}};

// The application part of a window id: its first piece between "/"s.
std::optional<std::string> applicationOf(const std::string& window) {
    std::size_t at = 0;
    while (at < window.size()) {
        const std::size_t slash = window.find('/', at);
        const std::string piece = window.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        if (!piece.empty())
            return piece;
        if (slash == std::string::npos)
            break;
        at = slash + 1;
    }
    return std::nullopt;
}

bool sameView(const FrameRect& a, const FrameRect& b) {
    const double tolerance = 0.005 * std::max(a.width, b.width);
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.width - b.width) <= tolerance && std::fabs(a.height - b.height) <= tolerance;
}

} // namespace

std::string_view toString(SceneJoin::Picture picture) {
    for (const auto& [value, word] : pictureWords)
        if (value == picture)
            return word;
    return "unknown";
}

std::optional<SceneJoin::Picture> parseSceneJoinPicture(std::string_view word) {
    for (const auto& [value, text] : pictureWords)
        if (text == word)
            return value;
    return std::nullopt;
}

std::string_view toString(SceneJoin::Source source) {
    for (const auto& [value, word] : sourceWords)
        if (value == source)
            return word;
    return "none";
}

std::optional<SceneJoin::Source> parseSceneJoinSource(std::string_view word) {
    for (const auto& [value, text] : sourceWords)
        if (text == word)
            return value;
    return std::nullopt;
}

JSONValue SceneJoin::json() const {
    JSONObject object;
    object.set("before", JSONValue(before));
    object.set("after", JSONValue(after));
    object.set("picture", JSONValue(std::string(toString(picture))));
    object.set("transition", JSONValue(transition));
    object.set("source", JSONValue(std::string(toString(source))));
    if (leftOut)
        object.set("leftOut", JSONValue(*leftOut));
    if (note)
        object.set("note", JSONValue(*note));
    return JSONValue(std::move(object));
}

std::string SceneJoin::description() const {
    std::string what;
    switch (picture) {
    case Picture::continues: what = "the picture goes on (the same window)"; break;
    case Picture::sameApp: what = "another window or tab of the same app"; break;
    case Picture::newPlace: what = "a new place (another app or recording)"; break;
    case Picture::graphic: what = "into or out of a title"; break;
    case Picture::unknown: what = "the recordings do not say whether the picture changes"; break;
    }
    std::string from;
    switch (source) {
    case Source::scene: from = transition + " (the scene's own)"; break;
    case Source::video: from = transition + " (the person's choice for the whole video)"; break;
    case Source::brand: from = transition + " (the brand's)"; break;
    case Source::automaticCut:
        from = "cut (the whole video's " + leftOut.value_or("transition") + " is left out where the picture goes on)";
        break;
    case Source::none: from = "cut"; break;
    }
    return what + "; " + from;
}

const std::set<std::string, std::less<>>& SceneJoins::show() {
    static const std::set<std::string, std::less<>> loud = [] {
        std::set<std::string, std::less<>> ids;
        for (const auto& kind : Transition::library())
            if (kind.group != TransitionKind::Group::quiet)
                ids.insert(kind.id);
        return ids;
    }();
    return loud;
}

SceneJoins::Ends SceneJoins::ends(const ScenePlan& plan, const std::vector<FramingCompiler::ShownTake>& shown) {
    const CursorJumps::ShownById byId = CursorJumps::shownById(shown);
    std::vector<Shot> shots = CursorJumps::onScreen(plan);
    std::erase_if(shots, [](const Shot& shot) { return shot.type == ShotKind::graphic; });
    if (shots.empty())
        return {};
    const auto takeOf = [&](const Shot& shot) -> const FramingCompiler::ShownTake* {
        const auto found = byId.find(shot.sourceId);
        return found == byId.end() ? nullptr : found->second;
    };
    return {takeOf(shots.front()), takeOf(shots.back())};
}

SceneJoin::Picture SceneJoins::picture(const FramingCompiler::ShownTake* from, const FramingCompiler::ShownTake* into,
                                       bool carriesOn) {
    using Picture = SceneJoin::Picture;
    if (!from || !into)
        return Picture::graphic;
    if (from->sourceId == into->sourceId)
        return Picture::continues;
    if (!from->facts || !into->facts)
        return Picture::unknown;
    if (into->facts->continuesTake && from->facts->recorderTake && *into->facts->continuesTake == *from->facts->recorderTake)
        return Picture::continues;
    if (!from->facts->window || !into->facts->window)
        return Picture::unknown;
    const std::string& a = *from->facts->window;
    const std::string& b = *into->facts->window;
    if (a == b)
        return from->facts->page && into->facts->page && !carriesOn ? Picture::sameApp : Picture::continues;
    if (a.starts_with("cdp:") && b.starts_with("cdp:"))
        return Picture::sameApp;
    const auto appA = applicationOf(a);
    const auto appB = applicationOf(b);
    if (!appA || *appA == "-" || !appB)
        return Picture::newPlace;
    return *appA == *appB ? Picture::sameApp : Picture::newPlace;
}

bool SceneJoins::cameraMoves(const ScenePlan& plan, bool atStart, double within) {
    if (!plan.framing || plan.totalFrames <= 0)
        return false;
    const std::int64_t w = jsRoundInt(std::round(within * plan.rate.value));
    const std::int64_t from = atStart ? 0 : plan.totalFrames - w;
    const std::int64_t to = atStart ? w : plan.totalFrames;
    const auto& keys = plan.framing->keys;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const auto& key = keys[i];
        std::int64_t start = key.frame;
        std::int64_t end = 0;
        if (key.follow) {
            end = i + 1 < keys.size() ? keys[i + 1].frame : plan.totalFrames;
        } else {
            if (key.move == FramingMove::cut || key.frames <= 0 || sameView(key.view, keys[i - 1].view))
                continue;
            end = key.frame + key.frames;
        }
        if (start < to && from < end)
            return true;
    }
    return false;
}

std::string SceneJoins::cameraNote(std::string_view transition, bool before, bool after) {
    const TransitionKind* kind = Transition::kind(transition);
    const std::string name = kind ? PlatformKit::lowercased(kind->name) : std::string(transition);
    const char* place = before && after ? "on both sides of it" : before ? "just before it" : "just after it";
    return "A " + name + " moves the picture as the camera does, and the camera moves " + place +
           ": two motions in a row read as a lurch and leave the viewer lost. Use a reveal (circle, window, stripes, "
           "split) or a quiet transition (fade, soft wipe, blur) here, or keep the camera still next to it.";
}

std::optional<std::string> SceneJoins::note(SceneJoin::Picture picture, std::string_view transition,
                                            SceneJoin::Source source) {
    if (transition == "cut")
        return std::nullopt;
    const std::string name(transition);
    if (picture != SceneJoin::Picture::continues) {
        if (show().contains(transition) && picture != SceneJoin::Picture::graphic && source == SceneJoin::Source::scene)
            return "A " + name + " draws attention to itself: in a tutorial keep it for a real change of subject, and "
                                 "keep to one or two kinds of transition in the whole video.";
        return std::nullopt;
    }
    return "The picture goes on across this join, but a " + name +
           " plays over it: over the same screen it reads as a flicker or a needless pause. A cut is seamless here" +
           (source == SceneJoin::Source::scene
                ? " (remove the scene's own transition, unless the person chose it on the timeline)."
                : ".");
}

std::optional<std::string> SceneJoins::mixNote(const std::vector<SceneJoin>& joins) {
    std::set<std::string> kinds;
    for (const auto& join : joins)
        if (join.transition != "cut")
            kinds.insert(join.transition);
    if (kinds.size() < 3)
        return std::nullopt;
    std::string names;
    for (const auto& kind : kinds)
        names += (names.empty() ? "" : ", ") + kind;
    return "The video plays " + std::to_string(kinds.size()) + " kinds of transition (" + names +
           "): keep to one or two, so a transition means one thing.";
}

} // namespace DodedaZid
