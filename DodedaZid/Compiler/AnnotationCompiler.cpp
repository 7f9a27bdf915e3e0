#include "DodedaZid/Compiler/AnnotationCompiler.h"

#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/Compiler/SceneCompiler.h"
#include "DodedaZid/Compiler/ShownFrames.h"
#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/Scene.h"

#include <algorithm>
#include <cmath>

namespace DodedaZid::AnnotationCompiler {

namespace {

using Kind = FramingCompiler::Finding::Kind;

constexpr double samplesPerSecond = 48000;

std::optional<double> narrationSeconds(const AnnotationMoment::Narration& narration, const ScenePlan& plan,
                                       std::string_view what, const FindingSink& report) {
    const auto beat = std::find_if(plan.beats.begin(), plan.beats.end(),
                                   [&](const Beat& b) { return b.itemId == narration.narration; });
    if (beat == plan.beats.end()) {
        report(Kind::annotationLeftOut,
               std::string(what) + " follows narration " + narration.narration + ", which is not in this edit; it is not drawn.",
               std::nullopt);
        return std::nullopt;
    }
    double seconds = static_cast<double>(beat->start()) / samplesPerSecond;
    const bool hasWord = narration.word && !narration.word->empty();
    bool placed = false;
    if (hasWord)
        if (const auto word = SceneCompiler::spokenWord(&beat->words, *narration.word, narration.occurrence.value_or(0))) {
            const JSONValue* start = (*word)["start"];
            if (start && start->isNumber()) {
                const JSONValue* end = (*word)["end"];
                seconds += narration.end && end && end->isNumber() ? *end->numberValue() : *start->numberValue();
                placed = true;
            }
        }
    if (!placed) {
        if (hasWord && !beat->estimated)
            report(Kind::annotationLate,
                   "“" + *narration.word + "” has no measured time in " + narration.narration + "; " + std::string(what) +
                       " is its narration's " + (narration.end ? "end" : "start") + ".",
                   std::nullopt);
        if (narration.end)
            seconds += static_cast<double>(beat->audioSamples) / samplesPerSecond;
    }
    return seconds + narration.offset;
}

} // namespace

std::optional<std::int64_t> moment(const AnnotationMoment& moment, const ScenePlan& plan,
                                   const FramingCompiler::ShownTake& take, double fps, std::string_view what,
                                   const FindingSink& find) {
    const auto report = [&](Kind kind, const std::string& sentence, std::optional<double> value) {
        if (find)
            find(kind, sentence, value);
    };
    std::optional<double> seconds;
    if (const auto* narration = moment.asNarration()) {
        seconds = narrationSeconds(*narration, plan, what, report);
    } else if (const auto* event = moment.asEvent()) {
        if (event->event == "start")
            return std::max<std::int64_t>(0, FramingCompiler::roundedFrames(fps * event->offset));
        const auto found = std::find_if(take.take.events.begin(), take.take.events.end(),
                                        [&](const CaptureEvent& e) { return e.id == event->event; });
        if (found == take.take.events.end()) {
            report(Kind::annotationLeftOut,
                   std::string(what) + " is event " + event->event + ", which is not in take " + take.take.id +
                       "; it is not drawn.",
                   std::nullopt);
            return std::nullopt;
        }
        const auto frame = FramingCompiler::shownFrame(plan, found->seconds, take.sourceId);
        if (!frame) {
            report(Kind::annotationLeftOut,
                   std::string(what) + ", event " + event->event + ", is not in the scene's picture; it is not drawn.",
                   std::nullopt);
            return std::nullopt;
        }
        seconds = static_cast<double>(*frame) / fps + event->offset;
    } else if (const auto* lands = moment.asLands()) {
        const TakeFraming::Action* action = take.facts ? take.facts->action(lands->lands) : nullptr;
        if (!action) {
            report(Kind::annotationLeftOut,
                   std::string(what) + " is where " + lands->lands + " lands, which is not a recorded action of take " +
                       take.take.id + "; it is not drawn.",
                   std::nullopt);
            return std::nullopt;
        }
        const auto frame = FramingCompiler::shownFrame(plan, FramingCompiler::moment(*action), take.sourceId);
        if (!frame) {
            report(Kind::annotationLeftOut,
                   std::string(what) + ", where " + lands->lands + " lands, is not in the scene's picture; it is not drawn.",
                   std::nullopt);
            return std::nullopt;
        }
        seconds = static_cast<double>(*frame) / fps + lands->offset;
    } else if (const auto* given = moment.asSeconds()) {
        seconds = given->seconds;
    }
    if (!seconds)
        return std::nullopt;
    const std::int64_t frame = FramingCompiler::roundedFrames(*seconds * fps);
    return std::max<std::int64_t>(0, std::min(frame, plan.totalFrames - 1));
}

bool sameAnchor(const AnnotationMoment& a, const AnnotationMoment& b) {
    if (const auto* x = a.asNarration()) {
        const auto* y = b.asNarration();
        return y && x->narration == y->narration && x->word == y->word &&
               x->occurrence.value_or(0) == y->occurrence.value_or(0) && x->end == y->end;
    }
    if (const auto* x = a.asEvent()) {
        const auto* y = b.asEvent();
        return y && x->event == y->event && x->take == y->take;
    }
    if (const auto* x = a.asLands()) {
        const auto* y = b.asLands();
        return y && x->lands == y->lands && x->take == y->take;
    }
    return b.asSeconds() != nullptr;
}

double entrance(SceneAnnotation::Kind kind, std::string_view motion) {
    if (motion == "none")
        return 0;
    if (motion == "fade")
        return 0.3;
    switch (kind) {
    case SceneAnnotation::Kind::callout:
        return 0.56;
    case SceneAnnotation::Kind::arrow:
    case SceneAnnotation::Kind::highlight:
    case SceneAnnotation::Kind::drag:
        return 0.4;
    case SceneAnnotation::Kind::box:
        return 0.34;
    case SceneAnnotation::Kind::label:
        return 0.28;
    case SceneAnnotation::Kind::badge:
        return 0.3;
    }
    return 0.4;
}

double exit(std::string_view motion) {
    return motion == "none" ? 0 : 0.22;
}

std::optional<StillHold> stillHold(std::int64_t around, std::int64_t ready, const ResolvedFraming& framing,
                                   const std::string& sourceId) {
    const std::int64_t t = std::max(around, ready);
    const auto& keys = framing.keys;
    if (keys.empty())
        return StillHold{0, framing.frames, framing.canvasView(sourceId)};
    std::size_t from = 0;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i].frame <= t)
            from = i;
    for (std::size_t i = from; i < keys.size(); ++i) {
        const auto& key = keys[i];
        const std::int64_t start = key.move == FramingMove::cut ? key.frame : key.frame + key.frames;
        const std::int64_t end = i + 1 < keys.size() ? keys[i + 1].frame : framing.frames;
        if (key.sourceId == sourceId && start < end && end > t)
            return StillHold{start, end, key.view};
    }
    return std::nullopt;
}

namespace {

// The timing of one annotation against the scene's camera.
class Timer {
public:
    Timer(const ScenePlan& plan, const ResolvedFraming& framing, const std::vector<FramingCompiler::ShownTake>& shown,
          std::string_view motion, const std::vector<std::pair<std::string, std::int64_t>>& landings, Timing& out)
        : plan_(plan), framing_(framing), shown_(shown), motion_(motion), landings_(landings), out_(out),
          fps_(plan.rate.value), tenth_(frames(0.1)), default_(frames(defaultSeconds)), one_(frames(shortestSeconds)),
          briefest_(frames(briefestControlSeconds)), outlives_(frames(outlivesSeconds)) {}

    void time(const SceneAnnotation& mark);

private:
    std::int64_t frames(double seconds) const { return FramingCompiler::roundedFrames(fps_ * seconds); }
    std::string at(std::int64_t frame) const { return jsToFixed(static_cast<double>(frame) / fps_, 2); }
    std::string s(std::int64_t frame) const { return at(frame) + " s"; }
    double seconds(std::int64_t frame) const { return static_cast<double>(frame) / fps_; }

    void report(const SceneAnnotation& mark, Kind kind, const std::string& sentence, std::optional<double> value) {
        out_.findings.emplace_back(kind, "Annotation " + mark.id + ": " + sentence, std::nullopt, std::nullopt,
                                   "annotation@" + mark.id, value);
    }
    void leaveOut(const SceneAnnotation& mark, const std::string& sentence) {
        report(mark, Kind::annotationLeftOut, sentence, std::nullopt);
    }

    const ScenePlan& plan_;
    const ResolvedFraming& framing_;
    const std::vector<FramingCompiler::ShownTake>& shown_;
    std::string_view motion_;
    const std::vector<std::pair<std::string, std::int64_t>>& landings_;
    Timing& out_;
    double fps_;
    std::int64_t tenth_, default_, one_, briefest_, outlives_;
};

const FramingCompiler::ShownTake* takeOf(const SceneAnnotation& mark,
                                         const std::vector<FramingCompiler::ShownTake>& shown) {
    const auto& named = mark.target.take();
    if (!named)
        return shown.empty() ? nullptr : &shown.front();
    for (const auto& take : shown)
        if (take.take.id == *named)
            return &take;
    return nullptr;
}

void Timer::time(const SceneAnnotation& mark) {
    const auto* take = takeOf(mark, shown_);
    if (!take) {
        leaveOut(mark, "take " + mark.target.take().value_or("") + " is not shown in this scene; it is not drawn.");
        return;
    }
    const auto shownAt = [&](std::optional<double> t) -> std::optional<std::int64_t> {
        if (!t)
            return std::nullopt;
        return FramingCompiler::shownFrame(plan_, *t, take->sourceId);
    };

    // Target, readiness and presence.
    const TakeFraming::Action* targetAction = nullptr;
    std::int64_t ready = 0;
    std::optional<std::int64_t> appear, gone, click;
    FrameRect R;
    if (const auto* rect = mark.target.asRect()) {
        R = rect->rect;
    } else {
        const std::string& event =
            mark.target.asAction() ? mark.target.asAction()->event : mark.target.asChanged()->event;
        targetAction = take->facts ? take->facts->action(event) : nullptr;
        if (!targetAction) {
            leaveOut(mark, event + " is not a recorded action of take " + take->take.id +
                               "; point at a rect instead. It is not drawn.");
            return;
        }
        if (mark.target.asAction()) {
            if (!targetAction->target) {
                leaveOut(mark, "the take recorded no control for " + event + "; point at a rect instead. It is not drawn.");
                return;
            }
            R = *targetAction->target;
            if (targetAction->presence) {
                appear = shownAt(targetAction->presence->appears);
                gone = shownAt(targetAction->presence->gone);
                const auto& events = take->take.events;
                const auto clicked = std::find_if(events.begin(), events.end(), [&](const CaptureEvent& e) {
                    return e.id == targetAction->eventId;
                });
                if (clicked != events.end())
                    click = shownAt(clicked->seconds);
                ready = appear.value_or(0);
            }
        } else {
            const auto& part = mark.target.asChanged()->part;
            std::vector<FrameRect> parts;
            for (const auto& p : targetAction->changedParts)
                if (!FramingCompiler::isEdge(p, *take->facts))
                    parts.push_back(p);
            if (!part) {
                const FrameRect* largest = nullptr;
                for (const auto& p : parts)
                    if (!largest || p.width * p.height > largest->width * largest->height)
                        largest = &p;
                if (largest) {
                    R = *largest;
                } else if (targetAction->changed) {
                    R = *targetAction->changed;
                } else {
                    leaveOut(mark, event + " recorded no changed part; it is not drawn.");
                    return;
                }
            } else {
                if (*part < 0 || *part >= static_cast<std::int64_t>(parts.size())) {
                    leaveOut(mark, event + " recorded no changed part " + std::to_string(*part) + "; it is not drawn.");
                    return;
                }
                R = parts[static_cast<std::size_t>(*part)];
            }
            ready = shownAt(targetAction->settled ? targetAction->settled : targetAction->inputEnd).value_or(0);
        }
    }
    R = SceneAnnotation::moved(R, mark.outset);

    const auto find = [&](Kind kind, const std::string& sentence, std::optional<double> value) {
        report(mark, kind, sentence, value);
    };
    const auto m = moment(mark.at, plan_, *take, fps_, "its moment", find);
    if (!m)
        return;
    const std::int64_t E = frames(entrance(mark.type, motion_));
    const std::int64_t X = frames(exit(motion_));

    auto hold = stillHold(*m, ready, framing_, take->sourceId);
    if (!hold) {
        leaveOut(mark, "the camera does not rest on its recording after " + s(*m) + "; it is not drawn.");
        return;
    }
    const std::int64_t rest = std::max(ready, hold->start) + E;
    std::int64_t land = std::max(rest, *m);

    std::optional<std::int64_t> u;
    if (mark.until) {
        u = moment(*mark.until, plan_, *take, fps_, "its until", find);
        if (!u)
            return;
    }
    const std::optional<std::int64_t> input =
        targetAction ? shownAt(FramingCompiler::moment(*targetAction)) : std::nullopt;

    const std::int64_t total = framing_.frames;
    const std::int64_t exitStart = std::min(hold->end, total) - X;
    const auto naturalEnd = [&](std::int64_t L) {
        std::int64_t base = input && L < *input ? *input : L + default_;
        if (gone && L < *gone - X)
            base = std::min(base, *gone - X);
        return base;
    };
    std::optional<std::int64_t> end;
    if (u)
        end = u;
    else if (input && land < *input)
        end = naturalEnd(land);

    // Waiting for the next still hold, when the camera moves on too soon.
    std::optional<std::string> reason;
    bool tookNext = false;
    if (end && *end > exitStart && *end - land >= one_ && exitStart - land < one_ && hold->end < total) {
        const auto next = stillHold(hold->end, ready, framing_, take->sourceId);
        if (next && next->start > hold->start && R.intersects(next->view)) {
            const std::int64_t land2 = std::max(ready, next->start) + E;
            const std::int64_t end2 =
                u && sameAnchor(mark.at, *mark.until) ? land2 + (*end - *m) : *end;
            if (take->facts)
                for (const auto& action : take->facts->actions) {
                    const auto f = shownAt(FramingCompiler::moment(action));
                    if (!f || !(*m < *f && *f < land2))
                        continue;
                    reason = targetAction && action.eventId == targetAction->eventId
                                 ? "it would land after its click at " + s(*f)
                                 : "an input of the take at " + s(*f) +
                                       " comes before the camera stops, and may change what it points at";
                    break;
                }
            if (!reason)
                for (const auto& [id, g] : landings_)
                    if (id != mark.id && exitStart < g && g < end2 + X) {
                        reason = "it would run into annotation " + id + ", which lands at " + s(g);
                        break;
                    }
            bool accept = !reason && land2 < std::min(total, next->end) - X;
            if (accept) {
                if (u) {
                    end = end2;
                } else if (land2 >= end2) {
                    accept = false;
                } else {
                    end.reset();
                }
            }
            if (accept) {
                hold = next;
                land = land2;
                tookNext = true;
            }
        }
    }
    if (!tookNext && u && sameAnchor(mark.at, *mark.until) && !mark.until->asSeconds() && rest > *m)
        end = *end + (land - *m);

    const std::string W = reason ? ". It does not wait for the camera: " + *reason : "";
    if (land >= hold->end - X) {
        leaveOut(mark, "the camera moves at " + s(hold->end) + ", before it could land; key it earlier or the move "
                                                               "later. It is not drawn" + W + ".");
        return;
    }
    if (gone && *gone <= land) {
        const std::string G = click ? "it goes away when it is clicked at " + s(*click) : "it goes away at " + s(*gone);
        leaveOut(mark, "its control has gone before it lands at " + s(land) + " (" + G +
                           "); land it earlier (at). It is not drawn.");
        return;
    }
    const bool waited = appear && hold->start < *appear && land == *appear + E && *m < land;
    if (*m + tenth_ < land && !waited)
        report(mark, Kind::annotationLate,
               "lands " + s(land - *m) + " after its moment, waiting for " +
                   (hold->start < ready ? "what it points at to appear" : "the camera to stop") + ".",
               seconds(land - *m));
    if (!end)
        end = naturalEnd(land);
    const std::int64_t limit = std::min(total, hold->end) - X;
    if (limit < *end) {
        const std::int64_t old = *end;
        end = limit;
        if (u)
            report(mark, Kind::annotationCut,
                   "goes out at " + s(limit) + ", " + at(old - limit) +
                       (hold->end < total ? " s early, before the camera moves; move the camera later to keep it" + W + "."
                                          : " s early, at the end of the scene."),
                   seconds(old - limit));
    }
    if (land >= *end) {
        if (waited)
            leaveOut(mark, "its control is there only from " + s(*appear) + ", so it would land at " + s(land) +
                               ", not before its until; it is not drawn.");
        else
            leaveOut(mark, "its until is not after it lands (" + s(land) + "); it is not drawn" + W + ".");
        return;
    }
    if (*m + tenth_ < land && waited)
        report(mark, Kind::annotationEarly,
               "its moment would have it visible " + s(land - *m) + " before its target is there (the control appears at " +
                   s(*appear) + "); it comes in then and lands at " + s(land) + ".",
               seconds(land - *m));
    const std::int64_t visible = *end - land;
    if (visible < one_) {
        if (appear && gone && *appear < *gone && *gone - *appear < E + one_ + X) {
            std::string sentence = "its control is on screen for only " + s(*gone - *appear) + " (" + s(*appear) +
                                   " to " + s(*gone) + "), so it is on screen for only " + s(visible) +
                                   " after it lands.";
            if (*gone - *appear < briefest_)
                sentence += " That is too brief for an annotation to be seen: point at what the click changes, or "
                            "leave it unmarked.";
            report(mark, Kind::annotationBrief, sentence, seconds(*gone - *appear));
        } else {
            report(mark, Kind::annotationShort,
                   "is on screen for only " + s(visible) + " after it lands; give it at least " +
                       jsNumberString(shortestSeconds) + " s.",
                   seconds(visible));
        }
    }
    if (gone) {
        const std::int64_t over = *end + X - *gone;
        if (over > outlives_) {
            const std::string G2 = click ? "the control goes away when it is clicked at " + s(*click)
                                         : "the control goes away at " + s(*gone);
            std::string T;
            if (!u)
                T = "it lands at " + s(land) + ", too late to go out with the control: land it earlier (at)";
            else if (land >= *gone - X)
                T = "it lands at " + s(land) +
                    ", too late to go out with the control: land it earlier (at) and leave its until out";
            else
                T = "leave its until out and it goes out as the control does, or end it by " + s(*gone - X);
            report(mark, Kind::annotationOutlives,
                   "is visible " + s(over) + " after its target has gone (" + G2 + "); " + T + ".",
                   std::round(100 * seconds(over)) / 100);
        }
    }
    if (!R.intersects(hold->view))
        report(mark, Kind::annotationOutside,
               "what it points at is outside the view the camera holds at " + s(land) + ".", std::nullopt);

    ResolvedFraming::Annotation placed(mark.id, std::string(toString(mark.type)), mark.text.value_or(""),
                                       take->sourceId, R, land - E, land, *end, *end + X);
    if (mark.from)
        placed.from = std::vector<double>{mark.from->x, mark.from->y};
    else if (mark.dragFrom)
        placed.from = std::vector<double>{mark.dragFrom->x, mark.dragFrom->y, mark.dragFrom->width, mark.dragFrom->height};
    if (mark.label)
        placed.label = std::vector<double>{mark.label->x, mark.label->y};
    placed.side = mark.side;
    placed.color = mark.color;
    placed.fontSize = mark.fontSize;
    try {
        placed.movieSeconds = roundedToDecimals(SceneCompiler::pictureAt(plan_.shots, static_cast<double>(land), plan_.rate), 3);
    } catch (const StudioError&) {
    }
    if (take->facts) {
        const double holdArea = hold->view.width * hold->view.height;
        for (const auto& action : take->facts->actions) {
            if (!action.target)
                continue;
            const FrameRect& control = *action.target;
            if (control == R || !control.intersects(hold->view) || !(control.width * control.height < 0.2 * holdArea))
                continue;
            if (std::find(placed.controls.begin(), placed.controls.end(), control) == placed.controls.end())
                placed.controls.push_back(control);
        }
    }
    placed.dim = mark.dim || mark.type == SceneAnnotation::Kind::highlight;
    out_.annotations.push_back(std::move(placed));
}

} // namespace

Timing resolve(const Scene& scene, const ScenePlan& plan, const ResolvedFraming& framing,
               const std::vector<FramingCompiler::ShownTake>& shown, std::string_view motion) {
    Timing out;
    if (!scene.annotations)
        return out;
    const auto& marks = *scene.annotations;
    std::vector<std::pair<std::string, std::int64_t>> landings;
    for (const auto& mark : marks)
        if (const auto* take = takeOf(mark, shown))
            if (const auto frame = moment(mark.at, plan, *take, plan.rate.value, "its moment", {}))
                landings.emplace_back(mark.id, *frame);
    Timer timer(plan, framing, shown, motion, landings, out);
    for (const auto& mark : marks)
        timer.time(mark);
    return out;
}

} // namespace DodedaZid::AnnotationCompiler
