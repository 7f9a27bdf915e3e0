#pragma once
// The building blocks of the scene compiler: shots of a recorded source range on the
// output frame clock (plays, sped passages with eased ramps, cuts, held frames), lookups
// between take time and output frame over a scene's shots, and the timing of spoken
// words inside a narration beat.
#include "DodedaZid/Compiler/FrameRate.h"
#include "DodedaZid/JSON/JSONValue.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace DodedaZid {
struct ActionSpan;
struct AnchorWord;
struct SceneCompileInput;
struct ScenePlan;
struct Tutorial;
struct VoiceEntry;
class Scene;
struct Beat;
struct EditCut;
struct Issue;
struct Shot;
struct SpeedSpan;
}

namespace DodedaZid::SceneCompiler {

// The schedule of one recorded scene: its take's picture as shots on the output frame
// clock (edit, holds, cuts, speeds, silent time reduced), its narration as beats on the
// 48 kHz clock placed against the actions they describe, and the issues and warnings
// found. Runs on a thread with a 16 MiB stack when the caller's stack is below 8 MiB.
// Throws StudioError for documents it cannot compile.
ScenePlan compileScene(const SceneCompileInput& input);
// The same compile on the calling thread.
ScenePlan compileSceneHere(const SceneCompileInput& input);
// The schedule of a title scene: one graphic shot that lasts as long as its narration.
ScenePlan compileTitleScene(const Tutorial& tutorial, const Scene& scene, const std::map<std::string, VoiceEntry>& voices);

// Output frames of a source span played sped up: seconds × fps / speed rounded half up, at
// least 1, and one more when that count would play faster than speed.
std::int64_t spedFrames(double seconds, double speed, const FrameRate& rate);

// A stretch of source seconds shown over a whole number of output frames.
struct SpeedPiece {
    double seconds = 0;
    std::int64_t frames = 0;
    bool operator==(const SpeedPiece&) const = default;
};

// A source span played at a speed, cut into pieces that ease into and out of the speed:
// one piece (seconds, spedFrames) when the speed is below 1.5, the ramp is not positive or
// there is nothing to play; otherwise ramp-up pieces of one frame each, a middle piece at
// the full speed and the ramp-up pieces again in reverse order. Every ramp frame plays at
// least at normal speed and never above the speed; the seconds add up to the span.
std::vector<SpeedPiece> speedPieces(double seconds, double speed, double ramp, const FrameRate& rate);

// One play shot of a source range ("recorded-action"), sped up when a speed above 1 really
// shortens it; the speed kept is the one shown after rounding.
Shot play(double start, double end, const FrameRate& rate, const std::string& sceneId, const std::string& sourceId,
          std::optional<double> speed = {});

// The play shots with the edit's speed spans applied (spans sorted by start; an earlier
// span wins where two overlap); other shots unchanged; no spans leave the list as it is.
std::vector<Shot> speedSpans(const std::vector<Shot>& shots, const std::optional<std::vector<SpeedSpan>>& spans,
                             const FrameRate& rate, const std::string& sceneId, const std::string& sourceId,
                             double ramp);

// The size limit of a scene: four hours of output and 5,000 shots. Throws StudioError
// "Scene exceeds the four-hour / 5,000-shot limit." beyond either. Checked after each
// step that lengthens a scene, before anything walks its frames one by one.
void checkSceneLimits(std::int64_t totalFrames, std::size_t shotCount, const FrameRate& rate);

// Consecutive output frames from 0; answers the total.
std::int64_t lay(std::vector<Shot>& shots);

struct Rebuilt {
    std::vector<Shot> shots;
    std::vector<Shot> editorShots;
};
// The editor layout of every shot and the kept (not removed) shots laid out again.
Rebuilt rebuild(const std::vector<Shot>& shots, const FrameRate& rate);

// A source interval [start, end) of seconds.
using CutInterval = std::pair<double, double>;

struct CutResult {
    // The kept shots, laid out from frame 0.
    std::vector<Shot> shots;
    // Every piece, removed ones included, on the editor time line.
    std::vector<Shot> editorShots;
    // One output frame range per removed piece, in the numbering before the cuts.
    std::vector<std::pair<std::int64_t, std::int64_t>> removedFrames;
};
// Splits the shots (of the given source, or any) at the cut intervals and marks the cut
// pieces removed. A later piece's id is the shot's id (or "passage-" and its index) cut to
// 58 UTF-16 units, then "-at" and its first frame within the shot.
CutResult applyCuts(const std::vector<Shot>& shots, const std::vector<CutInterval>& cuts, const FrameRate& rate,
                    const std::optional<std::string>& sourceId);

// Sorted by start and merged where they touch, overlap or lie at most 1e-8 s apart.
std::vector<CutInterval> mergeCutIntervals(const std::vector<CutInterval>& intervals);
// The merged intervals of the cuts whose action is "remove", respectively "trim".
std::vector<CutInterval> cutsUnion(const std::vector<EditCut>& cuts);
std::vector<CutInterval> trimUnion(const std::vector<EditCut>& cuts);

// The source second of the last output frame that a kept play of the source shows and no
// interval cuts; none when everything is cut.
std::optional<double> lastPlayedSeconds(const std::vector<Shot>& shots, const std::vector<CutInterval>& cuts,
                                        const FrameRate& rate, const std::optional<std::string>& sourceId);

// The click ring showing at a source moment: a ring at r shows over [r − 1e-7, r + 0.4 +
// one frame).
std::optional<double> ringAt(const std::vector<double>& rings, double seconds, const FrameRate& rate);

// Inserts count held frames of the picture at `at` into the shot that holds output frame
// `frame` (rounded half up; both ends of a shot count), splitting it there or at the split
// second when that lies earlier inside the first piece; appended when no shot holds the
// frame. Nothing changes for a count below 1 or a frame that is not a number.
void insertHold(std::vector<Shot>& shots, double frame, std::int64_t count, double at, const std::string& reason,
                const std::string& sceneId, const std::string& sourceId, std::optional<double> split = {});

// The recorded action busy at a source second (from its pointer start until it settles).
std::optional<ActionSpan> busyAt(const std::vector<ActionSpan>& spans, double seconds);

// The fractional output frame at which take time t plays: within the first play shot (of
// that source, or any) that covers t, else at the end of the first play shot that ends at
// t; none otherwise.
std::optional<double> sourceFrame(const std::vector<Shot>& shots, double t, const std::optional<std::string>& sourceId);

// The take seconds of the picture shown at an output frame. Throws StudioError
// "No source picture." for an empty list.
double pictureAt(const std::vector<Shot>& shots, double frame, const FrameRate& rate);

// A word made comparable with spoken words: lower-cased, only letters, numbers and full
// stops kept, trailing full stops removed ("Don't" gives "dont", "Node.js" "node.js").
std::string norm(std::string_view text);

// The word object of occurrence (from 0) of a word in a measured word list (objects with
// "text"): exact matches ("node" also matches "node.js"), or prefix matches when there are
// fewer exact ones than asked. None for an empty word or a negative occurrence.
std::optional<JSONValue> spokenWord(const JSONValue* words, std::string_view word, std::int64_t occurrence);

// The "start" of the spoken word, when it is a number.
std::optional<double> wordTime(const JSONValue* words, std::string_view word, std::int64_t occurrence);

// Seconds from the start of a beat's voice to the anchored word (its first piece): the
// measured word's start, or for an estimated voice the share of the text's letters before
// the word times the voice's length.
std::optional<double> wordLead(const Beat& beat, const AnchorWord& word);

// “The first words…” of a text, quoted.
std::string opening(std::string_view text, std::size_t words);

// Appends an issue; the times are rounded to whole milliseconds.
void issue(std::vector<Issue>& issues, std::string code, std::string message,
           std::optional<std::string> narrationId = {}, std::optional<double> outputSeconds = {},
           std::optional<double> sourceSeconds = {});

} // namespace DodedaZid::SceneCompiler
