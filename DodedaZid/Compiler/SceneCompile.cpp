#include "DodedaZid/Alignment/TimingHints.h"
#include "DodedaZid/Compiler/AnnotationCompiler.h"
#include "DodedaZid/Compiler/DeepStack.h"
#include "DodedaZid/Compiler/FramingResolution.h"
#include "DodedaZid/Compiler/FramingSuggestion.h"
#include "DodedaZid/Compiler/ResolvedCanvas.h"
#include "DodedaZid/Compiler/MediaMath.h"
#include "DodedaZid/Compiler/Pacing.h"
#include "DodedaZid/Compiler/SceneCompileInput.h"
#include "DodedaZid/Compiler/SceneCompiler.h"
#include "DodedaZid/Compiler/WordHolds.h"
#include "DodedaZid/Edit/SceneEditing.h"
#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/Domain.h"
#include "DodedaZid/Model/NarrationText.h"
#include "DodedaZid/Model/OutputProfile.h"
#include "DodedaZid/Model/QualityContract.h"
#include "DodedaZid/Model/SceneRules.h"
#include "DodedaZid/Model/StableSort.h"
#include "PlatformKit/Text/Folding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_set>

namespace DodedaZid {

namespace {

using namespace SceneCompiler;

constexpr double micro = 0.000001;
constexpr std::size_t smallStack = 8 * 1024 * 1024;
const std::string cannotRemoveEverything =
    "The scene cannot remove every video frame. Exclude the whole scene from the tutorial instead.";

std::string fixed2(double x) {
    return jsToFixed(x, 2);
}

// A count of frames or samples from a document's seconds; refused when it has none.
std::int64_t countOf(double value, const std::string& what) {
    return MediaMath::roundedCount(value, what + " has no frame count.");
}

std::int64_t ceilCount(double value, const std::string& what) {
    if (!std::isfinite(value))
        throw StudioError(what + " has no frame count.");
    return MediaMath::roundedCount(std::ceil(value), what + " has no frame count.");
}

std::string partName(std::size_t number, const std::string& id) {
    return "Narration " + std::to_string(number) + " (" + id + ")";
}

std::string wordLabel(const AnchorWord& word, bool withOccurrence) {
    std::string label = "\u201C" + word.text + "\u201D";
    if (withOccurrence && word.occurrence != 1)
        label += " (time " + std::to_string(word.occurrence) + ")";
    return label;
}

// One compile of a recorded scene: the working values of every phase.
class RecordedScene {
public:
    explicit RecordedScene(const SceneCompileInput& input)
        : input_(input), scene_(input.scene), take_(input.take), edit_(input.scene.edit), rate_(1, 1) {}

    ScenePlan run() {
        validate();
        bounds();
        ringsAndCuts();
        editShots();
        ending();
        checkSceneLimits(lay(shots_), shots_.size(), rate_);
        narration();
        pictureAfterNarration();
        reduce();
        checks();
        return plan();
    }

private:
    const SceneCompileInput& input_;
    const Scene& scene_;
    const Take& take_;
    const SceneEdit& edit_;
    Tutorial tutorial_;
    FrameRate rate_;
    double fps_ = 0;
    double duration_ = 0;
    SourceRange range_;
    std::string path_;
    // The selected source's path when other takes are shown, else none (every shot shows
    // the selected take).
    std::optional<std::string> sourceId_;
    std::vector<double> rings_;
    std::vector<CutInterval> cuts_;
    std::vector<CutInterval> trims_;
    std::vector<CutInterval> cutIntervals_;
    double openingStill_ = 0;
    double endingStill_ = 0;
    std::vector<Shot> shots_;
    std::vector<Shot> editorShots_;
    std::vector<Issue> issues_;
    std::vector<std::string> warnings_;
    std::int64_t total_ = 0;

    // The narration walk.
    std::vector<Beat> beats_;
    std::vector<Beat> walkRemoved_;
    std::vector<Beat> cutRemoved_;
    std::vector<double> wordAnchorTimes_;
    std::vector<WordLanding> landings_;
    Kept kept_;
    std::int64_t previousStart_ = 0;
    std::int64_t previousEnd_ = 0;
    std::optional<double> previousMoment_;
    std::optional<std::vector<Shot>> savedShots_;
    // The source second of the part placed last, when its anchor gave one.
    std::optional<double> anchorSeconds_;
    double heldUntil_ = 0;

    std::optional<Reduction> reduction_;
    bool reductionAdopted_ = false;
    std::map<std::string, double> fixedOverlayStarts_;

    bool fit() const { return edit_.mode == EditMode::fit; }
    std::int64_t samples(double frames) const { return rate_.sample(frames); }
    std::int64_t gapSamples() const { return jsRoundInt(edit_.speechGapSeconds() * 48000); }

    // --- Phase 1 ---
    void validate() {
        tutorial_ = Domain::validateTutorial(input_.tutorial);
        Domain::validateSceneJSON(scene_.json());
        Domain::validateTakeJSON(take_.json());
        if (take_.sceneId != scene_.id)
            throw StudioError("The selected take belongs to a different scene.");
        if (take_.status != "complete")
            throw StudioError("The take has not completed writing.");
        const std::optional<double> duration = input_.source ? input_.source->durationSeconds() : std::nullopt;
        if (!input_.source || input_.source->path() != take_.path || !duration || !std::isfinite(*duration) ||
            !(*duration > 0))
            throw StudioError("The selected source has no valid inspected duration.");
        duration_ = *duration;
        path_ = take_.path;
        if (!input_.otherTakes.empty())
            sourceId_ = path_;
    }

    // --- Phase 2 ---
    void bounds() {
        range_ = Domain::sourceRange(scene_, duration_);
        rate_ = FrameRate::parse(tutorial_.output.fps);
        fps_ = rate_.value;
        if (input_.captureStatus == "stale")
            issue(issues_, "TAKE_STALE",
                  "Recording instructions changed after this take. Review and explicitly accept it or record a new take.");
        else if (input_.captureStatus != "current" && input_.captureStatus != "accepted")
            issue(issues_, "TAKE_UNVERIFIED",
                  "This take has no matching recording-request key. Inspect and accept it before publishing.");
        for (const auto& event : take_.events)
            if (!(event.seconds <= duration_ + 0.001))
                throw StudioError("Event " + event.id + " exceeds the recorded-media duration.");
        for (const auto& cut : edit_.cuts)
            if (!(cut.startSeconds >= range_.start && cut.endSeconds <= range_.end + 0.001))
                throw StudioError("A cut lies outside this scene source range.");
        for (const auto& span : edit_.speed.value_or(std::vector<SpeedSpan>{}))
            if (!(span.startSeconds >= range_.start && span.endSeconds <= range_.end + 0.001))
                throw StudioError("A speed span lies outside this scene source range.");
    }

    // --- Phase 3 ---
    void ringsAndCuts() {
        if (input_.clickRings && input_.clickRings->status == "current")
            rings_ = input_.clickRings->seconds;
        if (input_.clickRings && input_.clickRings->status == "invalid")
            warnings_.push_back("Click rings unavailable (" + input_.clickRings->message.value_or("undefined") +
                                "): held frames were not checked for click rings.");
        cuts_ = cutsUnion(edit_.cuts);
        trims_ = trimUnion(edit_.cuts);
        if (trims_.empty()) {
            cutIntervals_ = cuts_;
        } else {
            std::vector<CutInterval> both = cuts_;
            both.insert(both.end(), trims_.begin(), trims_.end());
            cutIntervals_ = mergeCutIntervals(both);
        }
    }

    double safe(std::optional<double> first, std::optional<double> second, double fallback) const {
        double value = fallback;
        if (first)
            value = *first;
        else if (second && std::isfinite(*second) && range_.start <= *second && *second < range_.end)
            value = *second;
        if (!std::isfinite(value) || value < range_.start || !(value < range_.end))
            throw StudioError("A safe hold-frame choice is outside the scene range.");
        return value;
    }

    bool inCutInterval(double t) const {
        return std::any_of(cutIntervals_.begin(), cutIntervals_.end(),
                           [&](const CutInterval& cut) { return cut.first <= t && t < cut.second; });
    }

    double still(double t, int direction) const {
        if (!ringAt(rings_, t, rate_))
            return t;
        const auto stepped = [&](int d) -> std::optional<double> {
            double value = t;
            for (std::size_t step = 0; step <= rings_.size(); ++step) {
                const std::optional<double> ring = ringAt(rings_, value, rate_);
                if (!ring)
                    break;
                value = d > 0 ? *ring + clickRingSeconds + 1 / fps_ : *ring - 0.25 / fps_;
            }
            if (!ringAt(rings_, value, rate_) && range_.start <= value && value < range_.end - micro &&
                !inCutInterval(value))
                return value;
            return std::nullopt;
        };
        if (const auto value = stepped(direction))
            return *value;
        if (const auto value = stepped(-direction))
            return *value;
        return t;
    }

    Shot holdShot(double at, std::int64_t frames, std::string reason) const {
        Shot shot(ShotKind::hold, frames, std::move(reason), scene_.id, path_);
        shot.atSeconds = at;
        return shot;
    }

    // --- Phase 4 ---
    void editShots() {
        const double openingFrame = safe(edit_.openingFrameSeconds, take_.openingReadySeconds, range_.start);
        openingStill_ = still(openingFrame, -1);
        if (fit()) {
            if (edit_.openingHoldSeconds != 0)
                shots_.push_back(holdShot(openingStill_,
                                          std::max<std::int64_t>(0, countOf(fps_ * edit_.openingHoldSeconds, "The opening hold")),
                                          "opening"));
            const std::vector<EditHold> holds =
                stableSorted(edit_.holds, [](const EditHold& a, const EditHold& b) { return a.atSeconds < b.atSeconds; });
            double cursor = range_.start;
            for (const auto& hold : holds) {
                if (hold.atSeconds < range_.start || hold.atSeconds > range_.end)
                    throw StudioError("An inserted hold is outside the source range.");
                if (cursor < hold.atSeconds)
                    shots_.push_back(play(cursor, hold.atSeconds, rate_, scene_.id, path_));
                const double held =
                    safe(hold.frameSeconds, std::nullopt,
                         std::max(range_.start, std::min(range_.end - micro, hold.atSeconds - 1 / fps_)));
                if (hold.durationSeconds != 0) {
                    Shot shot = holdShot(held,
                                         std::max<std::int64_t>(0, countOf(fps_ * hold.durationSeconds, "Hold " + hold.id)),
                                         "inserted");
                    shot.id = hold.id;
                    shots_.push_back(std::move(shot));
                }
                cursor = hold.atSeconds;
            }
            if (cursor < range_.end)
                shots_.push_back(play(cursor, range_.end, rate_, scene_.id, path_));
            shots_ = speedSpans(shots_, edit_.speed, rate_, scene_.id, path_, edit_.speedRamp(tutorial_.quality ? &*tutorial_.quality : nullptr));
            if (!trims_.empty()) {
                lay(shots_);
                shots_ = applyCuts(shots_, trims_, rate_, path_).shots;
                if (shots_.empty())
                    throw StudioError(cannotRemoveEverything);
                lay(shots_);
            }
        } else {
            if (edit_.shots.empty())
                throw StudioError("The manual scene edit has no video passages.");
            for (const auto& editShot : edit_.shots)
                shots_.push_back(manualShot(editShot));
        }
    }

    Shot manualShot(const EditShot& editShot) const {
        std::string source = path_;
        double lower = range_.start;
        double upper = range_.end;
        if (editShot.take && *editShot.take != take_.id) {
            const auto other = input_.otherTakes.find(*editShot.take);
            const JSONValue* otherPath = other != input_.otherTakes.end() ? other->second.source.object["path"] : nullptr;
            const JSONValue* otherDuration =
                other != input_.otherTakes.end() ? other->second.source.object["durationSeconds"] : nullptr;
            const std::optional<double> seconds = otherDuration ? otherDuration->numberValue() : std::nullopt;
            if (!otherPath || !otherPath->stringValue() || !seconds || !std::isfinite(*seconds) || !(*seconds > 0))
                throw StudioError("Shot " + editShot.id + " shows take " + *editShot.take +
                                  ", which is not a completed take of this scene with an inspected recording.");
            source = *otherPath->stringValue();
            lower = 0;
            upper = *seconds;
        }
        Shot shot;
        if (editShot.type == ShotKind::hold) {
            const double at = editShot.atSeconds.value_or(0);
            if (!(lower <= at && at < upper))
                throw StudioError("A manual held frame is outside the scene range.");
            shot = Shot(ShotKind::hold,
                        std::max<std::int64_t>(1, countOf(fps_ * editShot.durationSeconds.value_or(0), "Shot " + editShot.id)),
                        "manual", scene_.id, source);
            shot.atSeconds = at;
        } else {
            const double start = editShot.startSeconds.value_or(0);
            const double end = editShot.endSeconds.value_or(0);
            if (!(start >= lower && end <= upper + 0.001))
                throw StudioError("A manual passage is outside the scene range.");
            const double raw = fps_ * (end - start);
            shot = Shot(ShotKind::play, std::max<std::int64_t>(1, countOf(raw, "Shot " + editShot.id)), "manual", scene_.id,
                        source);
            shot.startSeconds = start;
            shot.endSeconds = end;
            if (editShot.speed && *editShot.speed > 1) {
                std::int64_t n = std::max<std::int64_t>(1, countOf(raw / *editShot.speed, "Shot " + editShot.id));
                if (raw / static_cast<double>(n) > *editShot.speed + 0.000000001)
                    n += 1;
                if (static_cast<double>(n) < raw - 0.000000001) {
                    shot.outputFrames = n;
                    shot.speed = raw / static_cast<double>(n);
                }
            }
        }
        shot.id = editShot.id;
        shot.removed = editShot.removed;
        return shot;
    }

    // --- Phase 5 ---
    void ending() {
        const std::optional<double> lastPlayed = lastPlayedSeconds(shots_, cutIntervals_, rate_, path_);
        const double lastFrame = std::max(range_.start, range_.end - 1 / fps_);
        const double base = lastPlayed.value_or(lastFrame);
        std::optional<double> candidate;
        if (const auto ready = take_.resultReadySeconds;
            ready && std::isfinite(*ready) && !(*ready < std::min(base, lastFrame) - micro) && !inCutInterval(*ready))
            candidate = ready;
        const double fallback = inCutInterval(lastFrame) ? base : std::max(base, lastFrame);
        const double endingFrame = safe(edit_.endingFrameSeconds, candidate, fallback);
        endingStill_ = still(endingFrame, 1);
        if (fit() && edit_.endingHoldSeconds != 0)
            shots_.push_back(holdShot(endingStill_,
                                      std::max<std::int64_t>(0, countOf(fps_ * edit_.endingHoldSeconds, "The ending hold")),
                                      "ending"));
        std::erase_if(shots_, [](const Shot& shot) { return shot.outputFrames == 0; });
        total_ = lay(shots_);
    }

    // --- Phase 6: narration ---
    void narration() {
        const auto& parts = scene_.narration;
        for (std::size_t index = 0; index < parts.size(); ++index) {
            const Narration& part = parts[index];
            const std::size_t n = index + 1;
            const auto voice = input_.voices.find(part.id);
            Beat beat = base(part, voice == input_.voices.end() ? std::nullopt : std::optional<VoiceEntry>(voice->second),
                             scene_, tutorial_.voice.speed, true);
            const std::string spoken = NarrationText::plain(part.text);
            if (jsTrimmed(spoken).empty() && !part.removed && !scene_.silent)
                issue(issues_, "EMPTY_NARRATION", "Narration " + std::to_string(n) + " has no text.", part.id);
            if (PlatformKit::lowercased(part.text).find("voice") != std::string::npos && !part.removed)
                for (const auto& problem : NarrationText::read(part.text).problems)
                    warnings_.push_back("Narration " + std::to_string(n) + ": " + problem);
            if (const auto reason = leftOutReason(part, scene_)) {
                beat.reason = reason;
                walkRemoved_.push_back(std::move(beat));
                continue;
            }
            double lead = 0;
            if (const auto word = part.anchor ? part.anchor->word() : std::nullopt) {
                if (const auto found = wordLead(beat, *word)) {
                    lead = *found;
                } else {
                    issue(issues_, "ANCHOR_WORD_MISSING",
                          partName(n, part.id) + " is anchored by the word " + wordLabel(*word, true) + ", which " +
                              (beat.estimated ? "its text" : "its voice") +
                              " does not say. Anchor it by a word the part says, or remove word.",
                          part.id);
                }
            }
            std::optional<double> start;
            anchorSeconds_.reset();
            if (part.anchor && part.anchor->asOutput()) {
                start = part.anchor->asOutput()->seconds;
                beat.fixedOutput = true;
            } else {
                beat.fixedOutput = false;
                if (part.anchor)
                    start = placeAnchored(part, n, beat, lead);
                if (anchorSeconds_)
                    beat.sourceAnchorSeconds = *anchorSeconds_;
            }
            if (!start) {
                const double leadSeconds = edit_.speechLeadSeconds;
                if (!fit() || previousEnd_ == 0)
                    start = leadSeconds;
                else
                    start = std::max(leadSeconds,
                                     static_cast<double>(previousEnd_) / 48000 + edit_.speechGapSeconds());
            }
            beat.audioStartSample = std::max<std::int64_t>(0, countOf(*start * 48000, partName(n, part.id)));
            previousStart_ = beat.start();
            previousEnd_ = std::max(previousEnd_, beat.start() + beat.audioSamples);
            std::optional<CueMoment> cue;
            if (!part.cues.empty()) {
                if (!fit()) {
                    warnings_.push_back(partName(n, part.id) +
                                        " has cues, which need a fitted scene (edit.mode fit); they were ignored.");
                } else {
                    cue = placeCues(part, static_cast<std::int64_t>(n), beat, beat.start(), take_, input_, shots_,
                                    rate_, scene_.id, path_, range_, previousMoment_, kept_, rings_, cutIntervals_,
                                    wordAnchorTimes_, landings_, warnings_);
                    if (cue)
                        previousMoment_ = cue->moment;
                }
            }
            if (part.holdsResult)
                resultHold(part, n, beat, cue);
            beats_.push_back(std::move(beat));
            total_ = lay(shots_);
            checkSceneLimits(total_, shots_.size(), rate_);
        }
    }

    void resultHold(const Narration& part, std::size_t n, const Beat& beat, const std::optional<CueMoment>& cue) {
        const auto* anchor = part.anchor ? part.anchor->asEvent() : nullptr;
        const CaptureEvent* event = anchor ? eventOf(take_, anchor->eventId) : nullptr;
        if (!fit() || !event) {
            warnings_.push_back(partName(n, part.id) +
                                " has holdsResult, which needs an event anchor of the selected take in a fitted scene "
                                "(edit.mode fit); it was ignored.");
            return;
        }
        std::vector<ActionInputStart> starts = input_.inputStarts;
        if (starts.empty())
            for (const auto& span : input_.actionSpans)
                starts.push_back(ActionInputStart{span.eventId, span.pointerStart});
        double threshold = event->seconds;
        if (cue)
            threshold = std::max({threshold, cue->moment, cue->event});
        const ActionInputStart* next = nullptr;
        for (const auto& start : starts)
            if (start.eventId != anchor->eventId && !kept_.has(start.eventId) && start.seconds > threshold + micro &&
                (!next || start.seconds < next->seconds))
                next = &start;
        if (!next)
            return;
        const std::optional<double> j = sourceFrame(shots_, next->seconds, path_);
        if (!j)
            return;
        const double speechEnd =
            TimingHints::speechEnd(beat.words).value_or(static_cast<double>(beat.audioSamples) / 48000);
        const double need = fps_ * (static_cast<double>(beat.start()) / 48000 + speechEnd + edit_.speechGapSeconds());
        if (*j < need - micro) {
            savedShots_ = shots_;
            heldUntil_ = next->seconds;
            const std::int64_t at = jsFloorInt(*j);
            const double held = pictureAt(shots_, static_cast<double>(std::max<std::int64_t>(0, at - 1)), rate_);
            insertHold(shots_, static_cast<double>(at), ceilCount(need - *j, partName(n, part.id)), held, "result-hold",
                       scene_.id, path_);
            if (!input_.otherTakes.empty())
                savedShots_.reset();
        }
    }

    // Where a part anchored to a moment of a recording starts, in output seconds; none when
    // its anchor gives no source moment.
    std::optional<double> placeAnchored(const Narration& part, std::size_t n, const Beat& beat, double lead) {
        anchorSeconds_.reset();
        const Anchor& anchor = *part.anchor;
        const auto* eventAnchor = anchor.asEvent();
        const CaptureEvent* event = eventAnchor ? eventOf(take_, eventAnchor->eventId) : nullptr;
        std::optional<double> moment;
        std::optional<double> s;
        std::optional<std::string> recording;
        double early = 0;
        const auto required = [&](bool lowered, double withLead) {
            Narration asked = part;
            if (lowered) {
                asked.anchor = Anchor::event(eventAnchor->eventId, eventAnchor->offsetSeconds - lead, eventAnchor->word);
                asked.cues.clear();
                asked.removed = false;
            }
            if (const auto found = requiredAnchor(asked, take_, range_, input_.otherTakes, withLead)) {
                s = found->seconds;
                recording = found->sourceId;
            }
        };
        if (event) {
            moment = event->seconds + eventAnchor->offsetSeconds;
            if (lead > 0)
                wordAnchorTimes_.push_back(*moment);
            if (event->seconds < range_.start - 0.000000001) {
                warnings_.push_back(partName(n, part.id) + " " + opening(beat.text, 4) + " is anchored to " +
                                    eventAnchor->eventId + ", at " + secondsText(event->seconds) +
                                    " of the take, before this scene starts at " + secondsText(range_.start) +
                                    ": it starts with the scene. Anchor it to an event in the scene, or start the scene "
                                    "earlier.");
                moment = range_.start;
                s = range_.start;
            } else if (range_.start <= *moment - lead) {
                required(true, lead);
            } else {
                early = range_.start - (*moment - lead);
                s = range_.start;
            }
        } else if (eventAnchor) {
            required(lead > 0, lead > 0 ? lead : 0);
        } else {
            required(false, 0);
        }
        if (!s)
            return std::nullopt;
        anchorSeconds_ = s;
        const std::string sourceOfS = recording.value_or(path_);
        const bool inSelected = !recording && input_.otherTakes.empty();
        const std::optional<std::string> frameSource =
            input_.otherTakes.empty() ? std::nullopt : std::optional<std::string>(sourceOfS);
        const auto between = [&]() -> double {
            if (!fit() || !inSelected || !event)
                return 0;
            return static_cast<double>(heldFrames(shots_, *s, event->seconds, std::nullopt));
        };
        bool placed = true;
        bool unmet = false;
        bool undone = false;
        double u = 0;
        const std::optional<double> f = sourceFrame(shots_, *s, sourceOfS);
        if (!f) {
            const std::string at = fixed2(*s) + " s of the take";
            issue(issues_, "ANCHOR_ABSENT",
                  partName(n, part.id) + " anchors to footage absent from the manual scene edit: " +
                      (eventAnchor ? eventAnchor->eventId + " (" + at + ")" : at) + " is in none of its passages.",
                  part.id, std::nullopt, *s);
            savedShots_.reset();
            u = fps_ * static_cast<double>(previousEnd_) / 48000;
            placed = false;
        } else {
            u = *f - fps_ * early;
            if (u < 0) {
                if (!fit()) {
                    if (lead > 0)
                        issue(issues_, "ANCHOR_WORD_EARLY",
                              partName(n, part.id) + " would have to start " + fixed2(-u / fps_) +
                                  " s before the scene does for " + wordLabel(*anchor.word(), false) +
                                  " to land at its anchor. Start the scene's footage earlier, or move the anchor later.",
                              part.id);
                    else
                        warnings_.push_back(partName(n, part.id) + " " + opening(beat.text, 4) +
                                            " is anchored to start " + fixed2(-u / fps_) +
                                            " s before this manual scene's first frame: it starts with the scene. Start "
                                            "the scene's footage earlier, or anchor it later.");
                    u = 0;
                    placed = false;
                } else if (beats_.empty()) {
                    const std::int64_t count = ceilCount(-u, partName(n, part.id));
                    insertHold(shots_, 0, count, openingStill_, "word-lead", scene_.id, path_);
                    u += static_cast<double>(count);
                } else {
                    u = 0;
                }
            }
        }
        u += between();
        if (savedShots_) {
            if (fit() && early == 0 && inSelected && *s < heldUntil_ - micro && previousEnd_ != 0 &&
                samples(u) < previousEnd_ + gapSamples()) {
                shots_ = *savedShots_;
                undone = true;
                if (const auto again = sourceFrame(shots_, *s, sourceOfS))
                    u = *again - fps_ * early + between();
            }
            savedShots_.reset();
        }
        const std::int64_t t = previousEnd_ == 0 ? 0 : previousEnd_ + gapSamples();
        const auto sample = [&] { return samples(u); };
        const auto backwards = [&] { return u / fps_ < static_cast<double>(previousStart_) / 48000 - 0.00001; };
        if (sample() < t && backwards() && fit() && lead > 0 && early == 0)
            if (const auto held = anchorOrderHold(part, take_, input_, shots_, rate_, scene_.id, path_, frameSource,
                                                  lead, t, previousMoment_, kept_.floor(), rings_, cutIntervals_)) {
                u = held->start;
                unmet = unmet || held->unmet;
            }
        if (sample() < t && fit() && early > 0 && inSelected && event && !beats_.empty() &&
            (!previousMoment_ || *previousMoment_ - micro <= *moment))
            if (const auto held = earlyWordHold(*event, early, take_, input_, shots_, rate_, scene_.id, path_, range_, t,
                                                kept_.floor(), rings_, cutIntervals_)) {
                u = held->start;
                unmet = unmet || held->unmet;
            }
        double start = u / fps_;
        const std::string anchorWords = anchorText(part.anchor).value_or("");
        if (sample() < t && backwards()) {
            std::string message = partName(n, part.id) + " points backwards: its anchor (" + anchorWords + ") lands at " +
                                  fixed2(u / fps_) + " s of the scene,";
            if (!beats_.empty())
                message += " before " + beats_.back().itemId + " starts at " +
                           fixed2(static_cast<double>(beats_.back().start()) / 48000) + " s";
            message += ". Reorder its text items or use an explicit output anchor.";
            issue(issues_, "ANCHOR_ORDER", message, part.id, u / fps_, *s);
            placed = false;
        } else if (sample() < t && !fit()) {
            std::string message = partName(n, part.id) + " runs over an earlier voice at its action anchor: the anchor (" +
                                  anchorWords + ") lands at " + fixed2(u / fps_) + " s of the scene";
            const Beat* latest = nullptr;
            for (const auto& placedBeat : beats_)
                if (!latest || placedBeat.start() + placedBeat.audioSamples > latest->start() + latest->audioSamples)
                    latest = &placedBeat;
            if (latest)
                message += ", while " + latest->itemId + " ends at " +
                           fixed2(static_cast<double>(latest->start() + latest->audioSamples) / 48000) + " s";
            message += ". Fit the scene or adjust the manual picture/narration.";
            issue(issues_, "ANCHOR_OVERLAP", message, part.id, u / fps_, *s);
            placed = false;
        } else if (sample() < t) {
            start = anchorFit(event, *s, sourceOfS, early, inSelected, undone, t, u, unmet, between);
        }
        if (unmet) {
            std::string label = partName(n, part.id);
            if (lead > 0)
                label += "'s anchored word " + wordLabel(*anchor.word(), true);
            double asked = 0;
            double got = 0;
            if (event)
                if (const auto e = sourceFrame(shots_, event->seconds, std::nullopt)) {
                    asked = -eventAnchor->offsetSeconds;
                    got = (*e - u - fps_ * lead) / fps_;
                }
            warnings_.push_back(unmetTie(label, lead > 0, event ? std::optional<std::string>(event->id) : std::nullopt,
                                         *s, asked, got, kept_.lastEvent()));
        }
        if (inSelected) {
            std::vector<double> times{*s};
            if (moment)
                times.push_back(*moment);
            kept_.keep(times, event);
        }
        if (fit() && placed && event)
            if (const auto e = sourceFrame(shots_, event->seconds, std::nullopt)) {
                std::string label = partName(n, part.id);
                if (anchor.word())
                    label += "'s anchored word " + wordLabel(*anchor.word(), false);
                const double wordFrame = fps_ * lead + u;
                landings_.push_back(WordLanding{label, part.id, event->id, event->seconds, wordFrame, *e - wordFrame});
            }
        previousMoment_ = lead > 0 && event && moment ? *moment : *s;
        return start;
    }

    // The hold that makes a voice wait at its anchor instead of running over the one before.
    template <class Between>
    double anchorFit(const CaptureEvent* event, double s, const std::string& sourceOfS, double early, bool inSelected,
                     bool undone, std::int64_t t, double& u, bool& unmet, const Between& between) {
        const std::int64_t count = ceilCount(fps_ * static_cast<double>(t - samples(u)) / 48000, "An anchor-fit hold");
        const std::optional<double> at = sourceFrame(shots_, s, sourceOfS);
        std::int64_t frame = jsFloorInt(at ? *at - fps_ * early : u);
        std::optional<double> split;
        bool hold = true;
        if (early == 0 && inSelected) {
            std::optional<double> hi;
            if (event && event->id.starts_with("action-"))
                hi = explainedAction(input_, take_, event->id);
            if (undone)
                hi = std::min(hi.value_or(heldUntil_), heldUntil_);
            if (hi && !(s + micro < *hi))
                hi.reset();
            const double floor = kept_.floor();
            if (const auto calm = calmBoundary(shots_, frame, floor, hi, !hi, rings_, input_.actionSpans, cutIntervals_,
                                               rate_, std::nullopt)) {
                frame = calm->frame;
                split = calm->split;
            } else if (const auto frozen = frozenAt(shots_, frame, rate_, std::nullopt);
                       frozen && *frozen < floor - micro) {
                const double last = std::min(undone ? heldUntil_ : std::numeric_limits<double>::infinity(),
                                              event ? event->seconds : s);
                if (const auto kept = keptBoundary(shots_, floor, hi, last, rings_, cutIntervals_, rate_, std::nullopt)) {
                    frame = kept->frame;
                    split = kept->split;
                } else {
                    hold = false;
                    unmet = true;
                }
            }
        }
        if (unmet)
            return static_cast<double>(t) / 48000;
        if (hold) {
            const double held = pictureAt(shots_, static_cast<double>(std::max<std::int64_t>(0, frame - 1)), rate_);
            insertHold(shots_, static_cast<double>(frame), count, held, "anchor-fit", scene_.id, path_, split);
        }
        const std::optional<double> moved = sourceFrame(shots_, s, sourceOfS);
        u = moved ? *moved - fps_ * early + between() : u + static_cast<double>(count);
        if (samples(u) < t)
            return static_cast<double>(t) / 48000;
        return u / fps_;
    }

    // --- Phase 7 ---
    void pictureAfterNarration() {
        if (scene_.narration.empty() && !scene_.silent)
            issue(issues_, "NARRATION_NEEDED", "Add narration, or mark this scene as intentionally silent.");
        total_ = lay(shots_);
        if (fit()) {
            const std::int64_t need = previousEnd_ + jsRoundInt(edit_.endingHoldSeconds * 48000);
            const std::int64_t have = samples(static_cast<double>(total_));
            if (have < need) {
                shots_.push_back(holdShot(endingStill_,
                                          ceilCount(fps_ * static_cast<double>(need - have) / 48000, "The ending fit"),
                                          "ending-fit"));
                total_ = lay(shots_);
                checkSceneLimits(total_, shots_.size(), rate_);
            }
        }
        std::vector<double> keptSeconds;
        for (const auto& event : kept_.keptEvents)
            keptSeconds.push_back(event.second);
        clearClickRings(shots_, rings_, input_.actionSpans, range_, rate_, cutIntervals_, anchorList(), sourceId_,
                        keptSeconds);
        if (fit())
            if (const auto facts = input_.framingFacts.find(take_.id);
                facts != input_.framingFacts.end() && !facts->second.notices.empty())
                showNotices(shots_, facts->second.notices, rings_, rate_, cutIntervals_, anchorList(), sourceId_,
                            keptSeconds);
        for (auto& warning : movedWords(landings_, shots_, rate_, sourceId_))
            warnings_.push_back(std::move(warning));
        const std::vector<Shot> beforeCuts = shots_;
        CutResult cut = applyCuts(shots_, cuts_, rate_, sourceId_);
        if (cut.shots.empty())
            throw StudioError(cannotRemoveEverything);
        if (const auto freezes = freezeUnion(edit_.cuts); !freezes.empty()) {
            Rebuilt frozen = applyFreezes(cut.editorShots, freezes, rate_, range_, sourceId_);
            shots_ = std::move(frozen.shots);
            editorShots_ = std::move(frozen.editorShots);
        } else {
            shots_ = std::move(cut.shots);
            editorShots_ = std::move(cut.editorShots);
        }
        std::vector<Beat> kept;
        for (auto& beat : beats_) {
            const std::int64_t start = beat.start();
            const std::int64_t end = start + beat.audioSamples;
            const bool fixed = beat.fixedOutput.value_or(false);
            bool over = false;
            if (!fixed)
                for (const auto& [a, b] : cut.removedFrames)
                    if (start < samples(static_cast<double>(b)) && samples(static_cast<double>(a)) < end) {
                        over = true;
                        break;
                    }
            if (over) {
                beat.reason = "video-removal";
                issues_.push_back(cutNarration(beat, scene_, cuts_, beforeCuts, rate_, sourceId_));
                cutRemoved_.push_back(std::move(beat));
                continue;
            }
            if (!fixed) {
                std::int64_t removed = 0;
                for (const auto& [a, b] : cut.removedFrames)
                    if (samples(static_cast<double>(b)) <= start)
                        removed += b - a;
                if (removed > 0)
                    beat.audioStartSample = jsRoundInt(static_cast<double>(start) -
                                                       static_cast<double>(removed) * 48000 *
                                                           static_cast<double>(rate_.denominator) /
                                                           static_cast<double>(rate_.numerator));
            }
            kept.push_back(std::move(beat));
        }
        beats_ = std::move(kept);
        total_ = lay(shots_);
        checkSceneLimits(total_, shots_.size(), rate_);
    }

    std::vector<double> anchorList() const {
        std::vector<double> anchors;
        for (const auto& beat : beats_)
            if (const auto& seconds = beat.sourceAnchorSeconds.value(); seconds && std::isfinite(*seconds))
                anchors.push_back(*seconds);
        anchors.insert(anchors.end(), wordAnchorTimes_.begin(), wordAnchorTimes_.end());
        return anchors;
    }

    std::int64_t voiceEnd() const {
        std::int64_t end = 0;
        for (const auto& beat : beats_)
            end = std::max(end, beat.start() + beat.audioSamples);
        return end;
    }

    // --- Phase 8 ---
    void reduce() {
        const QualityContract* contract = tutorial_.quality ? &*tutorial_.quality : nullptr;
        if (contract && contract->reduceUncovered) {
            reduction_ = Reduction{};
            const PictureAnalysis* analysis = input_.pictureAnalysis ? &*input_.pictureAnalysis : nullptr;
            const std::string status = analysis && !analysis->status.empty() ? analysis->status : "missing";
            const bool anchoredToOutput = std::any_of(beats_.begin(), beats_.end(),
                                                      [](const Beat& beat) { return beat.fixedOutput.value_or(false); });
            if (!fit())
                warnings_.push_back("Manual scene edit: uncovered static time is not reduced automatically.");
            if (status == "current" && anchoredToOutput) {
                warnings_.push_back("Output-anchored narration: uncovered static time was not reduced in this scene.");
            } else if (status == "current" && fit()) {
                applyReduction(*contract, *analysis);
            } else if (status != "current") {
                std::string warning = "Picture analysis " + status + ": uncovered static time was not reduced.";
                if (analysis && analysis->message && !analysis->message->empty())
                    warning += " " + *analysis->message;
                warnings_.push_back(warning);
            }
        }
        total_ = lay(shots_);
        const std::int64_t end = std::max<std::int64_t>(0, voiceEnd());
        if (fit() && samples(static_cast<double>(total_)) < end) {
            const std::int64_t need = end + jsRoundInt(edit_.endingHoldSeconds * 48000) -
                                      samples(static_cast<double>(total_));
            double picture = endingStill_;
            if (reductionAdopted_) {
                try {
                    picture = still(pictureAt(shots_, static_cast<double>(std::max<std::int64_t>(0, total_ - 1)), rate_), 1);
                } catch (const StudioError&) {
                    picture = endingStill_;
                }
            }
            shots_.push_back(holdShot(picture, ceilCount(fps_ * static_cast<double>(need) / 48000, "The ending fit"),
                                      "ending-fit"));
            total_ = lay(shots_);
        } else if (!fit() && samples(static_cast<double>(total_)) < end) {
            const std::int64_t lastFrame = std::max<std::int64_t>(0, total_ - 1);
            const Shot* showing = shots_.empty() ? nullptr : &shots_.back();
            for (const auto& shot : shots_)
                if (shot.outputEndFrame && *shot.outputEndFrame > lastFrame) {
                    showing = &shot;
                    break;
                }
            const std::string recording = showing ? showing->sourceId : path_;
            double picture = pictureAt(shots_, static_cast<double>(lastFrame), rate_);
            if (recording == path_)
                picture = still(picture, 1);
            Shot tail(ShotKind::hold,
                      ceilCount(fps_ * static_cast<double>(end - samples(static_cast<double>(total_))) / 48000,
                                "The manual tail"),
                      "manual-tail", scene_.id, recording);
            tail.atSeconds = picture;
            std::unordered_set<std::string> ids;
            for (const auto& shot : shots_)
                if (shot.id)
                    ids.insert(*shot.id);
            std::string id = "manual-tail";
            for (std::int64_t i = 1; ids.contains(id); ++i)
                id = "manual-tail-" + std::to_string(i);
            tail.id = id;
            shots_.push_back(tail);
            total_ = lay(shots_);
            editorShots_.push_back(tail);
            editorShots_ = SceneEditing::editorLayout(editorShots_, rate_);
        }
        if (fit()) {
            std::int64_t editorFrames = 0;
            for (const auto& shot : editorShots_)
                if (!shot.isRemoved())
                    editorFrames += shot.outputFrames;
            if (editorFrames < total_ && !shots_.empty()) {
                shots_.back().id = "ending-fit-tail";
                editorShots_.push_back(shots_.back());
                editorShots_ = SceneEditing::editorLayout(editorShots_, rate_);
            }
        }
        checkSceneLimits(total_, shots_.size(), rate_);
        beats_ = stableSorted(beats_, [](const Beat& a, const Beat& b) { return a.start() < b.start(); });
    }

    void applyReduction(const QualityContract& contract, const PictureAnalysis& analysis) {
        checkSceneLimits(total_, shots_.size(), rate_);
        std::vector<Pacing::Covered> covered;
        for (const auto& beat : beats_)
            covered.push_back(Pacing::Covered{beat.start(), beat.audioSamples});
        const std::vector<OverlayShield> shields = overlayShields(scene_, beats_);
        for (const auto& shield : shields)
            covered.push_back(shield.covered);
        for (const auto& shield : soundShields(input_.appSound, editorShots_, rate_))
            covered.push_back(shield);
        const Pacing::ReductionResult result =
            Pacing::reduceUncovered(editorShots_, covered, rate_, edit_, contract,
                                    analysis.spans.value_or(std::vector<AnalysisSpan>{}), scene_.silent);
        if (result.summary.passages == 0)
            return;
        Rebuilt rebuilt = rebuild(result.editor, rate_);
        shots_ = std::move(rebuilt.shots);
        editorShots_ = std::move(rebuilt.editorShots);
        for (std::size_t i = 0; i < beats_.size(); ++i)
            beats_[i].audioStartSample = result.starts[i];
        for (std::size_t j = 0; j < shields.size(); ++j)
            if (shields[j].fixedScene)
                fixedOverlayStarts_[shields[j].id] = static_cast<double>(result.starts[beats_.size() + j]) / 48000;
        reduction_ = result.summary;
        reduction_->applied = true;
        reductionAdopted_ = true;
        const Reduction& r = *reduction_;
        warnings_.push_back("Reduced " + fixed2(static_cast<double>(r.savedFrames) / fps_) + " s of uncovered picture: " +
                            fixed2(static_cast<double>(r.trimmedFrames) / fps_) + " s static trimmed, " +
                            fixed2(static_cast<double>(r.spedSourceFrames) / fps_) + " s of waiting sped up (" +
                            std::to_string(r.passages) + " passage" + (r.passages != 1 ? "s" : "") + ").");
    }

    // --- Phase 9 ---
    void checks() {
        const std::int64_t totalSamples = samples(static_cast<double>(total_));
        for (std::size_t i = 0; i < beats_.size(); ++i) {
            const Beat& beat = beats_[i];
            const std::int64_t start = beat.start();
            const std::int64_t end = start + beat.audioSamples;
            if (beat.estimated)
                issue(issues_, "VOICE_MISSING",
                      "Record current narration: " + (beat.text.empty() ? beat.itemId : jsPrefix(beat.text, 60)) + ".");
            if (start < 0 || end > totalSamples)
                issue(issues_, "VOICE_OVERRUN", "Narration exceeds the picture: " + beat.itemId + ".", beat.itemId,
                      static_cast<double>(start) / 48000);
            if (i + 1 < beats_.size() && beats_[i + 1].start() < end)
                warnings_.push_back("Narration overlap: \u201C" + jsPrefix(beat.text, 50) +
                                    "\u201D. Both voices will play in full.");
        }
        longestHold();
        ringedHolds();
        if (!take_.actionOnly) {
            if (input_.isClip)
                warnings_.push_back("This take is one of the person's clips: Wendlorin cuts nothing from a clip by "
                                    "itself. The scene's range and shots choose the parts it shows.");
            else if (reductionAdopted_)
                warnings_.push_back("This take is not marked action-only. Measured uncovered static/wait time was "
                                    "reduced; review any other useful trimming yourself.");
            else
                warnings_.push_back("This take is not marked action-only. No silence was automatically deleted; review "
                                    "any useful trimming yourself.");
        }
        for (const auto& beat : walkRemoved_)
            if (beat.reason == "video-removal") {
                std::size_t number = 1;
                for (std::size_t i = 0; i < scene_.narration.size(); ++i)
                    if (scene_.narration[i].id == beat.itemId) {
                        number = i + 1;
                        break;
                    }
                warnings_.push_back(partName(number, beat.itemId) + " " + opening(beat.text, 4) +
                                    " is left out of the video: edit.omittedNarration lists it. Take it off that list to "
                                    "include it, or mark the part removed.");
            }
        checkSceneLimits(total_, shots_.size(), rate_);
        for (std::size_t i = 0; i < shots_.size(); ++i) {
            Shot& shot = shots_[i];
            if (!shot.id || shot.id->empty())
                shot.id = scene_.id + "-shot-" + std::to_string(i);
            shot.shotIndex = static_cast<std::int64_t>(i);
            const std::int64_t startSample = samples(static_cast<double>(shot.start()));
            std::int64_t beatIndex = 0;
            for (std::size_t b = 0; b < beats_.size(); ++b)
                if (beats_[b].start() >= startSample) {
                    beatIndex = static_cast<std::int64_t>(b);
                    break;
                }
            shot.beatIndex = beatIndex;
        }
    }

    void longestHold() {
        double longest = 0;
        std::int64_t runFrames = 0;
        std::size_t runFirst = 0;
        std::size_t bestFirst = 0;
        std::size_t bestLast = 0;
        bool found = false;
        for (std::size_t i = 0; i < shots_.size(); ++i) {
            const Shot& shot = shots_[i];
            if (shot.type != ShotKind::hold || shot.reason == "manual-tail") {
                runFrames = 0;
                continue;
            }
            if (runFrames == 0)
                runFirst = i;
            runFrames += shot.outputFrames;
            const double seconds = static_cast<double>(runFrames) / fps_;
            if (!found || seconds > longest) {
                longest = seconds;
                bestFirst = runFirst;
                bestLast = i;
                found = true;
            }
        }
        const double limit = edit_.maxHoldSeconds();
        if (found && longest > limit + 0.00001) {
            warnings_.push_back("Longest uninterrupted hold: " + fixed2(longest) +
                                " s. Review whether the recording should demonstrate more instead.");
            if (!edit_.allowLongHolds)
                issues_.push_back(longHold(shots_, bestFirst, bestLast, longest, limit, beats_, rate_));
        }
    }

    void ringedHolds() {
        std::vector<std::string> entries;
        for (const auto& shot : shots_) {
            if (shot.type != ShotKind::hold)
                continue;
            const std::optional<double> ring = ringAt(rings_, shot.atSeconds, rate_);
            if (!ring)
                continue;
            const std::int64_t s = shot.start();
            std::string entry = (shot.id ? "hold " + *shot.id : "a " + shot.reason + " pause") + " at " +
                                fixed2(static_cast<double>(s) / fps_) + "\u2013" +
                                fixed2(static_cast<double>(s + shot.outputFrames) / fps_) +
                                " s of the scene freezes take time " + fixed2(shot.atSeconds) + " s, " +
                                fixed2(shot.atSeconds - *ring) + " s after the click at " + fixed2(*ring) + " s";
            const std::int64_t from = jsRoundInt(static_cast<double>(s) / fps_ * 48000);
            const std::int64_t to = jsRoundInt(static_cast<double>(s + shot.outputFrames) / fps_ * 48000);
            for (const auto& beat : beats_)
                if (beat.start() < to && from < beat.start() + beat.audioSamples) {
                    entry += " (while " + beat.itemId + " speaks)";
                    break;
                }
            entries.push_back(std::move(entry));
        }
        if (entries.empty())
            return;
        std::string joined;
        for (std::size_t i = 0; i < entries.size(); ++i)
            joined += (i > 0 ? "; " : "") + entries[i];
        warnings_.push_back(std::to_string(entries.size()) + " hold" + (entries.size() > 1 ? "s" : "") + " still freeze" +
                            (entries.size() == 1 ? "s" : "") + " a click ring: " + joined +
                            ". Move the pause before the click or " + jsNumberString(clickRingSeconds) +
                            " s after it (a frameSeconds of at least " + fixed2(clickRingSeconds) + " s past the click).");
    }

    // --- Phase 10 ---
    FramingCompiler::ShownTake shown(const Take& take, const SourceMedia& source) const {
        FramingCompiler::ShownTake result;
        result.take = take;
        result.sourceId = source.path().value_or(take.path);
        if (const auto facts = input_.framingFacts.find(take.id); facts != input_.framingFacts.end())
            result.facts = facts->second;
        const auto side = [&](const std::optional<JSONValue>& value, std::int64_t fromFacts,
                              std::int64_t fallback) -> std::int64_t {
            if (value)
                if (const auto whole = value->safeIntegerValue())
                    return *whole;
            return result.facts ? fromFacts : fallback;
        };
        result.width = side(source.width(), result.facts ? result.facts->width : 0, 1920);
        result.height = side(source.height(), result.facts ? result.facts->height : 0, 1080);
        return result;
    }

    ResolvedFraming::VideoSize videoSize() const {
        if (input_.videoSize)
            return {input_.videoSize->width, input_.videoSize->height};
        const auto side = [](const std::optional<JSONValue>& value) {
            return value ? value->safeIntegerValue() : std::nullopt;
        };
        const auto width = side(input_.source->width());
        const auto height = side(input_.source->height());
        if (width && height)
            return {*width, *height};
        return {1920, 1080};
    }

    // The suggested framing of a scene that has none of its own: the canvas padding of a
    // default framing with the person's picture applied, and the take's scan when cached.
    Framing suggestedFraming(const ScenePlan& plan, const FramingCompiler::ShownTake& selected,
                             const FramingPicture& picture) const {
        const JSONObject canvas = FramingCompiler::canvas(picture.applied(Framing()), input_.brandCanvas);
        const JSONValue* paddingValue = canvas["padding"];
        const double padding = paddingValue && paddingValue->numberValue() ? *paddingValue->numberValue()
                                                                           : FramingCompiler::defaultPadding;
        std::optional<TakeScan> scan;
        if (const auto found = input_.takeScans.find(take_.id); found != input_.takeScans.end())
            scan = found->second;
        return FramingSuggestion::make(plan, selected, videoSize(), padding, picture.style.value_or(FramingStyle::calm),
                                       scan)
            .framing;
    }

    // The scene's camera: its own framing, or an automatic one from the person's framing
    // picture, with the agent's camera edits laid over it; then its annotations.
    void frame(ScenePlan& plan) {
        const std::optional<FramingPicture> picture =
            tutorial_.output.framing ? tutorial_.output.framing->picture() : std::nullopt;
        const FramingCompiler::ShownTake selected = shown(take_, *input_.source);
        FramingCompiler::ShownTakes others;
        for (const auto& [id, other] : input_.otherTakes)
            others.emplace(id, shown(other.take, other.source));
        std::optional<Framing> automatic;
        if (!scene_.framing && picture) {
            if (input_.framingFacts.contains(take_.id)) {
                if (!picture->zoom)
                    automatic = Framing();
                else if (input_.plannedAutomaticFraming)
                    automatic = input_.plannedAutomaticFraming;
                else
                    automatic = suggestedFraming(plan, selected, *picture);
            } else if (input_.clipOnCanvas) {
                automatic = Framing();
            }
        }
        std::optional<Framing> framing = automatic ? automatic : scene_.framing;
        std::vector<std::int64_t> origins;
        const std::optional<CameraEdits> edits = scene_.cameraEdits();
        if (!scene_.framing && edits && framing) {
            FramingCompiler::Layered layered = FramingCompiler::layered(*framing, *edits, plan, selected, others);
            framing = layered.framing;
            automatic = layered.framing;
            origins = std::move(layered.origins);
        }
        const std::vector<SceneAnnotation> marks = scene_.annotations.value_or(std::vector<SceneAnnotation>{});
        if (!framing) {
            if (!marks.empty())
                warnings_.push_back("The scene's " +
                                    (marks.size() == 1 ? std::string("annotation is")
                                                       : std::to_string(marks.size()) + " annotations are") +
                                    " not drawn: annotations need a framed scene. Give the scene a framing, or frame the "
                                    "tutorial's scenes (output.framing \"auto\").");
            return;
        }
        const Framing shownFramed = shownFraming(*framing, picture, scene_.hidesPointer());
        const bool originsMatch = !origins.empty() && origins.size() == shownFramed.shots.size();
        std::vector<CameraEdits::Off> off;
        std::set<std::int64_t> agentShots;
        if (originsMatch) {
            off = edits->off;
            for (std::size_t i = 0; i < origins.size(); ++i)
                if (origins[i] < 0)
                    agentShots.insert(static_cast<std::int64_t>(i));
        }
        const std::vector<FramingPicture::ZoomOff> zoomsOff =
            picture ? picture->zoomsOffForScene(scene_.id) : std::vector<FramingPicture::ZoomOff>{};
        FramingCompiler::Resolution resolution =
            FramingCompiler::resolve(shownFramed, plan, selected, others, videoSize(), input_.brandCanvas, zoomsOff,
                                     input_.cameraJoin, marks, off, agentShots);
        ResolvedFraming resolved = std::move(resolution.framing);
        std::vector<std::string> framingWarnings = std::move(resolution.warnings);
        if (automatic) {
            resolved.source = "auto";
            resolved.automatic = automatic;
            if (originsMatch)
                resolved.shotOrigins = origins;
        }
        if (!marks.empty()) {
            const JSONValue* style = input_.brandCanvas ? (*input_.brandCanvas)["annotations"] : nullptr;
            const JSONObject* styleObject = style ? style->objectValue() : nullptr;
            const JSONValue* motion = styleObject ? (*styleObject)["motion"] : nullptr;
            const std::string motionWord = motion && motion->stringValue() ? *motion->stringValue() : "draw";
            std::vector<FramingCompiler::ShownTake> takes{selected};
            for (const auto& shot : plan.shots)
                for (const auto& entry : others) {
                    const FramingCompiler::ShownTake& other = entry.second;
                    if (other.sourceId == shot.sourceId && other.sourceId != selected.sourceId &&
                        std::none_of(takes.begin(), takes.end(),
                                     [&](const auto& take) { return take.sourceId == other.sourceId; }))
                        takes.push_back(other);
                }
            const AnnotationCompiler::Timing timing =
                AnnotationCompiler::resolve(scene_, plan, resolved, takes, motionWord);
            const bool allOff = !tutorial_.output.annotations.value_or(true);
            for (const auto& annotation : timing.annotations) {
                const bool isOff =
                    allOff || std::any_of(tutorial_.output.annotationsOff.begin(), tutorial_.output.annotationsOff.end(),
                                          [&](const auto& entry) {
                                              return entry.scene == scene_.id && entry.annotation == annotation.id;
                                          });
                (isOff ? resolved.annotationsOff : resolved.annotations).push_back(annotation);
            }
            if (!resolved.annotations.empty())
                resolved.annotationStyle = styleObject ? *styleObject : JSONObject{{"motion", JSONValue("draw")}};
            for (const auto& finding : timing.findings) {
                resolved.findings.push_back(finding);
                resolved.warnings.push_back(finding.message);
                framingWarnings.push_back(finding.message);
            }
        }
        plan.framing = std::move(resolved);
        warnings_.insert(warnings_.end(), framingWarnings.begin(), framingWarnings.end());
    }

    ScenePlan plan() {
        JSONObject output = OutputProfile::object(tutorial_.output, scene_.id);
        output.set("sampleRate", JSONValue(48000.0));
        ScenePlan plan(scene_.id, scene_.title, scene_.enabled, input_.captureStatus, output, rate_);
        plan.sourceRange = range_;
        plan.takeId = take_.id;
        plan.source = input_.source;
        std::vector<SourceMedia> others;
        for (const auto& shot : shots_) {
            if (shot.sourceId == path_)
                continue;
            for (const auto& [id, other] : input_.otherTakes)
                if (other.source.path() == shot.sourceId) {
                    if (std::find(others.begin(), others.end(), other.source) == others.end())
                        others.push_back(other.source);
                    break;
                }
        }
        if (!others.empty())
            plan.otherSources = std::move(others);
        plan.shots = shots_;
        plan.editorShots = editorShots_;
        plan.beats = beats_;
        plan.totalFrames = total_;
        plan.totalSamples = samples(static_cast<double>(total_));
        plan.durationSeconds = static_cast<double>(total_) / fps_;
        plan.removedNarration = walkRemoved_;
        plan.removedNarration.insert(plan.removedNarration.end(), cutRemoved_.begin(), cutRemoved_.end());
        plan.estimated = std::any_of(beats_.begin(), beats_.end(), [](const Beat& beat) { return beat.estimated; });
        for (const auto& shot : shots_)
            if (shot.type == ShotKind::hold)
                plan.heldFrames += shot.outputFrames;
        plan.captureBefore = take_.startingState.empty() ? scene_.requiredState : take_.startingState;
        plan.captureAfter = take_.endingState.empty() ? scene_.resultState : take_.endingState;
        plan.overlays = resolveOverlays(scene_, beats_, rate_, total_, warnings_, fixedOverlayStarts_);
        frame(plan);
        if (scene_.privateAreas && !scene_.privateAreas->empty() && tutorial_.output.blacksOut()) {
            std::map<std::string, std::string> shown;
            for (const auto& shot : shots_) {
                if (shot.sourceId == path_) {
                    shown[path_] = take_.id;
                    continue;
                }
                for (const auto& [id, other] : input_.otherTakes)
                    if (other.source.path() == shot.sourceId) {
                        shown[shot.sourceId] = other.take.id;
                        break;
                    }
            }
            std::vector<ResolvedPrivateArea> areas = ResolvedPrivateArea::resolve(scene_, shown);
            if (areas.empty()) {
                const std::size_t count = scene_.privateAreas->size();
                warnings_.push_back("The scene's " +
                                    (count == 1 ? std::string("black box is") : std::to_string(count) + " black boxes are") +
                                    " in another take than the ones it shows, so the video hides nothing in this "
                                    "scene. A new take needs its own boxes.");
            } else {
                plan.privateAreas = std::move(areas);
            }
        }
        plan.transition = transitionOf(scene_, rate_);
        if (tutorial_.quality) {
            JSONObject analysis;
            const PictureAnalysis* picture = input_.pictureAnalysis ? &*input_.pictureAnalysis : nullptr;
            analysis.set("path", picture && picture->path ? JSONValue(*picture->path) : JSONValue(nullptr));
            analysis.set("sha256", picture && picture->sha256 ? JSONValue(*picture->sha256) : JSONValue(nullptr));
            analysis.set("status", JSONValue(picture && !picture->status.empty() ? picture->status : "missing"));
            plan.pictureAnalysis = std::move(analysis);
            plan.reduction = reduction_;
        }
        plan.issues = issues_;
        plan.warnings = warnings_;
        plan.ready = plan.issues.empty();
        return plan;
    }
};

} // namespace

ScenePlan SceneCompiler::compileSceneHere(const SceneCompileInput& input) {
    return RecordedScene(input).run();
}

ScenePlan SceneCompiler::compileScene(const SceneCompileInput& input) {
    if (DeepStack::callerStackSize() < smallStack)
        return DeepStack::run([&] { return compileSceneHere(input); });
    return compileSceneHere(input);
}

ScenePlan SceneCompiler::compileTitleScene(const Tutorial& given, const Scene& scene,
                                           const std::map<std::string, VoiceEntry>& voices) {
    const Tutorial tutorial = Domain::validateTutorial(given);
    Domain::validateSceneJSON(scene.json());
    if (!scene.isTitleScene() || !scene.graphic)
        throw StudioError("Not a title scene.");
    const FrameRate rate = FrameRate::parse(tutorial.output.fps);
    const double fps = rate.value;
    const SceneEdit& edit = scene.edit;
    std::vector<Issue> issues;
    std::vector<std::string> warnings;
    std::vector<Beat> placed;
    std::vector<Beat> removed;
    std::int64_t end = 0;
    for (std::size_t index = 0; index < scene.narration.size(); ++index) {
        const Narration& part = scene.narration[index];
        const std::string number = std::to_string(index + 1);
        const auto voice = voices.find(part.id);
        Beat beat = base(part, voice == voices.end() ? std::nullopt : std::optional<VoiceEntry>(voice->second), scene,
                         tutorial.voice.speed, false);
        if (jsTrimmed(NarrationText::plain(part.text)).empty() && !part.removed && !scene.silent)
            issues.push_back(Issue{"EMPTY_NARRATION", "Narration " + number + " has no text.", {}, {}, {}, {}});
        if (PlatformKit::lowercased(part.text).find("voice") != std::string::npos && !part.removed)
            for (const auto& problem : NarrationText::read(part.text).problems)
                warnings.push_back("Narration " + number + ": " + problem);
        if (const auto reason = leftOutReason(part, scene)) {
            beat.reason = reason;
            removed.push_back(std::move(beat));
            continue;
        }
        double start = 0;
        beat.fixedOutput = false;
        if (part.anchor && part.anchor->asOutput()) {
            start = part.anchor->asOutput()->seconds;
            beat.fixedOutput = true;
        } else {
            if (part.anchor)
                issues.push_back(Issue{"TITLE_ANCHOR",
                                       "Narration " + number +
                                           ": a title scene has no recording; use an output anchor or none.",
                                       {}, {}, {}, {}});
            const double gap = end > 0 ? edit.speechGapSeconds() + static_cast<double>(end) / 48000 : 0;
            start = std::max(edit.speechLeadSeconds, gap);
        }
        beat.audioStartSample = std::max<std::int64_t>(0, countOf(start * 48000, "Narration " + number));
        beat.sourceAnchorSeconds = JSONField<double>::null();
        end = std::max(end, beat.start() + beat.audioSamples);
        placed.push_back(std::move(beat));
    }
    placed = stableSorted(placed, [](const Beat& a, const Beat& b) { return a.start() < b.start(); });
    const std::int64_t narrationFrames =
        end > 0 ? ceilCount(fps * static_cast<double>(end + countOf(edit.endingHoldSeconds * 48000, "The ending hold")) /
                                48000,
                            "The title scene")
                : 0;
    const std::int64_t graphicFrames = countOf(scene.graphic->durationSeconds * fps, "The title graphic");
    const std::int64_t totalFrames = std::max<std::int64_t>({narrationFrames, graphicFrames, 1});
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Beat& beat = placed[i];
        if (beat.estimated)
            issues.push_back(Issue{"VOICE_MISSING",
                                   "Record current narration: " + (beat.text.empty() ? beat.itemId : jsPrefix(beat.text, 60)) + ".",
                                   {}, {}, {}, {}});
        if (i + 1 < placed.size() && placed[i + 1].start() < beat.start() + beat.audioSamples)
            warnings.push_back("Narration overlap: \u201C" + jsPrefix(beat.text, 50) + "\u201D. Both voices will play in full.");
    }
    const Background background = scene.graphic->background.value_or(Background("brand"));
    if (background.type == "image" && (!background.path || background.path->empty()))
        issues.push_back(Issue{"GRAPHIC_BACKGROUND", "Choose the background image for this title scene.", {}, {}, {}, {}});
    Shot shot(ShotKind::graphic, totalFrames, "title", scene.id, "graphic:" + scene.id);
    shot.id = scene.id + "-graphic";
    shot.outputStartFrame = 0;
    shot.outputEndFrame = totalFrames;
    shot.shotIndex = 0;
    shot.beatIndex = 0;
    shot.graphicOffsetFrames = 0;
    JSONObject graphic = scene.graphic->fields.content();
    graphic.set("durationSeconds", JSONValue(static_cast<double>(totalFrames) / fps));
    graphic.set("background", background.json());
    JSONObject output = OutputProfile::object(tutorial.output, scene.id);
    output.set("sampleRate", JSONValue(48000.0));
    const std::vector<ResolvedOverlay> overlays = resolveOverlays(scene, placed, rate, totalFrames, warnings, {});

    ScenePlan plan(scene.id, scene.title, scene.enabled, "title", std::move(output), rate);
    plan.sceneKind = "title";
    plan.shots = {shot};
    plan.editorShots = {shot};
    plan.estimated = std::any_of(placed.begin(), placed.end(), [](const Beat& beat) { return beat.estimated; });
    plan.beats = std::move(placed);
    plan.totalFrames = totalFrames;
    plan.totalSamples = rate.sample(totalFrames);
    plan.durationSeconds = static_cast<double>(totalFrames) / fps;
    plan.removedNarration = std::move(removed);
    plan.issues = std::move(issues);
    plan.warnings = std::move(warnings);
    plan.ready = plan.issues.empty();
    plan.heldFrames = 0;
    plan.graphic = std::move(graphic);
    plan.overlays = overlays;
    plan.transition = transitionOf(scene, rate);
    return plan;
}

} // namespace DodedaZid
