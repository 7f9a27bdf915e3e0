#pragma once
// The manual edit of a scene: the editor's time line (every shot of the edit, removed
// passages included) beside the output's, the mappings between them, and the operations
// that take a scene's edit over from the compiler and change it shot by shot. Each
// operation takes a scene and the editing view of its compiled schedule and returns a
// changed copy; the caller stores it.
#include "DodedaZid/Compiler/FrameRate.h"
#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/Model/Scene.h"
#include "DodedaZid/Model/SceneEdit.h"
#include "DodedaZid/Model/UUIDSource.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid::SceneEditing {

// The part of a compiled scene schedule that editing needs.
struct PlanView {
    // The output shots.
    std::vector<Shot> shots;
    // Every shot with its editor frames, removed ones included.
    std::vector<Shot> editorShots;
    FrameRate rate;
    // Narration placed on the output sample clock.
    std::vector<Beat> beats;
    // Narration left out of the video.
    std::vector<Beat> removedNarration;

    PlanView(std::vector<Shot> shots, std::vector<Shot> editorShots, FrameRate rate, std::vector<Beat> beats,
             std::vector<Beat> removedNarration)
        : shots(std::move(shots)), editorShots(std::move(editorShots)), rate(std::move(rate)), beats(std::move(beats)),
          removedNarration(std::move(removedNarration)) {}
    explicit PlanView(const ScenePlan& plan)
        : PlanView(plan.shots, plan.editorShots, plan.rate, plan.beats, plan.removedNarration) {}
};

// A stretch of the editor line, in seconds.
struct Piece {
    double start = 0;
    double end = 0;
    bool operator==(const Piece&) const = default;
};

// A narration clip on the editor line and the lane it is drawn in.
struct LaneClip {
    std::string id;
    double startSeconds = 0;
    double endSeconds = 0;
    std::int64_t lane = 0;
    bool operator==(const LaneClip&) const = default;
};

// The passage fields that can be set, named by the edit shot's keys.
enum class PassageField { startSeconds, endSeconds, atSeconds, durationSeconds, speed };
std::string_view toString(PassageField field);
std::optional<PassageField> parsePassageField(std::string_view word);

// --- The editor time line ---

// The shots with their output and editor frames: every shot takes its frames on the editor
// line; a removed shot takes none on the output line and sits at the cut.
std::vector<Shot> editorLayout(std::vector<Shot> shots, const FrameRate& rate);
// The edit's shots as compiled shots, laid out.
std::vector<Shot> editorLayout(const std::vector<EditShot>& shots, const FrameRate& rate);
// The output frames a shot takes, at least 1. Throws StudioError for a shot whose times
// give no frame count.
std::int64_t shotFrames(const EditShot& shot, const FrameRate& rate);
// Whether a play shot shows fewer output frames than its source has.
bool sped(const EditShot& shot, const FrameRate& rate);
// Source seconds per output frame.
double stepOf(const EditShot& shot, const FrameRate& rate, std::optional<std::int64_t> frames = {});
// Editor seconds to output seconds; a time inside a removed passage maps to its cut.
double editorToOutput(const std::vector<Shot>& shots, double seconds, const FrameRate& rate);
// Output seconds to editor seconds; at a cut, side "left" gives the end of the shot before
// it and any other side the start of the shot after it.
double outputToEditor(const std::vector<Shot>& shots, double seconds, const FrameRate& rate, std::string_view side);
// An output clip from a to b as pieces of the editor line, split where passages were removed.
std::vector<Piece> voicePieces(const std::vector<Shot>& shots, double a, double b, const FrameRate& rate);
// The clips ordered by start (equal starts by id) and spread over lanes without overlap.
std::vector<LaneClip> voiceLanes(const std::vector<LaneClip>& clips);

// --- Manual edit operations ---

// The scene in manual mode with the compiled editor shots as its shots; narration lines
// with a beat get the output anchor of that beat.
Scene captureManual(const Scene& scene, const PlanView& plan, bool includeTail, UUIDSource& ids);
// The part of a shot from output frame `from` to `to` (end exclusive), counted from the
// shot's start; it keeps the shot's id only when it starts there.
EditShot piece(const EditShot& shot, std::int64_t from, std::int64_t to, const FrameRate& rate, UUIDSource& ids);
// Removes the whole frames between two editor times (either order).
Scene removeEditorRange(const Scene& scene, const PlanView& plan, double a, double b, UUIDSource& ids);
// Removes what the video shows of a range of the recording.
Scene removeSourceRange(const Scene& scene, const PlanView& plan, double start, double end, UUIDSource& ids);
// Brings a removed passage back.
Scene restorePassage(const Scene& scene, const PlanView& plan, const std::string& id, UUIDSource& ids);

// Inserts a hold (a frozen picture) of the given length at an output time.
Scene insertHold(const Scene& scene, const PlanView& plan, double seconds, double duration, UUIDSource& ids);
// Whether the hold at index can be slid: continuous plain footage on both sides.
bool canSlideHold(const std::vector<Shot>& shots, std::int64_t index);
// Edge "end" changes a hold's length; edge "start" moves the pause, keeping its length.
Scene resizeHold(const Scene& scene, const PlanView& plan, const std::string& id, std::string_view edge, double target,
                 UUIDSource& ids);
// Sets one field of a passage; a speed of 1 or less clears the speed-up.
Scene updatePassage(const Scene& scene, const PlanView& plan, const std::string& id, PassageField field, double value,
                    UUIDSource& ids);
// Moves a narration line to an output time, snapped to the sample clock.
Scene moveNarration(const Scene& scene, const PlanView& plan, const std::string& id, double seconds, UUIDSource& ids);
// Adds a fit-mode cut that removes a range of the recording, merged with the remove cuts
// it touches; works in either mode without taking the edit over.
Scene addCut(const Scene& scene, double a, double b, UUIDSource& ids);

} // namespace DodedaZid::SceneEditing
