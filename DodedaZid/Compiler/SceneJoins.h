#pragma once
// The joins between scenes as the compiler settles them: what the picture does across each
// join, which transition plays there and where it came from, and advice on transitions
// that draw attention, play over a continuing picture, meet a moving camera or mix too
// many kinds in one video.
#include "DodedaZid/Compiler/FramingCompiler.h"
#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/JSON/JSONValue.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid {

struct SceneJoin {
    enum class Picture { continues, sameApp, newPlace, graphic, unknown };
    enum class Source { scene, video, brand, automaticCut, none };

    std::string before;
    std::string after;
    Picture picture = Picture::unknown;
    // The transition type that plays, "cut" when none.
    std::string transition = "cut";
    Source source = Source::none;
    // The whole video's transition that was left out at this join.
    std::optional<std::string> leftOut;
    std::optional<std::string> note;

    // "before", "after", "picture", "transition", "source", then "leftOut" and "note" when set.
    JSONValue json() const;
    // What the picture does; where the transition came from.
    std::string description() const;

    bool operator==(const SceneJoin&) const = default;
};

std::string_view toString(SceneJoin::Picture picture);
std::optional<SceneJoin::Picture> parseSceneJoinPicture(std::string_view word);
std::string_view toString(SceneJoin::Source source);
std::optional<SceneJoin::Source> parseSceneJoinSource(std::string_view word);

namespace SceneJoins {

// The transitions that draw attention to themselves: every kind not in the quiet group.
const std::set<std::string, std::less<>>& show();

struct Ends {
    const FramingCompiler::ShownTake* first = nullptr;
    const FramingCompiler::ShownTake* last = nullptr;
};
// The takes a scene shows first and last (none for a graphic or unknown source).
Ends ends(const ScenePlan& plan, const std::vector<FramingCompiler::ShownTake>& shown);
// What the picture does from the take that ends one scene into the take that starts the next.
SceneJoin::Picture picture(const FramingCompiler::ShownTake* from, const FramingCompiler::ShownTake* into,
                           bool carriesOn);
// Whether the scene's camera moves in its first (atStart) or last seconds.
bool cameraMoves(const ScenePlan& plan, bool atStart, double within);
// The advice for a transition next to a moving camera.
std::string cameraNote(std::string_view transition, bool before, bool after);
// The advice about a join's transition, if any.
std::optional<std::string> note(SceneJoin::Picture picture, std::string_view transition, SceneJoin::Source source);
// The advice when a video plays three kinds of transition or more.
std::optional<std::string> mixNote(const std::vector<SceneJoin>& joins);

} // namespace SceneJoins

} // namespace DodedaZid
