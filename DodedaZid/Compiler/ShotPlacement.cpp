#include "DodedaZid/Compiler/ShotPlacement.h"

#include "DodedaZid/Compiler/AnnotationCompiler.h"
#include "DodedaZid/Compiler/FramingCamera.h"
#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/Compiler/ResolvedCanvas.h"
#include "DodedaZid/Compiler/SceneCompiler.h"
#include "DodedaZid/Compiler/ShownFrames.h"
#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/PointerStyle.h"
#include "PlatformKit/Text/Graphemes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace DodedaZid::FramingCompiler {

namespace {

using Key = ResolvedFraming::Key;
using Kind = Finding::Kind;

// The view contains the other within half a percent of the larger width.
bool containsView(const FrameRect& view, const FrameRect& other) {
    const double tolerance = 0.005 * std::max(view.width, other.width);
    return view.x <= other.x + tolerance && view.y <= other.y + tolerance && other.maxX() - tolerance <= view.maxX() &&
           other.maxY() - tolerance <= view.maxY();
}

// The view shows at least 80 % of the rectangle.
bool holds(const FrameRect& view, const FrameRect& rect) {
    const FrameRect common = view.clamped(rect);
    return common.width > 0 && common.height > 0 && common.area() >= 0.8 * rect.width * rect.height;
}

double roundedToHundredth(double value) {
    return std::round(100 * value) / 100;
}

struct Click {
    std::string sourceId;
    const TakeFraming::Action* action = nullptr;
    FrameRect target;
    std::int64_t land = 0;
    std::int64_t sets = 0;
};

struct MarkSpan {
    std::string id;
    std::string sourceId;
    FrameRect rect;
    std::int64_t from = 0;
    std::int64_t to = 0;
};

// The working values of one placement.
class Placer {
public:
    Placer(const Framing& framing, const ScenePlan& plan, const ShownTake& selected, const ShownTakes& others,
           ResolvedFraming::VideoSize video, const std::optional<JSONObject>& brandCanvas,
           const std::set<std::int64_t>& leaveOut, const Join& join, const std::vector<SceneAnnotation>& marks)
        : framing_(framing), plan_(plan), selected_(selected), video_(video), brandCanvas_(brandCanvas),
          leaveOut_(leaveOut), join_(join), marks_(marks),
          pace_(framing.style ? pace(*framing.style) : FramingPace::calm()),
          fps_(plan.rate.value), W_(static_cast<double>(video.width)), H_(static_cast<double>(video.height)) {
        canvas_ = canvas(framing, brandCanvas);
        const JSONValue* padding = canvas_.get("padding");
        padding_ = padding && padding->isNumber() ? *padding->numberValue() : defaultPadding;
        shown_.emplace(selected.take.id, selected);
        for (const auto& entry : others) {
            const auto& id = entry.first;
            const auto& take = entry.second;
            const bool scheduled = std::any_of(plan.shots.begin(), plan.shots.end(),
                                               [&](const Shot& shot) { return shot.sourceId == take.sourceId; });
            if (scheduled)
                shown_.emplace(id, take);
        }
        runs_ = runs(plan);
        quarter_ = roundedFrames(fps_ * 0.25);
        half_ = roundedFrames(fps_ * 0.5);
        second_ = roundedFrames(fps_);
        three_ = roundedFrames(fps_ * 3);
        singles_.reserve(plan.shots.size());
        for (const auto& shot : plan.shots)
            singles_.push_back({shot});
        // The shots that hold output frames; when they follow each other without overlapping,
        // the shot at a frame is found by a binary search.
        for (std::size_t i = 0; i < plan.shots.size(); ++i) {
            const Shot& shot = plan.shots[i];
            if (shot.start() >= shot.outputEndFrame.value_or(0))
                continue;
            if (!framed_.empty() && shot.start() < plan.shots[framed_.back()].outputEndFrame.value_or(0))
                ordered_ = false;
            framed_.push_back(i);
        }
    }

    Placement run() {
        for (std::size_t i = 0; i < framing_.shots.size(); ++i)
            if (!leaveOut_.count(static_cast<std::int64_t>(i)))
                placeShot(static_cast<std::int64_t>(i));
        sortKeys();
        lateStarts();
        sameFrames();
        openingView();
        canvasOnEntry();
        enteringView();
        cutsToGlides();
        gatherLandingsAndClicks();
        lengths();
        gatherNotices();
        gatherMarks();
        if (join_.smooths)
            adjust();
        checkCutMoves();
        return assemble();
    }

private:
    // ---- Shared helpers

    FramingCamera::Size sizeOf(const ShownTake& take) const {
        return {static_cast<double>(take.width), static_cast<double>(take.height)};
    }
    FramingCamera::Size videoSize() const { return {W_, H_}; }
    FrameRect canvasViewOf(const ShownTake& take) const {
        return FramingCamera::canvasView(sizeOf(take), videoSize(), padding_);
    }
    FrameRect windowViewOf(const ShownTake& take) const { return FramingCamera::windowView(sizeOf(take), videoSize()); }

    const ShownTake* shownOfSource(const std::string& sourceId) const {
        for (const auto& [id, take] : shown_)
            if (take.sourceId == sourceId)
                return &take;
        return nullptr;
    }

    std::string shotName(std::int64_t shot) const { return "Framing shot " + std::to_string(shot + 1); }

    std::string name(const Key& key) const {
        if (key.shot)
            return shotName(*key.shot);
        return key.frame == 0 ? "The view the scene starts on" : "The move out to the whole recording";
    }

    std::string seconds(std::int64_t frames) const { return secondsText(static_cast<double>(frames) / fps_); }

    void note(Kind kind, std::string message, std::optional<std::int64_t> shot, std::optional<double> value = {}) {
        Finding finding{kind, std::move(message)};
        if (shot) {
            finding.shot = shot;
            finding.subject = shotSubject(*shot, framing_);
        }
        finding.value = value;
        notes_.push_back(std::move(finding));
    }

    static Key addedKey(std::int64_t frame, std::string sourceId, FrameRect view, FramingMove move = FramingMove::cut) {
        Key key;
        key.frame = frame;
        key.sourceId = std::move(sourceId);
        key.view = view;
        key.move = move;
        return key;
    }

    void insertKey(std::size_t index, Key key) {
        keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(index), std::move(key));
        cutAt_.insert(cutAt_.begin() + static_cast<std::ptrdiff_t>(index), std::nullopt);
        needed_.insert(needed_.begin() + static_cast<std::ptrdiff_t>(std::min(index, needed_.size())), 0);
    }

    void remove(std::size_t index) {
        keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(index));
        cutAt_.erase(cutAt_.begin() + static_cast<std::ptrdiff_t>(index));
        if (index < needed_.size())
            needed_.erase(needed_.begin() + static_cast<std::ptrdiff_t>(index));
    }

    void sortKeys() {
        std::vector<std::size_t> order(keys_.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return keys_[a].frame < keys_[b].frame; });
        std::vector<Key> keys;
        std::vector<std::optional<std::int64_t>> cutAt;
        for (const auto i : order) {
            keys.push_back(std::move(keys_[i]));
            cutAt.push_back(cutAt_[i]);
        }
        keys_ = std::move(keys);
        cutAt_ = std::move(cutAt);
    }

    const Run* firstRunOf(const std::string& sourceId) const {
        for (const auto& run : runs_)
            if (run.sourceId == sourceId)
                return &run;
        return nullptr;
    }

    // ---- Placing each framing shot

    std::string takeOf(const FramingAt& at) const {
        if (at.take)
            return *at.take;
        const auto hasEvent = [&](const Take& take) {
            return std::any_of(take.events.begin(), take.events.end(),
                               [&](const CaptureEvent& event) { return event.id == at.event; });
        };
        if (at.event == "start" || hasEvent(selected_.take))
            return selected_.take.id;
        for (const auto& [id, take] : shown_)
            if (hasEvent(take.take))
                return id;
        return selected_.take.id;
    }

    // A shot whose offset lies beyond the frame clock (a value no scene reaches) is left out.
    void offsetLeftOut(std::int64_t i) {
        note(Kind::shotLeftOut,
             shotName(i) + ": its offset of " + secondsText(framing_.shots[static_cast<std::size_t>(i)].at.offset) +
                 " lies beyond any frame of the scene; the shot is left out.",
             i);
    }

    void placeShot(std::int64_t i) {
        const FramingShot& shot = framing_.shots[static_cast<std::size_t>(i)];
        const std::string N = shotName(i);
        const std::string T = takeOf(shot.at);
        const auto found = shown_.find(T);
        if (found == shown_.end()) {
            note(Kind::shotLeftOut, N + ": take " + T + " is not shown in this scene; the shot is left out.", i);
            return;
        }
        const ShownTake& S = found->second;

        std::optional<double> t;
        try {
            t = time(shot.at, S.take);
        } catch (const StudioError& error) {
            note(Kind::shotLeftOut, N + ": " + error.what() + "; the shot is left out.", i);
            return;
        }
        // The offset in whole frames; one that does not fit the frame clock leaves the shot out.
        const auto offsetFrames = checkedInt64(std::round(shot.at.offset * fps_));
        const bool offsetFits = offsetFrames && std::abs(*offsetFrames) <= (std::int64_t{1} << 53);
        Run R;
        std::int64_t s = 0;
        if (t) {
            const auto F = shownFrame(plan_, *t, S.sourceId);
            const Run* run = nullptr;
            if (F) {
                for (const auto& r : runs_)
                    if (r.sourceId == S.sourceId && r.start <= *F && *F < r.end) {
                        run = &r;
                        break;
                    }
                if (!run)
                    for (const auto& r : runs_)
                        if (r.sourceId == S.sourceId && r.end == *F) {
                            run = &r;
                            break;
                        }
            }
            if (!run) {
                note(Kind::shotLeftOut,
                     N + ": " + shot.at.event + " (" + jsToFixed(*t, 2) + " s of take " + T +
                         ") is not in the scene's picture; the shot is left out.",
                     i);
                return;
            }
            R = *run;
            if (!offsetFits)
                return offsetLeftOut(i);
            s = *F + *offsetFrames;
        } else {
            const Run* run = firstRunOf(S.sourceId);
            if (!run)
                return;
            R = *run;
            if (!offsetFits)
                return offsetLeftOut(i);
            s = R.start + std::max<std::int64_t>(0, *offsetFrames);
        }

        FramingMove move = shot.move;
        if (s >= plan_.totalFrames) {
            note(Kind::shotLeftOut, N + " would start " + seconds(s - plan_.totalFrames) + " after the scene ends; the shot is left out.", i);
            return;
        }
        if (s >= R.end) {
            note(Kind::shotLeftOut,
                 N + " would start " + seconds(s - R.end) + " after take " + T + " leaves the screen; the shot is left out.", i);
            return;
        }
        if (s < R.start) {
            if (R.start > 0)
                note(Kind::startsEarly,
                     N + " would start " + seconds(R.start - s) + " before take " + T +
                         " comes on screen; it starts as the take comes on screen, with a cut.",
                     i);
            else
                note(Kind::startsEarly,
                     N + " would start " + seconds(-s) + " before the scene starts; it starts with the scene, with a cut.", i);
            s = R.start;
            move = FramingMove::cut;
        }

        FrameRect view;
        switch (shot.view.kind) {
        case FramingView::Kind::rect: {
            const double L = limit(shot.sharpness);
            const auto area = FramingCamera::areaView(shot.view.rect, sizeOf(S), videoSize(), L);
            view = area.view;
            if (area.clamped) {
                if (area.view.width < W_ / L - 1)
                    note(Kind::recordingSmall,
                         N + ": the recording is smaller than the video, so no view of it closer than the whole "
                             "recording is sharp; it is shown whole. Record it larger, or choose a smaller video size.",
                         i);
                else
                    note(Kind::areaClamped,
                         N + ": the area is smaller than the sharpness limit allows (" +
                             std::to_string(static_cast<std::int64_t>(W_ / L)) + " × " +
                             std::to_string(static_cast<std::int64_t>(H_ / L)) +
                             " recording pixels); it is shown that large instead.",
                         i);
            }
            break;
        }
        case FramingView::Kind::focus: {
            const TakeFraming::Action* action = S.facts ? S.facts->action(shot.view.focus) : nullptr;
            std::optional<FramingCamera::AreaView> focus;
            if (action)
                focus = focusView(*action, S, videoSize(), shot.sharpness);
            if (focus) {
                view = focus->view;
            } else {
                if (action)
                    note(Kind::noFocus,
                         N + ": the recording says nothing about where " + action->description +
                             " works (no target, change or cursor path); the recording fills the frame instead.",
                         i);
                else
                    note(Kind::noFocus,
                         N + ": take " + T + " has no action " + shot.view.focus +
                             " with recorded regions; the recording fills the frame instead.",
                         i);
                view = windowViewOf(S);
            }
            break;
        }
        case FramingView::Kind::canvas:
            view = canvasViewOf(S);
            break;
        case FramingView::Kind::window:
            view = windowViewOf(S);
            break;
        }

        Key key;
        key.frame = std::max<std::int64_t>(0, std::min(s, std::max<std::int64_t>(0, plan_.totalFrames - 1)));
        key.sourceId = S.sourceId;
        key.view = view;
        key.move = move;
        key.follow = shot.follow.has_value();
        key.shot = i;
        key.following = shot.follow.value_or(FramingFollow::cursor);
        keys_.push_back(std::move(key));
        cutAt_.push_back(std::nullopt);
    }

    // ---- Fixes at the start of the scene and of each take

    void lateStarts() {
        for (const auto& run : runs_) {
            const auto K = std::find_if(keys_.begin(), keys_.end(), [&](const Key& key) {
                return key.sourceId == run.sourceId && run.start <= key.frame && key.frame < run.end;
            });
            if (K == keys_.end())
                continue;
            if (!K->shot || !(run.start < K->frame) || K->move == FramingMove::glide ||
                !(static_cast<double>(K->frame - run.start) / fps_ < pace_.shortestOpening))
                continue;
            const Key* before = nullptr;
            for (auto it = keys_.rbegin(); it != keys_.rend(); ++it)
                if (it->frame <= run.start) {
                    before = &*it;
                    break;
                }
            if (before && before->sourceId == run.sourceId)
                continue;
            note(Kind::startsLate,
                 shotName(*K->shot) + " starts " + seconds(K->frame - run.start) + " after " +
                     (run.start == 0 ? "the scene starts" : "its take comes on screen") +
                     "; it starts then, so the canvas does not flash.",
                 K->shot);
            K->frame = run.start;
            sortKeys();
        }
    }

    void sameFrames() {
        for (std::size_t j = 0; j + 1 < keys_.size(); ++j) {
            const Key& a = keys_[j];
            const Key& b = keys_[j + 1];
            if (a.frame == b.frame && a.shot && b.shot)
                note(Kind::sameFrame,
                     "Framing shots " + std::to_string(*a.shot + 1) + " and " + std::to_string(*b.shot + 1) +
                         " start at the same frame (" + seconds(a.frame) + " into the scene); shot " +
                         std::to_string(*b.shot + 1) + " is shown.",
                     a.shot);
        }
        for (std::size_t j = 0; j + 1 < keys_.size();) {
            if (keys_[j].frame == keys_[j + 1].frame)
                remove(j);
            else
                ++j;
        }
    }

    void openingView() {
        if (!keys_.empty() && keys_.front().frame == 0)
            return;
        if (plan_.shots.empty())
            return;
        const ShownTake* take = shownOfSource(plan_.shots.front().sourceId);
        if (!take)
            return;
        insertKey(0, addedKey(0, take->sourceId, canvasViewOf(*take)));
    }

    void canvasOnEntry() {
        for (const auto& run : runs_) {
            if (run.start < 1)
                continue;
            if (std::any_of(keys_.begin(), keys_.end(), [&](const Key& key) { return key.frame == run.start; }))
                continue;
            const Key* previous = nullptr;
            for (const auto& key : keys_)
                if (key.frame < run.start)
                    previous = &key;
            if (previous && previous->sourceId == run.sourceId)
                continue;
            const bool later = std::any_of(keys_.begin(), keys_.end(), [&](const Key& key) {
                return key.sourceId == run.sourceId && run.start < key.frame && key.frame < run.end;
            });
            if (!later)
                continue;
            const ShownTake* take = shownOfSource(run.sourceId);
            if (!take)
                continue;
            std::size_t at = 0;
            while (at < keys_.size() && keys_[at].frame <= run.start)
                ++at;
            insertKey(at, addedKey(run.start, run.sourceId, canvasViewOf(*take)));
        }
    }

    void enteringView() {
        if (!join_.entering || keys_.empty() || keys_.front().frame != 0 || runs_.empty())
            return;
        const FrameRect& E = *join_.entering;
        Key& first = keys_.front();
        if (runs_.front().start != 0 || runs_.front().sourceId != first.sourceId || sameView(first.view, E))
            return;
        if (first.shot && framing_.shots[static_cast<std::size_t>(*first.shot)].cutAsked)
            return;
        Key entering = addedKey(0, first.sourceId, E);
        if (keys_.size() >= 2 && keys_[1].frame <= 1) {
            keys_[0] = entering;
            cutAt_[0] = std::nullopt;
        } else {
            first.frame = 1;
            if (first.move == FramingMove::cut)
                first.move = FramingMove::glide;
            insertKey(0, entering);
        }
        if (keys_.size() >= 2 && keys_[1].move == FramingMove::cut && keys_[1].sourceId == keys_[0].sourceId)
            keys_[1].move = FramingMove::glide;
    }

    void cutsToGlides() {
        if (framing_.style == FramingStyle::promo || !join_.smooths)
            return;
        for (std::size_t j = 1; j < keys_.size(); ++j) {
            Key& key = keys_[j];
            const bool runStarts =
                std::any_of(runs_.begin(), runs_.end(), [&](const Run& run) { return run.start == key.frame; });
            if (key.move != FramingMove::cut || key.sourceId != keys_[j - 1].sourceId || runStarts ||
                sameView(key.view, keys_[j - 1].view))
                continue;
            key.move = FramingMove::glide;
            cutAt_[j] = key.frame;
            if (key.shot)
                note(Kind::cutGlides,
                     shotName(*key.shot) +
                         " cuts from one view of the recording to another, which reads as a jump; it glides instead.",
                     key.shot);
        }
    }

    // ---- Move lengths

    void gatherLandingsAndClicks() {
        for (const auto& [id, take] : shown_) {
            if (!take.facts)
                continue;
            for (const auto& action : take.facts->actions) {
                if (action.tool == "recording_hold" || action.tool == "wait" || action.tool == "hover" ||
                    action.tool == "move")
                    continue;
                const auto frame = SceneCompiler::sourceFrame(plan_.shots, moment(action), take.sourceId);
                if (!frame)
                    continue;
                const std::int64_t f = roundedFrames(*frame);
                landings_[take.sourceId].push_back(f);
                if (!TargetPresenceFile::clickTools.count(action.tool))
                    continue;
                const auto target = shownTarget(action, *take.facts);
                if (!target)
                    continue;
                const auto spanStart = SceneCompiler::sourceFrame(plan_.shots, action.span().first, take.sourceId);
                const std::int64_t s = spanStart ? roundedFrames(*spanStart) : f;
                clicks_.push_back(Click{take.sourceId, &action, *target, f, std::min(s, f)});
            }
        }
        std::stable_sort(clicks_.begin(), clicks_.end(), [](const Click& a, const Click& b) { return a.land < b.land; });
    }

    // The action frames of a source strictly between low and high, smallest first; none when empty.
    std::optional<std::int64_t> firstLanding(const std::string& sourceId, std::int64_t low, std::int64_t high) const {
        const auto found = landings_.find(sourceId);
        if (found == landings_.end())
            return std::nullopt;
        std::optional<std::int64_t> smallest;
        for (const auto f : found->second)
            if (low < f && f < high && (!smallest || f < *smallest))
                smallest = f;
        return smallest;
    }

    std::int64_t clearOfLandings(std::int64_t s, std::int64_t n, const std::string& sourceId, std::int64_t e) const {
        for (int i = 0; i < 4; ++i) {
            const auto m = firstLanding(sourceId, s, s + n + quarter_);
            if (!m)
                break;
            s = *m - quarter_ - n;
            if (s < e)
                s = *m + 1;
        }
        return s;
    }

    std::int64_t clearOfLandings(std::int64_t s, std::int64_t n, const std::string& sourceId, std::int64_t e,
                                 std::int64_t b) const {
        for (int i = 0; i < 4; ++i) {
            const auto m = firstLanding(sourceId, s, s + n + quarter_);
            if (!m)
                break;
            std::int64_t r = *m + 1;
            if (r + n > b) {
                r = s;
                for (int j = 0; j < 4; ++j) {
                    const auto inner = firstLanding(sourceId, r, r + n + quarter_);
                    if (!inner)
                        break;
                    r = *inner - quarter_ - n;
                    if (r < e)
                        r = *inner + 1;
                }
            }
            s = r;
        }
        return s;
    }

    std::optional<double> shotDuration(const Key& key) const {
        if (!key.shot)
            return std::nullopt;
        return framing_.shots[static_cast<std::size_t>(*key.shot)].duration;
    }

    void lengths() {
        needed_.assign(keys_.size(), 0);
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            Key& key = keys_[i];
            if (i == 0) {
                key.move = FramingMove::cut;
                key.frames = 0;
                continue;
            }
            const Key& previous = keys_[i - 1];
            if (key.sourceId != previous.sourceId) {
                key.move = FramingMove::cut;
                cutAt_[i] = std::nullopt;
            }
            const auto duration = shotDuration(key);
            switch (key.move) {
            case FramingMove::cut:
                needed_[i] = 0;
                break;
            case FramingMove::fade:
                needed_[i] = roundedFrames(fps_ * duration.value_or(pace_.fadeSeconds));
                break;
            case FramingMove::glide:
                needed_[i] = roundedFrames(
                    fps_ * (duration ? *duration : FramingCamera::glideSeconds(previous.view, key.view, pace_)));
                break;
            }
            if (cutAt_[i]) {
                const std::int64_t c = *cutAt_[i];
                const std::int64_t gap = i == 1 ? roundedFrames(fps_ * pace_.shortestOpening) : 1;
                const std::int64_t w = previous.frame + previous.frames + gap;
                std::int64_t start = c - needed_[i];
                if (start < w)
                    start = c - half_ < w ? c : w;
                for (int k = 0; k < 4; ++k) {
                    const auto m = firstLanding(key.sourceId, start, start + needed_[i] + quarter_);
                    if (!m)
                        break;
                    start = *m - quarter_ - needed_[i];
                    if (start < w)
                        start = *m + 1;
                }
                key.frame = start;
            }
        }
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            Key& key = keys_[i];
            std::int64_t frames = std::min(needed_[i], plan_.totalFrames - key.frame);
            if (i + 1 < keys_.size())
                frames = std::min(frames, keys_[i + 1].frame - key.frame);
            key.frames = std::max<std::int64_t>(0, frames);
        }
    }

    void checkCutMoves() {
        for (std::size_t i = 1; i < keys_.size(); ++i) {
            const Key& key = keys_[i];
            if (!(key.frames < needed_[i] * 6 / 10) || !key.shot)
                continue;
            const bool byNext = i + 1 < keys_.size() && !(key.frames < keys_[i + 1].frame - key.frame);
            note(Kind::moveCut,
                 shotName(*key.shot) + "'s " + std::string(toString(key.move)) + " is cut to " + seconds(key.frames) +
                     " by " + (byNext ? "the next shot" : "the scene's end") + " (it needs about " +
                     seconds(needed_[i]) + "); start it earlier, or leave it out.",
                 key.shot,
                 std::round(100 * static_cast<double>(key.frames) /
                            static_cast<double>(std::max<std::int64_t>(1, needed_[i]))) /
                     100);
        }
    }

    // ---- What the adjustments keep in view

    void gatherNotices() {
        for (const auto& [id, take] : shown_)
            if (take.facts && !take.facts->notices.empty())
                notices_.emplace(take.sourceId, &take.facts->notices);
    }

    void gatherMarks() {
        for (const auto& mark : marks_) {
            const std::string takeId = mark.target.take().value_or(selected_.take.id);
            const auto found = shown_.find(takeId);
            if (found == shown_.end())
                continue;
            const ShownTake& take = found->second;
            std::optional<FrameRect> rect;
            if (const auto* r = mark.target.asRect()) {
                rect = r->rect;
            } else {
                const std::string& event =
                    mark.target.asAction() ? mark.target.asAction()->event : mark.target.asChanged()->event;
                const TakeFraming::Action* action = take.facts ? take.facts->action(event) : nullptr;
                if (action)
                    rect = mark.target.asAction() ? action->target : action->changed;
            }
            if (!rect)
                continue;
            const FrameRect grown = SceneAnnotation::moved(*rect, mark.outset);
            const auto from = AnnotationCompiler::moment(mark.at, plan_, take, fps_, "", {});
            if (!from)
                continue;
            std::optional<std::int64_t> until;
            if (mark.until)
                until = AnnotationCompiler::moment(*mark.until, plan_, take, fps_, "", {});
            const std::int64_t to = std::max(*from + 1, until ? *until : *from + three_);
            marks_spans_.push_back(MarkSpan{mark.id, take.sourceId, grown, *from, to});
        }
    }

    // The take time the schedule's shot i shows at an output frame; none when the shot's
    // picture cannot be looked up.
    std::optional<double> pictureOf(std::size_t i, std::int64_t frame) const {
        try {
            return SceneCompiler::pictureAt(singles_[i], static_cast<double>(frame), plan_.rate);
        } catch (const StudioError&) {
            return std::nullopt;
        }
    }

    // The take time shown at an output frame of a source; none when another source or
    // nothing plays then.
    std::optional<double> picture(std::int64_t frame, const std::string& sourceId) const {
        std::optional<std::size_t> holding;
        if (ordered_) {
            const auto after = std::upper_bound(framed_.begin(), framed_.end(), frame, [&](std::int64_t f, std::size_t i) {
                return f < plan_.shots[i].start();
            });
            if (after != framed_.begin() && frame < plan_.shots[*std::prev(after)].outputEndFrame.value_or(0))
                holding = *std::prev(after);
        } else {
            for (std::size_t i = 0; i < plan_.shots.size() && !holding; ++i)
                if (plan_.shots[i].start() <= frame && frame < plan_.shots[i].outputEndFrame.value_or(0))
                    holding = i;
        }
        if (!holding || plan_.shots[*holding].sourceId != sourceId)
            return std::nullopt;
        return pictureOf(*holding, frame);
    }

    // The frames in [from, to), within the scene, at which the notice shows: their number and
    // the first of them.
    struct Visible {
        std::int64_t count = 0;
        std::optional<std::int64_t> first;
    };
    Visible visible(const TakeFraming::Notice& notice, const std::string& sourceId, std::int64_t from,
                    std::int64_t to) const {
        Visible out;
        const std::int64_t lo = std::max<std::int64_t>(0, from);
        const std::int64_t hi = std::min(plan_.totalFrames, to);
        const auto add = [&](std::int64_t a, std::int64_t b) {
            if (a >= b)
                return;
            out.count += b - a;
            if (!out.first || a < *out.first)
                out.first = a;
        };
        const auto frameByFrame = [&](std::int64_t a, std::int64_t b, const auto& pictureAt) {
            for (std::int64_t f = a; f < b; ++f)
                if (const auto t = pictureAt(f); t && notice.shows(*t))
                    add(f, f + 1);
        };
        if (!ordered_) {
            frameByFrame(lo, hi, [&](std::int64_t f) { return picture(f, sourceId); });
            return out;
        }
        // Within a play shot the picture's time never goes back, so the frames that show the
        // notice form one stretch, found by two binary searches.
        for (const auto i : framed_) {
            const Shot& shot = plan_.shots[i];
            const std::int64_t a = std::max(lo, shot.start());
            const std::int64_t b = std::min(hi, shot.outputEndFrame.value_or(0));
            if (a >= b || shot.sourceId != sourceId)
                continue;
            const auto at = [&](std::int64_t f) { return pictureOf(i, f); };
            if (shot.type == ShotKind::hold) {
                // One picture throughout.
                if (const auto t = at(a); t && notice.shows(*t))
                    add(a, b);
                continue;
            }
            const bool steady = shot.type == ShotKind::play && std::isfinite(shot.startSeconds) &&
                                std::isfinite(shot.endSeconds) && shot.startSeconds <= shot.endSeconds &&
                                (!shot.speed || shot.outputFrames > 0) && at(a).has_value();
            if (!steady) {
                frameByFrame(a, b, at);
                continue;
            }
            const auto firstReaching = [&](double seconds) {
                std::int64_t low = a, high = b;
                while (low < high) {
                    const std::int64_t mid = low + (high - low) / 2;
                    if (at(mid).value_or(0) >= seconds)
                        high = mid;
                    else
                        low = mid + 1;
                }
                return low;
            };
            const std::int64_t start = firstReaching(notice.appears - 0.000001);
            const std::int64_t end = notice.gone ? firstReaching(*notice.gone - 0.000001) : b;
            add(start, end);
        }
        return out;
    }

    std::int64_t seen(const TakeFraming::Notice& notice, const std::string& sourceId, std::int64_t from,
                      std::int64_t to) const {
        return visible(notice, sourceId, from, to).count;
    }

    std::int64_t stillEnd(std::size_t k) const {
        return k + 1 < keys_.size() ? keys_[k + 1].frame : plan_.totalFrames;
    }

    const TakeFraming::Notice* brought(std::size_t k) const {
        if (k < 1 || k >= keys_.size())
            return nullptr;
        const Key& key = keys_[k];
        if (!key.shot || key.sourceId != keys_[k - 1].sourceId || key.follow)
            return nullptr;
        const auto found = notices_.find(key.sourceId);
        if (found == notices_.end())
            return nullptr;
        const auto two = static_cast<std::int64_t>(2 * fps_);
        const TakeFraming::Notice* best = nullptr;
        std::int64_t bestSeen = -1;
        for (const auto& notice : *found->second) {
            if (!holds(key.view, notice.rect) || holds(keys_[k - 1].view, notice.rect))
                continue;
            if (!visible(notice, key.sourceId, key.frame - two, stillEnd(k)).first)
                continue;
            if (notice.goneWithPage && notice.gone)
                if (const auto t = picture(key.frame, key.sourceId); t && *t >= *notice.gone - 0.000001)
                    continue;
            const std::int64_t count = seen(notice, key.sourceId, key.frame + key.frames, stillEnd(k));
            if (count > bestSeen) {
                best = &notice;
                bestSeen = count;
            }
        }
        return best;
    }

    std::optional<std::string> marked(std::size_t a) const {
        if (a + 1 >= keys_.size() || keys_[a + 1].sourceId != keys_[a].sourceId)
            return std::nullopt;
        const Key& key = keys_[a];
        const std::int64_t end = a + 2 < keys_.size() ? keys_[a + 2].frame : plan_.totalFrames;
        for (const auto& span : marks_spans_) {
            if (span.sourceId != key.sourceId || !(span.from < end) || !(key.frame < span.to))
                continue;
            if (holds(key.view, span.rect) && !(a >= 1 && holds(keys_[a - 1].view, span.rect)) &&
                !holds(keys_[a + 1].view, span.rect))
                return span.id;
        }
        return std::nullopt;
    }

    bool widens(std::size_t a) const {
        if (a >= 1 && containsView(keys_[a].view, keys_[a - 1].view))
            return true;
        return marked(a).has_value();
    }

    // Removes key k when it repeats the view of key k − 1 on the same source without following.
    void removeRepeat(std::size_t k) {
        if (k >= 1 && k < keys_.size() && keys_[k].sourceId == keys_[k - 1].sourceId && !keys_[k].follow &&
            sameView(keys_[k].view, keys_[k - 1].view))
            remove(k);
    }

    void leaveOutNext(std::size_t a, const std::string& reason) {
        const Key& next = keys_[a + 1];
        const auto mark = marked(a);
        std::string message;
        if (mark && !(a >= 1 && containsView(keys_[a].view, keys_[a - 1].view)))
            message = name(next) + " is left out: it would take mark " + *mark + " out of the view " + reason +
                      "; the camera stays on it.";
        else
            message = name(next) + " is left out: it would leave the wider view " + reason + "; the camera stays wide.";
        note(Kind::tooShort, std::move(message), next.shot);
        remove(a + 1);
        removeRepeat(a + 1);
        lengths();
    }

    // ---- The adjustment pass

    void adjust() {
        while (clicksStep() || noticesStep() || idleMovesStep() || shortMovesStep() || shortStillsStep())
            lengths();
    }

    bool clicksStep() {
        for (const auto& click : clicks_) {
            if (handled_.count(click.action->eventId))
                continue;
            const ShownTake* S = shownOfSource(click.sourceId);
            if (!S)
                continue;
            const double near = nearViewWidth(*S, videoSize());
            std::optional<FramingCamera::Point> pointer;
            if (S->facts)
                if (const auto p = S->facts->cursorAt(moment(*click.action)))
                    pointer = FramingCamera::Point{p->x, p->y};
            std::optional<std::size_t> found;
            for (std::size_t i = 0; i < keys_.size(); ++i)
                if (keys_[i].frame <= click.land)
                    found = i;
            if (!found)
                continue;
            const std::size_t k = *found;
            const Key& K = keys_[k];
            if (K.sourceId != click.sourceId || K.follow)
                continue;
            const auto shows = [&](const FrameRect& view) { return showsControl(view, click.target, pointer, near, 2); };
            if (shows(K.view))
                continue;
            handled_.insert(click.action->eventId);
            const std::string label = "“" + click.action->description + "”";
            const std::int64_t Al = K.frame + K.frames + 1;
            const std::int64_t An = click.land - quarter_;
            const std::int64_t latest = std::min(click.sets, An);
            const bool nextShows = k + 1 < keys_.size() && keys_[k + 1].sourceId == click.sourceId &&
                                   !keys_[k + 1].follow && shows(keys_[k + 1].view);
            const FrameRect window = windowViewOf(*S);
            const bool windowShown = std::any_of(keys_.begin(), keys_.end(), [&](const Key& key) {
                return key.sourceId == click.sourceId && key.frame <= click.land && sameView(key.view, window);
            });
            const FrameRect whole = windowShown ? window : canvasViewOf(*S);
            const std::int64_t Am =
                nextShows ? needed_[k + 1] : roundedFrames(fps_ * FramingCamera::glideSeconds(K.view, whole, pace_));
            if (k >= 1 && An < Al + Am && K.shot && keys_[k - 1].sourceId == click.sourceId && !keys_[k - 1].follow &&
                shows(keys_[k - 1].view)) {
                note(Kind::clickShown, name(K) + " is left out: it would hide " + label + "'s control as it lands.", K.shot);
                remove(k);
                removeRepeat(k);
                return true;
            }
            const std::int64_t start = clearOfLandings(std::max(Al, latest - Am), Am, click.sourceId, Al, An);
            if (nextShows) {
                if (start < keys_[k + 1].frame) {
                    keys_[k + 1].frame = start;
                    cutAt_[k + 1] = std::nullopt;
                    note(Kind::clickShown,
                         name(keys_[k + 1]) + " starts earlier, so " + label + " and its control are in view as it lands.",
                         keys_[k + 1].shot);
                    return true;
                }
                continue;
            }
            if (start < plan_.totalFrames && (k + 1 >= keys_.size() || start < keys_[k + 1].frame)) {
                insertKey(k + 1, addedKey(start, click.sourceId, whole, FramingMove::glide));
                note(Kind::clickShown,
                     "The camera moves out to the whole recording before " + label + ", whose control is outside the view.",
                     std::nullopt);
                return true;
            }
        }
        return false;
    }

    bool noticesStep() {
        if (notices_.empty())
            return false;
        for (std::size_t k = 1; k < keys_.size(); ++k) {
            const TakeFraming::Notice* n = brought(k);
            if (!n || !keys_[k].shot)
                continue;
            Key& K = keys_[k];
            const std::int64_t i = *K.shot;
            const std::string sourceId = K.sourceId;
            const std::int64_t arrive = K.frame + K.frames;
            const std::int64_t shown = seen(*n, sourceId, arrive, stillEnd(k));
            if (shown >= second_)
                continue;
            const std::string noun =
                n->text.empty() ? "a message" : "the message “" + PlatformKit::graphemePrefix(n->text, 40) + "”";
            const std::int64_t gap = k == 1 ? roundedFrames(fps_ * pace_.shortestOpening) : 1;
            const std::int64_t earliest = keys_[k - 1].frame + keys_[k - 1].frames + gap;
            if (!movedEarlier_.count(i)) {
                if (const auto e = visible(*n, sourceId, earliest, K.frame).first) {
                    std::int64_t start = std::max(earliest, *e + roundedFrames(fps_ * 0.2) - needed_[k]);
                    start = clearOfLandings(start, needed_[k], sourceId, earliest);
                    movedEarlier_.insert(i);
                    if (start < K.frame) {
                        K.frame = start;
                        cutAt_[k] = std::nullopt;
                        lengths();
                        note(Kind::noticeShown,
                             shotName(i) + " starts earlier, so " + noun + " is in view while it shows.", i);
                        return true;
                    }
                }
            }
            if (!leftOutNext_.count(i) && k + 1 < keys_.size() && keys_[k + 1].sourceId == sourceId &&
                !keys_[k + 1].follow && !brought(k + 1)) {
                const std::int64_t E = k + 2 < keys_.size() ? keys_[k + 2].frame : plan_.totalFrames;
                const std::int64_t other = seen(*n, sourceId, arrive, E);
                if (shown < other) {
                    leftOutNext_.insert(i);
                    note(Kind::noticeShown,
                         name(keys_[k + 1]) + " is left out, so the camera stays on " + noun + " while it shows.",
                         keys_[k + 1].shot);
                    remove(k + 1);
                    removeRepeat(k + 1);
                    return true;
                }
            }
            const double onScreen = roundedToHundredth(static_cast<double>(shown) / fps_);
            note(Kind::noticeGone,
                 shotName(i) + " goes to " + noun + ", which is on screen for only " + seconds(shown) +
                     " once the camera is there; it is left out. Hold the picture while the message shows (a pause "
                     "in the words there), or say it earlier.",
                 i, onScreen);
            remove(k);
            removeRepeat(k);
            return true;
        }
        return false;
    }

    bool idleMovesStep() {
        for (std::size_t m = 1; m < keys_.size(); ++m) {
            const Key& a = keys_[m - 1];
            const Key& b = keys_[m];
            if (a.sourceId == b.sourceId && !a.follow && !b.follow && b.move != FramingMove::cut &&
                sameView(a.view, b.view)) {
                remove(m);
                return true;
            }
        }
        return false;
    }

    bool shortMovesStep() {
        for (std::size_t m = 1; m + 1 < keys_.size(); ++m) {
            const Key& key = keys_[m];
            const Key& next = keys_[m + 1];
            const std::int64_t least = needed_[m] * 6 / 10;
            if (key.move == FramingMove::cut || next.sourceId != key.sourceId || next.follow || !(key.frames < least) ||
                !(next.frame - key.frame < least))
                continue;
            if (widens(m)) {
                leaveOutNext(m, "before the camera has got there");
                return true;
            }
            note(Kind::tooShort,
                 name(key) + "'s " + std::string(toString(key.move)) + " would be cut to " + seconds(key.frames) +
                     " by the next move; it is left out, so the camera goes straight to the next view.",
                 key.shot, roundedToHundredth(static_cast<double>(key.frames) / fps_));
            remove(m);
            return true;
        }
        return false;
    }

    bool shortStillsStep() {
        for (std::size_t l = 1; l < keys_.size(); ++l) {
            const Key& key = keys_[l];
            const Key& previous = keys_[l - 1];
            if (key.sourceId != previous.sourceId || key.follow || previous.follow)
                continue;
            const bool last = l + 1 >= keys_.size();
            const bool nextDiffers = last || keys_[l + 1].sourceId != key.sourceId;
            const std::int64_t nextFrame = last ? plan_.totalFrames : keys_[l + 1].frame;
            const std::int64_t still = nextFrame - key.frame - key.frames;
            if (!(key.frame + needed_[l] < plan_.totalFrames - 2))
                continue;
            const double shortest =
                !nextDiffers || (last && join_.continuesInto) ? pace_.shortestKept() : pace_.shortestOpening;
            if (!(static_cast<double>(still) / fps_ < shortest))
                continue;
            const bool wider = widens(l);
            if (!wider || (nextDiffers && join_.continuesInto)) {
                note(Kind::tooShort,
                     name(key) + " would be still for only " + seconds(still) +
                         "; it is left out (a zoom that quick reads as a jump), so the camera stays on the view before.",
                     key.shot, roundedToHundredth(static_cast<double>(still) / fps_));
                remove(l);
                removeRepeat(l);
                return true;
            }
            if (!nextDiffers && keys_[l + 1].shot) {
                leaveOutNext(l, "after only " + seconds(still));
                return true;
            }
        }
        return false;
    }

    // ---- Sources, pointer settings and the result

    Placement assemble() {
        std::vector<const ShownTake*> ordered;
        for (const auto& [id, take] : shown_)
            ordered.push_back(&take);
        const auto firstFrame = [&](const ShownTake* take) -> std::int64_t {
            for (const auto& shot : plan_.shots)
                if (shot.sourceId == take->sourceId)
                    return shot.outputStartFrame.value_or(0);
            return 0;
        };
        std::stable_sort(ordered.begin(), ordered.end(), [&](const ShownTake* a, const ShownTake* b) {
            const auto fa = firstFrame(a);
            const auto fb = firstFrame(b);
            return fa != fb ? fa < fb : a->take.id < b->take.id;
        });

        JSONObject cursor = pointerSettings(framing_, brandCanvas_);
        const bool systemStyle = cursor.get("style")->stringValue() && *cursor.get("style")->stringValue() == "system";
        const bool textCursor = !systemStyle && cursor.get("textCursor") && cursor.get("textCursor")->boolValue() == true;
        const bool hideWhenIdle = cursor.get("hideWhenIdle")->boolValue() == true;

        std::vector<ResolvedFraming::Source> sources;
        for (const ShownTake* take : ordered) {
            const auto& facts = take->facts;
            ResolvedFraming::Source source;
            source.sourceId = take->sourceId;
            source.width = take->width;
            source.height = take->height;
            source.pixelsPerPoint =
                facts && facts->pixelsPerPoint ? *facts->pixelsPerPoint : (take->width < 2000 ? 1.0 : 2.0);
            if (facts)
                source.cursorTrack = facts->cursorTrack;
            const bool top = !facts || facts->windowTopCorners.value_or(facts->windowCorners);
            const bool bottom = !facts || facts->windowBottomCorners.value_or(facts->windowCorners);
            const auto [topRadius, bottomRadius] = cornerRadii(canvas_, top, bottom);
            source.cornerRadius = source.pixelsPerPoint * topRadius;
            if (topRadius != bottomRadius)
                source.bottomCornerRadius = source.pixelsPerPoint * bottomRadius;
            source.pageZoom = facts ? facts->pageZoom : 1;
            if (top)
                source.ownCorners.push_back("top");
            if (bottom)
                source.ownCorners.push_back("bottom");
            const bool followsCaret = std::any_of(keys_.begin(), keys_.end(), [&](const Key& key) {
                return key.sourceId == take->sourceId && key.follow &&
                       (key.following == FramingFollow::caret || key.following == FramingFollow::work);
            });
            if (followsCaret)
                source.caret = caretRuns(facts);
            if (textCursor)
                source.typing = typingSpans(facts);
            if (hideWhenIdle)
                source.pointing = pointingSpans(facts);
            sources.push_back(std::move(source));
        }

        JSONObject canvasSettings = canvas_;
        canvasSettings.set("motionBlur", framing_.motionBlur.value_or(defaultMotionBlur));

        ResolvedFraming resolved(plan_.sceneId, std::move(canvasSettings), std::move(cursor), video_, keys_,
                                 std::move(sources), plan_.totalFrames);
        resolved.style = framing_.style;

        Placement placement{std::move(resolved), std::move(notes_), {}};
        placement.shown.push_back(shown_.at(selected_.take.id));
        for (const auto& [id, take] : shown_)
            if (id != selected_.take.id)
                placement.shown.push_back(take);
        return placement;
    }

    const Framing& framing_;
    const ScenePlan& plan_;
    const ShownTake& selected_;
    ResolvedFraming::VideoSize video_;
    const std::optional<JSONObject>& brandCanvas_;
    const std::set<std::int64_t>& leaveOut_;
    const Join& join_;
    const std::vector<SceneAnnotation>& marks_;
    const FramingPace& pace_;
    double fps_;
    double W_;
    double H_;
    JSONObject canvas_;
    double padding_ = defaultPadding;
    // By take id, so that every walk over them has one fixed order.
    std::map<std::string, ShownTake> shown_;
    std::vector<Run> runs_;
    std::vector<std::vector<Shot>> singles_;
    std::vector<std::size_t> framed_;
    bool ordered_ = true;
    std::int64_t quarter_ = 0;
    std::int64_t half_ = 0;
    std::int64_t second_ = 0;
    std::int64_t three_ = 0;

    std::vector<Key> keys_;
    std::vector<std::optional<std::int64_t>> cutAt_;
    std::vector<std::int64_t> needed_;
    std::vector<Finding> notes_;
    std::map<std::string, std::vector<std::int64_t>> landings_;
    std::vector<Click> clicks_;
    std::map<std::string, const std::vector<TakeFraming::Notice>*> notices_;
    std::vector<MarkSpan> marks_spans_;
    std::set<std::int64_t> movedEarlier_;
    std::set<std::int64_t> leftOutNext_;
    std::set<std::string> handled_;
};

} // namespace

JSONObject pointerSettings(const Framing& framing, const std::optional<JSONObject>& brandCanvas) {
    const JSONValue* brand = brandCanvas ? brandCanvas->get("cursor") : nullptr;
    const auto member = [&](std::string_view key) -> const JSONValue* { return brand ? (*brand)[key] : nullptr; };
    const auto number = [&](std::string_view key) -> std::optional<double> {
        const JSONValue* value = member(key);
        return value ? value->numberValue() : std::nullopt;
    };
    const auto boolean = [&](std::string_view key) -> std::optional<bool> {
        const JSONValue* value = member(key);
        return value ? value->boolValue() : std::nullopt;
    };
    const auto& own = framing.cursor;
    std::optional<PointerStyle> brandStyle;
    if (const JSONValue* value = member("style"); value && value->stringValue())
        brandStyle = parsePointerStyle(*value->stringValue());

    const double size = own && own->size ? *own->size : number("size").value_or(1.2);
    const bool hideWhenIdle = own && own->hideWhenIdle ? *own->hideWhenIdle : boolean("hideWhenIdle").value_or(true);
    const bool clickEffect = own && own->clickEffect ? *own->clickEffect : boolean("clickEffect").value_or(true);
    const double smoothing = own && own->smoothing ? *own->smoothing : number("smoothing").value_or(0);
    const PointerStyle style = own && own->style ? *own->style : brandStyle.value_or(PointerStyle::whiteArrow);
    const bool motion = own && own->motion ? *own->motion : boolean("motion").value_or(true);
    const bool textCursor = own && own->textCursor ? *own->textCursor : boolean("textCursor").value_or(true);

    JSONObject settings;
    settings.set("size", size);
    settings.set("hideWhenIdle", hideWhenIdle);
    settings.set("clickEffect", clickEffect);
    settings.set("smoothing", smoothing);
    if (own && own->hidden == true)
        settings.set("hidden", true);
    settings.set("style", std::string(toString(style)));
    settings.set("motion", motion);
    if (style != PointerStyle::system)
        settings.set("textCursor", textCursor);
    return settings;
}

Placement place(const Framing& framing, const ScenePlan& plan, const ShownTake& selected, const ShownTakes& others,
                ResolvedFraming::VideoSize video, const std::optional<JSONObject>& brandCanvas,
                const std::set<std::int64_t>& leaveOut, const Join& join, const std::vector<SceneAnnotation>& marks) {
    return Placer(framing, plan, selected, others, video, brandCanvas, leaveOut, join, marks).run();
}

} // namespace DodedaZid::FramingCompiler
