#pragma once
// The values one edit planning run builds up, and the three passes that read and extend
// them in turn: the automatic range trims, the narration tie repair and the silent window
// edits. The passes only add: nothing they put into `blocked` or `speedBlocked` is taken
// out again.
#include "DodedaZid/Compiler/EditPlanner.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace DodedaZid {
class PatternSearch;
}

namespace DodedaZid::EditPlanner {

struct ScenePlanningState {
    // The input scene with the edits to be replaced taken out.
    Scene workingScene;
    ScenePlan baselinePlan;
    double takeDuration = 0;
    double fps = 0;
    double maxSpeed = 8.0;

    std::vector<ParsedAction> parsed;
    std::vector<double> clickTimes;
    Intervals cursorMoves;
    Intervals staticSpans;
    Intervals waitSpans;
    Intervals readingSpans;
    std::vector<MonitorSection> monitorSections;
    std::vector<WaitInterval> monitorWaits;

    std::vector<EditCut> manualCuts;
    std::vector<SpeedSpan> manualSpeeds;
    std::vector<EditHold> manualHolds;
    double firstManualEdit = 0;
    double lastManualEdit = 0;

    double rangeStart = 0;
    double rangeEnd = 0;
    bool startIsFree = true;
    bool endIsFree = true;
    bool startIsAuto = false;
    bool endIsAuto = false;

    Intervals blocked;
    Intervals speedBlocked;

    std::vector<MeasuredTie> ties;
    std::set<std::string> tieKeys;
    std::map<std::string, double> eventTimes;
    std::set<std::string> tiedEvents;
    std::vector<double> tiePoints;
    std::vector<std::string> narrationTexts;
    std::vector<Atom> atoms;

    std::vector<PlannedCut> prefitCuts;
    std::vector<PlannedCut> silentCuts;
    std::vector<PlannedSpeed> plannedSpeeds;
    std::vector<std::string> notes;
    std::vector<Ask> asks;

    ScenePlanningState(Scene workingScene, ScenePlan baselinePlan)
        : workingScene(std::move(workingScene)), baselinePlan(std::move(baselinePlan)) {}
};

// Moves the free ends of the range past leading set-up and trailing teardown.
void trimRange(ScenePlanningState& state, const SceneInput& input);
// Brings the picture to later tied words of a line by verified cuts and speed-ups, or asks.
void repairTies(ScenePlanningState& state, const SceneInput& input);
// Speeds up, cuts and protects the silent time of the trial compile.
void editSilentWindows(ScenePlanningState& state, const SceneInput& input, const ScenePlan& trialPlan);

// Holds that wait for a job or a result: "waits for", "in progress", "export finishes", …
const PatternSearch& waitingPattern();

// The seconds of start to end that the spans cover, span by span (overlapping spans count
// twice).
double coveredSeconds(const Intervals& spans, double start, double end);

// Rounded to the given power of ten of decimals, halves away from zero.
double roundTo(double value, int decimals);
// A number with a fixed count of decimals, as printf writes it in the C locale ("%.2f"),
// whatever the process locale.
std::string fixed(double value, int decimals);

} // namespace DodedaZid::EditPlanner
