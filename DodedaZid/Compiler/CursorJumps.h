#pragma once
// Jumps of the recorded pointer where the edit makes the picture skip (a cut, a pause, a
// speed-up, a change of take) and at the joins between scenes, reported as framing findings
// that say what causes each jump and how to avoid it.
#include "DodedaZid/Compiler/FrameRate.h"
#include "DodedaZid/Compiler/FramingCompiler.h"
#include "DodedaZid/Compiler/Plan.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace DodedaZid::CursorJumps {

// The smallest reported jump, in points.
inline constexpr double points = 150;
// The transitions that hide the pointer at a join: every kind but "cut" and "fade".
const std::set<std::string, std::less<>>& hidingTransitions();

using ShownById = std::map<std::string, const FramingCompiler::ShownTake*>;
// The shown takes by source id; the first of a repeated source wins.
ShownById shownById(const std::vector<FramingCompiler::ShownTake>& shown);
// The shots on screen: not removed and of at least one frame.
std::vector<Shot> onScreen(const ScenePlan& plan);

// The pointer at one output frame, in points.
// The shot and take it refers to must outlive it.
struct Sample {
    std::int64_t frame = 0;
    const Shot* shot = nullptr;
    const FramingCompiler::ShownTake* take = nullptr;
    double seconds = 0;
    double x = 0;
    double y = 0;
};
// The sample at a frame of a shot (counted from its first output frame).
std::optional<Sample> sample(const Shot& shot, std::int64_t frame, const FrameRate& rate, const ShownById& shown);
// Whether pointer positions of two takes can be measured against each other.
bool comparable(const FramingCompiler::ShownTake& a, const FramingCompiler::ShownTake& b);
// Whether the later take goes on from the earlier one.
bool continues(const FramingCompiler::ShownTake& earlier, const FramingCompiler::ShownTake& later, bool carriesOn);
// The action under way at a moment, else the one that ended last.
const TakeFraming::Action* action(double seconds, const std::optional<TakeFraming>& facts);

// What makes the pointer jump between two samples.
struct Cause {
    enum class Kind { takeChange, sourceJump, inRecording, speedUp };
    Kind kind = Kind::inRecording;
    double factor = 1;
    bool operator==(const Cause&) const = default;
};
Cause cause(const Sample& a, const Sample& b, double fps);

// The jumps inside one scene.
std::vector<FramingCompiler::Finding> findings(const ScenePlan& plan,
                                               const std::vector<FramingCompiler::ShownTake>& shown);
// The jump between one scene's last frame and the next scene's first.
std::optional<FramingCompiler::Finding> joinFinding(const ScenePlan& from,
                                                    const std::vector<FramingCompiler::ShownTake>& fromShown,
                                                    const ScenePlan& to,
                                                    const std::vector<FramingCompiler::ShownTake>& toShown,
                                                    bool carriesOn);
// Adds the findings' messages to the plan's warnings, and the findings to its framing.
void add(const std::vector<FramingCompiler::Finding>& findings, ScenePlan& plan);

} // namespace DodedaZid::CursorJumps
