// The framing suggestion of one scene: the camera planner for the calm and lively styles;
// for promo, works and plans of shared views, tidied to the move budget, turned into shots
// and repaired against the framing compiler's findings.
#include "DodedaZid/Compiler/FramingSuggestion.h"

#include "DodedaZid/Compiler/CameraPlanner.h"
#include "DodedaZid/Compiler/FramingCamera.h"
#include "DodedaZid/Compiler/FramingResolution.h"
#include "DodedaZid/Compiler/SceneCompiler.h"
#include "DodedaZid/Compiler/ShownFrames.h"
#include "DodedaZid/JSON/JSNumbers.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace DodedaZid::FramingSuggestion {

namespace {

const std::set<std::string, std::less<>> keyboardTools = {"type", "press", "paste"};

// The origin on one axis: the rectangle's start when it is larger than the view, else
// centred on it; then kept on the recording.
double placed(double start, double size, double view, double source, bool startWhenLarger) {
    double at = startWhenLarger && size > view ? start : start + size / 2 - view / 2;
    at = std::max(at, 0.0);
    return std::min(at, source - view);
}

std::string inQuotes(std::string_view text) { return "\u201c" + std::string(text) + "\u201d"; }

bool insideWithin(const FrameRect& r, const FrameRect& view, double d) { return view.contains(r, d); }

double distance(const FrameRect& a, const FrameRect& b) { return std::hypot(a.midX() - b.midX(), a.midY() - b.midY()); }

// One promo suggestion being made: the scene, its geometry and the working state the works,
// plans, shot list and repairs share.
class Promo {
public:
    Promo(const ScenePlan& plan, const FramingCompiler::ShownTake& shown, VideoSize video, double padding)
        : plan_(plan), shown_(shown), video_(video), geometry_(Geometry::of(shown, video, padding)),
          pace_(FramingPace::promo()), fps_(plan.rate.value) {
        JSONObject canvas;
        canvas.set("padding", JSONValue(padding));
        brandCanvas_ = std::move(canvas);
    }

    Suggestion run();

private:
    const TakeFraming& facts() const { return *shown_.facts; }
    double snapped(double t) const { return std::ceil(fps_ * t - 0.000001) / fps_; }
    std::optional<double> sourceFrame(double t) const {
        return SceneCompiler::sourceFrame(plan_.shots, t, shown_.sourceId);
    }

    void buildWorks();
    void buildPlans();
    std::optional<TakeFraming::WindowState::Window> window(const Work& work) const;
    FrameRect planView(const Plan& plan) const;
    bool staysIn(const Work& work, const Plan& plan) const;
    bool clickedInZoom(const Work& work, const Plan& plan) const;
    bool sameWindow(const Work& work, const TakeFraming::WindowState::Window& window) const;

    std::int64_t startOf(std::size_t j) const { return plans_[j].works.empty() ? 0 : plans_[j].works.front().frame; }
    std::size_t smallestGap() const;
    void tidy();
    void merge(std::size_t a);
    void shotList();
    std::string label(const Plan& plan) const;
    std::string note(const Plan& plan, double viewWidth) const;
    FramingAt at(std::int64_t frame, const std::vector<std::string>& events) const;
    Framing candidate() const;
    std::vector<FramingCompiler::Finding> findings() const;
    void repair();
    std::string smallTextNote() const;

    const ScenePlan& plan_;
    const FramingCompiler::ShownTake& shown_;
    VideoSize video_;
    Geometry geometry_;
    FramingPace pace_;
    double fps_ = 30;
    std::optional<JSONObject> brandCanvas_;
    std::int64_t shortestPlan_ = 0;
    std::int64_t budget_ = 3;

    std::vector<Work> works_;
    std::vector<std::string> largeChangeNotes_;
    std::set<std::string> clickedInZoom_;
    std::vector<Plan> plans_;
    std::vector<FramingShot> shots_;
    std::vector<std::string> notes_;
    std::vector<std::optional<std::size_t>> shotPlans_;
    std::set<std::size_t> backOuts_;
};

void Promo::buildWorks() {
    const TakeFraming& f = facts();
    const Geometry& g = geometry_;
    for (const auto& action : f.actions) {
        if (action.tool == "recording_hold")
            continue;
        const auto frame = sourceFrame(FramingCompiler::moment(action));
        if (!frame)
            continue;
        std::optional<double> settle = action.settled ? sourceFrame(*action.settled) : std::nullopt;
        Work work;
        work.action = action;
        work.frame = FramingCompiler::roundedFrames(*frame);
        work.end = FramingCompiler::roundedFrames(settle.value_or(*frame));
        const std::optional<FrameRect> focus = FramingCompiler::focusArea(action, f);
        if (!focus) {
            work.follows = true;
            works_.push_back(std::move(work));
            continue;
        }
        const bool opensBig = std::any_of(action.opened.begin(), action.opened.end(), [&](const auto& entry) {
            return entry.kind == "dialog" || entry.kind == "sheet" || entry.kind == "window" ||
                   entry.rect.area() > 0.25 * g.factsArea;
        });
        std::vector<FrameRect> changes;
        for (const auto& r : FramingCompiler::workChanges(action, f))
            if (!FramingCompiler::isEdge(r, f))
                changes.push_back(r);
        const auto box = unionOf(changes);
        const double changeArea = box ? box->area() : 0;
        if (auto caret = caretWork(action, work.end, plan_, shown_, video_)) {
            works_.push_back(std::move(*caret));
            continue;
        }
        const double margin = std::max(24 * g.ppp, 0.125 * std::max(focus->width, focus->height));
        work.area = focus->insetBy(-margin);
        work.wide = opensBig || changeArea > 0.4 * g.factsArea;
        work.opens = opensBig;
        if (changeArea > 0.4 * g.factsArea && !opensBig && FramingCompiler::shownTarget(action, f) &&
            action.settleEventId)
            largeChangeNotes_.push_back(
                inQuotes(action.description) +
                " changes a large part of the picture, so it is shown wide. To show its control closely first, start on "
                "its focus (studio_framing_context's glideIn) and glide out to the canvas at its settle (at: {event: \"" +
                *action.settleEventId + "\"}); its result is the action's result in the framing context.");
        works_.push_back(std::move(work));
    }
    std::stable_sort(works_.begin(), works_.end(), [](const Work& l, const Work& r) { return l.frame < r.frame; });
    const auto firstKept = std::find_if(works_.begin(), works_.end(), [](const Work& w) { return !w.follows; });
    works_.erase(works_.begin(), firstKept);
}

std::optional<TakeFraming::WindowState::Window> Promo::window(const Work& work) const {
    const TakeFraming& f = facts();
    if (f.windows.empty())
        return std::nullopt;
    auto window = f.windowAt(FramingCompiler::moment(work.action));
    if (!window)
        return std::nullopt;
    const Geometry& g = geometry_;
    window->rect = window->rect.insetBy(-8 * g.ppp);
    const FrameRect view = g.areaView(window->rect);
    if (view.width > 0.72 * g.fitWidth)
        return std::nullopt;
    if (g.readableAtMinimumZoom && g.videoW / view.width * g.pageZoom * g.ppp * 13 < g.readable - 1)
        return std::nullopt;
    return window;
}

bool Promo::sameWindow(const Work& work, const TakeFraming::WindowState::Window& window) const {
    const auto own = this->window(work);
    return own && *own == window;
}

FrameRect Promo::planView(const Plan& plan) const {
    return plan.window ? geometry_.areaView(*plan.area) : geometry_.zoomViewOf(*plan.area);
}

bool Promo::staysIn(const Work& work, const Plan& plan) const {
    if (!plan.area || plan.caret || work.caret || work.wide || keyboardTools.contains(work.action.tool))
        return false;
    const TakeFraming& f = facts();
    const auto core = FramingCompiler::workCore(work.action, f);
    if (!core)
        return false;
    const FrameRect view = planView(plan);
    const FrameRect frame{0, 0, geometry_.factsW, geometry_.factsH};
    if (!insideWithin(core->clamped(frame), view, 2))
        return false;
    std::vector<FrameRect> planChanges;
    for (const auto& w : plan.works)
        for (const auto& c : FramingCompiler::ownChanges(w.action, f))
            if (c.width <= view.width && c.height <= view.height && c.area() >= 0.01 * geometry_.factsArea)
                planChanges.push_back(c);
    for (const auto& c : FramingCompiler::ownChanges(work.action, f)) {
        if (c.width <= view.width && c.height <= view.height) {
            if (!insideWithin(c, view, 2))
                return false;
            continue;
        }
        const bool overlaps = c.intersects(view);
        const bool coversOne = std::any_of(planChanges.begin(), planChanges.end(),
                                           [&](const FrameRect& p) { return c.overlap(p) >= 0.5 * p.area(); });
        if (!overlaps || !coversOne)
            return false;
    }
    return true;
}

bool Promo::clickedInZoom(const Work& work, const Plan& plan) const {
    if (!work.wide || work.opens || !plan.area || plan.caret || keyboardTools.contains(work.action.tool))
        return false;
    const auto core = FramingCompiler::workCore(work.action, facts());
    if (!core)
        return false;
    return insideWithin(core->clamped(FrameRect{0, 0, geometry_.factsW, geometry_.factsH}), planView(plan), 2);
}

void Promo::buildPlans() {
    for (const auto& work : works_) {
        if (work.caret) {
            Plan plan;
            plan.works = {work};
            plan.area = work.area;
            plan.caret = true;
            plans_.push_back(std::move(plan));
            continue;
        }
        if (work.follows) {
            plans_.back().works.push_back(work);
            continue;
        }
        Plan* last = plans_.empty() ? nullptr : &plans_.back();
        if (last && !last->closed) {
            const bool clicked = clickedInZoom(work, *last);
            if (clicked || staysIn(work, *last)) {
                last->works.push_back(work);
                if (clicked) {
                    last->closed = true;
                    last->closedAt = work.frame;
                    clickedInZoom_.insert(work.action.eventId);
                }
                continue;
            }
        }
        const auto window = this->window(work);
        if (last && last->area && !last->caret && !last->closed && !work.wide) {
            const FrameRect u = last->area->united(work.area);
            bool joined = false;
            const auto unionRule = [&] {
                if (!last->window && geometry_.zoomView(u)) {
                    last->area = u;
                    last->works.push_back(work);
                    joined = true;
                }
            };
            if (!window) {
                unionRule();
            } else if (!last->window) {
                const bool shared = std::all_of(last->works.begin(), last->works.end(),
                                                [&](const Work& w) { return sameWindow(w, *window); });
                if (shared) {
                    if (!geometry_.zoomView(u) || window->rect.width * 0.5 * window->rect.height <= u.width * u.height) {
                        last->area = window->rect;
                        last->window = window;
                    } else {
                        last->area = u;
                    }
                    last->works.push_back(work);
                    joined = true;
                } else {
                    unionRule();
                }
            } else if (*last->window == *window) {
                last->area = window->rect;
                last->window = window;
                last->works.push_back(work);
                joined = true;
            }
            if (joined)
                continue;
        }
        const auto asWide = [&] {
            if (!plans_.empty() && !plans_.back().area) {
                plans_.back().works.push_back(work);
            } else {
                Plan plan;
                plan.works = {work};
                plans_.push_back(std::move(plan));
            }
        };
        if (work.wide) {
            asWide();
        } else if (geometry_.zoomView(work.area)) {
            Plan plan;
            plan.works = {work};
            plan.area = work.area;
            plans_.push_back(std::move(plan));
        } else if (window) {
            Plan plan;
            plan.works = {work};
            plan.area = window->rect;
            plan.window = window;
            plans_.push_back(std::move(plan));
        } else {
            asWide();
        }
    }
}

std::size_t Promo::smallestGap() const {
    std::size_t best = 0;
    std::int64_t bestGap = 0;
    for (std::size_t j = 0; j + 1 < plans_.size(); ++j) {
        const std::int64_t gap = startOf(j + 1) - plans_[j].end();
        if (j == 0 || gap < bestGap) {
            best = j;
            bestGap = gap;
        }
    }
    return best;
}

void Promo::tidy() {
    while (plans_.size() >= 2) {
        bool merged = false;
        for (std::size_t j = 0; j + 1 < plans_.size(); ++j)
            if (startOf(j + 1) - startOf(j) < shortestPlan_) {
                merge(j);
                merged = true;
                break;
            }
        if (merged)
            continue;
        std::int64_t changes = 0;
        FrameRect previous = geometry_.wideRect();
        for (const auto& plan : plans_) {
            const FrameRect view = plan.area ? *plan.area : geometry_.wideRect();
            if (view != previous)
                ++changes;
            previous = view;
        }
        if (changes <= budget_)
            break;
        merge(plans_.size() == 2 ? 0 : smallestGap());
    }
    std::vector<Plan> joined;
    for (auto& plan : plans_) {
        if (!joined.empty() && !joined.back().area && !plan.area) {
            Plan& before = joined.back();
            before.works.insert(before.works.end(), plan.works.begin(), plan.works.end());
            before.cut = before.cut || plan.cut;
            before.fixes = std::max(before.fixes, plan.fixes);
            before.backOut = plan.backOut;
        } else {
            joined.push_back(std::move(plan));
        }
    }
    plans_ = std::move(joined);
}

void Promo::merge(std::size_t a) {
    if (a + 1 >= plans_.size())
        return;
    const Plan& p = plans_[a];
    const Plan& q = plans_[a + 1];
    if (p.closed && p.area && !q.area && a + 2 < plans_.size()) {
        merge(a + 1);
        return;
    }
    const Geometry& g = geometry_;
    if (p.caret && p.area && !q.caret &&
        std::none_of(q.works.begin(), q.works.end(), [](const Work& w) { return w.wide; })) {
        const FrameRect& area = *p.area;
        const FrameRect around = area.insetBy(-area.width / 4);
        const bool absorbed = std::all_of(q.works.begin(), q.works.end(), [&](const Work& w) {
            if (w.follows)
                return true;
            double wanted = std::max(w.area.width, g.aspect * w.area.height);
            if (wanted < g.videoW / g.minimumZoom - 0.01)
                wanted = g.videoW / g.minimumZoom;
            wanted = std::min(g.innerWidth, wanted);
            return wanted <= 1.05 * area.width && w.area.intersects(around);
        });
        if (absorbed) {
            Plan merged = p;
            merged.works.insert(merged.works.end(), q.works.begin(), q.works.end());
            merged.backOut = q.backOut;
            plans_[a] = std::move(merged);
            plans_.erase(plans_.begin() + static_cast<std::ptrdiff_t>(a) + 1);
            return;
        }
    }
    Plan merged;
    merged.works = p.works;
    merged.works.insert(merged.works.end(), q.works.begin(), q.works.end());
    merged.cut = p.cut || q.cut;
    merged.fixes = std::max(p.fixes, q.fixes);
    merged.backOut = q.backOut;
    const auto window = p.window ? p.window : q.window;
    const bool windowPlan = p.fixes <= 1 && q.fixes <= 1 && window &&
                            std::all_of(merged.works.begin(), merged.works.end(),
                                        [&](const Work& w) { return sameWindow(w, *window); });
    if (windowPlan) {
        merged.area = window->rect;
        merged.window = window;
    } else if (p.area && !q.area) {
        const bool wideWork = std::any_of(q.works.begin(), q.works.end(), [](const Work& w) { return w.wide; });
        if (q.fixes <= 1 && !wideWork) {
            FrameRect u = *p.area;
            for (const auto& w : q.works)
                if (!w.follows)
                    u = u.united(w.area);
            if (g.zoomView(u))
                merged.area = u;
        }
    } else if (p.area && q.area) {
        const FrameRect u = p.area->united(*q.area);
        if (g.zoomView(u))
            merged.area = u;
    }
    plans_[a] = std::move(merged);
    plans_.erase(plans_.begin() + static_cast<std::ptrdiff_t>(a) + 1);
}

std::string Promo::label(const Plan& plan) const {
    if (plan.works.size() == 1)
        return inQuotes(plan.works.front().action.description);
    return std::to_string(plan.works.size()) + " actions from " + inQuotes(plan.works.front().action.description) +
           " to " + inQuotes(plan.works.back().action.description);
}

std::string Promo::note(const Plan& plan, double viewWidth) const {
    const Geometry& g = geometry_;
    const std::string px = jsToFixed(g.videoW / viewWidth * g.pageZoom * g.ppp * 13, 0);
    if (plan.caret)
        return "a close-up following the caret while " + inQuotes(plan.works.front().action.description) +
               " types (text " + px + " px)";
    if (!plan.area) {
        std::string reason;
        if (std::any_of(plan.works.begin(), plan.works.end(), [](const Work& w) { return w.wide; }))
            reason = "a dialog, a sheet or a large change";
        else if (std::any_of(plans_.begin(), plans_.end(), [](const Plan& p) { return p.area.has_value(); }))
            reason = "work far apart";
        else
            reason = "no action stays in an area small enough to zoom into";
        return "the " + std::string(g.wideIsWindow ? "window" : "canvas") + " for " + label(plan) + " (" + reason + ")";
    }
    if (!plan.window)
        return "zoom in for " + label(plan) + " (they stay in one area; text " + px + " px)";
    return "zoom to the " + plan.window->application.value_or("app") + "'s window for " + label(plan) +
           " (the work stays in it; text " + px + " px)";
}

FramingAt Promo::at(std::int64_t frame, const std::vector<std::string>& events) const {
    for (const auto& id : events) {
        const auto event = std::find_if(shown_.take.events.begin(), shown_.take.events.end(),
                                        [&](const CaptureEvent& e) { return e.id == id; });
        if (event == shown_.take.events.end())
            continue;
        if (const auto e = FramingCompiler::shownFrame(plan_, event->seconds, shown_.sourceId))
            return FramingAt(id, std::round(static_cast<double>(frame - *e) / fps_ * 100) / 100);
    }
    return FramingAt("start", std::round(static_cast<double>(frame) / fps_ * 100) / 100);
}

void Promo::shotList() {
    const Geometry& g = geometry_;
    shots_ = {FramingShot::make(FramingAt("start", 0), g.wideView(), FramingMove::cut)};
    notes_ = {std::string("Shot 1: the scene starts on the ") +
              (g.wideIsWindow ? "window (the canvas would make its text too small)" : "canvas") + "."};
    shotPlans_ = {std::nullopt};
    backOuts_.clear();
    FrameRect current = g.wideRect();
    double reached = 0;
    const double sceneLength = static_cast<double>(plan_.totalFrames) / fps_;
    const auto viewOf = [&](const Plan& plan) {
        if (plan.caret && plan.area)
            return *plan.area;
        if (!plan.area)
            return g.wideRect();
        return planView(plan);
    };
    for (std::size_t n = 0; n < plans_.size(); ++n) {
        const Plan& plan = plans_[n];
        const FrameRect view = viewOf(plan);
        const FramingView shownView =
            plan.area ? FramingView::ofRect(FrameRect{std::round(view.x), std::round(view.y), std::round(view.width),
                                                      std::round(view.height)})
                      : g.wideView();
        const FramingSharpness sharpness = plan.area ? neededSharpness(view, g.videoW) : FramingSharpness::sharp;
        const std::optional<FramingFollow> follow =
            plan.caret ? std::optional(FramingFollow::caret) : std::nullopt;
        if (view != current) {
            const Work& w0 = plan.works.front();
            const double workTime = static_cast<double>(w0.frame) / fps_;
            const bool onOpening = shots_.size() == 1;
            const double earliest = reached + (onOpening ? pace_.shortestOpening : pace_.shortestShot);
            const double glide = FramingCamera::glideSeconds(current, view, pace_);
            std::optional<double> leave;
            const double from = w0.action.inputStart.value_or(w0.action.segmentStart);
            for (const auto& p : FramingCompiler::workPath(w0.action, facts()))
                if (p.seconds >= from && !current.contains(p.x, p.y)) {
                    if (const auto frame = FramingCompiler::shownFrame(plan_, from, shown_.sourceId))
                        leave = static_cast<double>(*frame) / fps_;
                    break;
                }
            const auto bounded = [&](double t) { return leave ? std::min(t, *leave) : t; };
            double start = 0;
            double glideLength = 0;
            bool glides = false;
            if (!plan.cut) {
                start = snapped(std::max(earliest, bounded(workTime - glide - 0.25)));
                glideLength = workTime - 0.1 < start + glide ? std::floor((workTime - 0.1 - start) * 100) / 100 : glide;
                glides = glideLength >= 0.5;
            }
            if (!glides)
                start = snapped(std::max(earliest, bounded(workTime - 0.25)));
            const bool tooSoon = workTime - 1 / fps_ < start;
            if (onOpening && ((!glides && !plan.cut) || tooSoon)) {
                FramingShot& opening = shots_.front();
                opening.view = shownView;
                opening.sharpness = sharpness;
                opening.follow = follow;
                shotPlans_.front() = n;
                notes_.front() = "Shot 1: " + note(plan, view.width) +
                                 " from the scene's start (its first work comes too soon for a move).";
                current = view;
            } else if (!tooSoon) {
                FramingShot shot = FramingShot::make(
                    at(FramingCompiler::roundedFrames(fps_ * start), {w0.action.eventId}), shownView,
                    glides ? FramingMove::glide : FramingMove::cut,
                    glides && glideLength < glide - 0.005 ? std::optional(glideLength) : std::nullopt, false, false,
                    sharpness, follow);
                shots_.push_back(std::move(shot));
                shotPlans_.push_back(n);
                notes_.push_back("Shot " + std::to_string(shots_.size()) + ": " + note(plan, view.width) +
                                 (glides ? "" : ", with a cut (no time for a glide)") + ".");
                reached = glides ? start + static_cast<double>(FramingCompiler::roundedFrames(fps_ * glideLength)) / fps_
                                 : start;
                current = view;
            } else {
                notes_.push_back(inQuotes(w0.action.description) +
                                 " comes too soon after the view before for a move; the camera stays (it would show " +
                                 note(plan, view.width) + ").");
            }
        }
        // Back out to the whole picture after the plan when time allows.
        if (!plan.backOut || current == g.wideRect() || current != view)
            continue;
        const double backGlide = FramingCamera::glideSeconds(view, g.wideRect(), pace_);
        const Work& wn = plan.works.back();
        const double t0 = plan.closed ? static_cast<double>(plan.closedAt) / fps_ + 0.15
                                      : static_cast<double>(plan.end()) / fps_ + 0.25;
        const double x = snapped(std::max(t0, reached + pace_.shortestShot));
        const bool last = n + 1 == plans_.size();
        bool happens = false;
        if (last) {
            happens = backGlide + 0.25 <= sceneLength - x;
        } else {
            const Plan& next = plans_[n + 1];
            const FrameRect nextView = viewOf(next);
            const bool nearby = next.area && distance(*next.area, view) <= 0.5 * std::max(view.width, next.area->width);
            if (!(nearby && !plan.caret))
                happens = static_cast<double>(next.works.front().frame) / fps_ - x >=
                          backGlide + pace_.shortestShot + FramingCamera::glideSeconds(g.wideRect(), nextView, pace_) +
                              0.25;
        }
        if (!happens)
            continue;
        std::vector<std::string> events;
        if (wn.action.settleEventId)
            events.push_back(*wn.action.settleEventId);
        events.push_back(wn.action.eventId);
        shots_.push_back(FramingShot::make(at(FramingCompiler::roundedFrames(fps_ * x), events), g.wideView(),
                                           FramingMove::glide));
        shotPlans_.push_back(n);
        backOuts_.insert(shots_.size() - 1);
        notes_.push_back("Shot " + std::to_string(shots_.size()) + ": back out after " + inQuotes(wn.action.description) +
                         (last ? " to end on the whole picture" : ", before work elsewhere") + ".");
        reached = x + static_cast<double>(FramingCompiler::roundedFrames(fps_ * backGlide)) / fps_;
        current = g.wideRect();
    }
    if (shots_.size() == 1 &&
        std::none_of(plans_.begin(), plans_.end(), [](const Plan& p) { return p.area.has_value(); }))
        notes_.push_back("No action stays in an area small enough to zoom into; the scene stays wide.");
}

Framing Promo::candidate() const {
    Framing framing;
    framing.canvas = FramingCanvas::brand();
    framing.shots = shots_;
    framing.style = FramingStyle::promo;
    return framing;
}

std::vector<FramingCompiler::Finding> Promo::findings() const {
    FramingCompiler::Join join;
    join.entering = std::nullopt;
    join.continuesInto = false;
    join.smooths = false;
    return FramingCompiler::resolveFindings(candidate(), plan_, shown_, {}, video_, brandCanvas_, {}, join, {}).findings;
}

void Promo::repair() {
    using Kind = FramingCompiler::Finding::Kind;
    const std::int64_t limit = std::min<std::int64_t>(3 * static_cast<std::int64_t>(plans_.size()) + 2, 24);
    std::int64_t rounds = 0;
    const TakeFraming& f = facts();
    const Geometry& g = geometry_;
    while (rounds < limit) {
        const std::vector<FramingCompiler::Finding> found = findings();
        if (found.empty())
            return;
        ++rounds;
        if (std::any_of(found.begin(), found.end(), [](const auto& x) { return x.kind == Kind::restless; })) {
            std::optional<std::size_t> withBackOut;
            for (const std::size_t shot : backOuts_)
                if (shotPlans_[shot])
                    withBackOut = withBackOut ? std::max(*withBackOut, *shotPlans_[shot]) : *shotPlans_[shot];
            if (withBackOut) {
                plans_[*withBackOut].backOut = false;
            } else if (plans_.size() < 2) {
                return;
            } else {
                merge(smallestGap());
            }
            tidy();
            shotList();
            continue;
        }
        std::set<std::size_t> repaired;
        bool changed = false;
        bool ended = false;
        for (const auto& finding : found) {
            std::optional<std::size_t> index;
            if (finding.kind == Kind::shortShot || finding.kind == Kind::stillMoving) {
                if (finding.shot && *finding.shot >= 0 && static_cast<std::size_t>(*finding.shot) < shotPlans_.size())
                    index = shotPlans_[static_cast<std::size_t>(*finding.shot)];
            } else if (finding.kind == Kind::targetOutside || finding.kind == Kind::changeOutside ||
                       finding.kind == Kind::cursorLeaves) {
                for (std::size_t p = 0; p < plans_.size() && !index && finding.eventId; ++p)
                    for (const auto& w : plans_[p].works)
                        if (w.action.eventId == *finding.eventId) {
                            index = p;
                            break;
                        }
            }
            if (!index || repaired.contains(*index))
                continue;
            repaired.insert(*index);
            Plan& plan = plans_[*index];
            if (finding.shot && *finding.shot >= 0 && backOuts_.contains(static_cast<std::size_t>(*finding.shot)) &&
                plan.backOut) {
                plan.backOut = false;
                changed = true;
                continue;
            }
            if (finding.kind == Kind::shortShot && *index + 1 < plans_.size()) {
                merge(*index);
                ended = true;
                break;
            }
            switch (plan.fixes) {
            case 0:
                if (plan.caret || !plan.area || finding.kind == Kind::stillMoving) {
                    plan.cut = true;
                    plan.fixes = 2;
                } else {
                    FrameRect u = *plan.area;
                    for (const auto& w : plan.works) {
                        if (const auto target = FramingCompiler::shownTarget(w.action, f))
                            u = u.united(*target);
                        for (const auto& c : FramingCompiler::ownChanges(w.action, f))
                            u = u.united(c);
                        if (!keyboardTools.contains(w.action.tool))
                            if (const auto path = FrameRect::bounding(FramingCompiler::workPath(w.action, f)))
                                u = u.united(*path);
                    }
                    const double margin = std::max(24 * g.ppp, 0.125 * std::max(u.width, u.height));
                    const FrameRect grown = u.insetBy(-margin);
                    plan.area = g.zoomView(grown) ? std::optional(grown) : std::nullopt;
                    plan.window.reset();
                    plan.fixes = 1;
                }
                changed = true;
                break;
            case 1:
                plan.cut = true;
                plan.fixes = 2;
                changed = true;
                break;
            case 2:
                plan.area.reset();
                plan.window.reset();
                plan.caret = false;
                plan.fixes = 3;
                changed = true;
                break;
            default:
                if (*index > 0) {
                    merge(*index - 1);
                    plans_[*index - 1].fixes = 3;
                    ended = true;
                }
                break;
            }
            if (ended)
                break;
        }
        if (ended || changed) {
            tidy();
            shotList();
        } else {
            return;
        }
    }
}

std::string Promo::smallTextNote() const {
    const Geometry& g = geometry_;
    if (g.readableAtMinimumZoom)
        return "The text stays small at some actions, whose work spreads over too much of the recording to zoom into "
               "calmly; zoom into them one by one with focus views (more moves), or record the app larger.";
    const std::string t = jsToFixed(g.textAtMinimumZoom, 1);
    const std::string r = jsToFixed(std::round(g.readable), 0);
    if (g.minimumZoom == 2)
        return "No view of this recording reads well even enlarged 2 times (its text is at most " + t + " pixels, about " +
               r + " reads well): record the app larger, or choose a smaller video size (tutorial output.size).";
    return "No sharp view of this recording reads well (its text is at most " + t + " pixels, about " + r +
           " reads well): zoom in on the work with focus views and \"sharpness\": \"enlarged\" (up to 2 times, soft), "
           "choose a smaller video size (tutorial output.size), or record the app larger.";
}

Suggestion Promo::run() {
    const Geometry& g = geometry_;
    const auto wideOnly = [&](std::vector<std::string> notes) {
        Framing framing;
        framing.canvas = FramingCanvas::brand();
        framing.shots = {FramingShot::make(FramingAt("start", 0), g.wideView(), FramingMove::cut)};
        framing.style = FramingStyle::promo;
        return Suggestion{std::move(framing), std::move(notes)};
    };
    if (!shown_.facts)
        return wideOnly({"Take " + shown_.take.id + " has no recorded regions; the scene stays on the " +
                         (g.wideIsWindow ? "window" : "canvas") + "."});
    // A schedule without a usable frame rate or size has nothing to time shots on.
    if (!(fps_ > 0) || !std::isfinite(fps_) || !(g.videoW >= 1 && g.videoH >= 1 && g.recW >= 1 && g.recH >= 1))
        return wideOnly({});
    buildWorks();
    buildPlans();
    shortestPlan_ = FramingCompiler::roundedFrames(fps_ * pace_.shortestShot) + FramingCompiler::roundedFrames(fps_ * 0.3);
    const double sceneLength = static_cast<double>(plan_.totalFrames) / fps_;
    const double moves = std::floor(pace_.suggestedMovesPerMinute * std::max(sceneLength / 60, 0.25));
    budget_ = std::max<std::int64_t>(3, checkedInt64(std::min(moves, 1e15)).value_or(3));
    tidy();
    shotList();
    repair();
    std::vector<std::string> notes = notes_;
    const auto final = findings();
    if (std::any_of(final.begin(), final.end(),
                    [](const auto& x) { return x.kind == FramingCompiler::Finding::Kind::smallText; }))
        notes.push_back(smallTextNote());
    for (const auto& large : largeChangeNotes_) {
        const bool clicked = std::any_of(works_.begin(), works_.end(), [&](const Work& w) {
            return clickedInZoom_.contains(w.action.eventId) && large.starts_with(inQuotes(w.action.description));
        });
        if (!clicked)
            notes.push_back(large);
    }
    return Suggestion{candidate(), std::move(notes)};
}

} // namespace

std::int64_t Plan::end() const {
    std::int64_t latest = 0;
    for (const auto& w : works)
        latest = std::max(latest, w.end);
    return latest;
}

Geometry Geometry::of(const FramingCompiler::ShownTake& shown, VideoSize video, double padding) {
    Geometry g;
    g.recW = static_cast<double>(shown.width);
    g.recH = static_cast<double>(shown.height);
    if (shown.facts) {
        g.factsW = static_cast<double>(shown.facts->width);
        g.factsH = static_cast<double>(shown.facts->height);
    }
    g.factsArea = g.factsW * g.factsH;
    g.videoW = static_cast<double>(video.width);
    g.videoH = static_cast<double>(video.height);
    g.aspect = g.videoW / g.videoH;
    g.fitWidth = g.recW / g.aspect < g.recH ? g.aspect * g.recH : g.recW;
    g.fitHeight = std::max(g.recW / g.aspect, g.recH);
    g.innerWidth = std::min(g.aspect * g.recH, g.recW);
    g.ppp = FramingCompiler::pixelsPerPoint(shown);
    g.pageZoom = shown.facts ? shown.facts->pageZoom : 1;
    g.readable = g.videoH * 20 / 1080;
    g.minimumZoom = g.videoW <= 0.72 * g.fitWidth ? 1 : 2;
    g.textAtMinimumZoom = g.minimumZoom * g.pageZoom * g.ppp * 13;
    g.readableAtMinimumZoom = g.readable - 0.5 <= g.textAtMinimumZoom;
    g.canvasScale = std::min((g.videoH - 2 * padding * g.videoH) / g.recH, (g.videoW - 2 * padding * g.videoH) / g.recW);
    const double s = g.canvasScale;
    g.canvasView = FrameRect{g.recW / 2 - g.videoW / (2 * s), g.recH / 2 - g.videoH / (2 * s), g.videoW / s, g.videoH / s};
    g.windowView = FrameRect{(g.recW - g.fitWidth) / 2, (g.recH - g.fitHeight) / 2, g.fitWidth, g.fitHeight};
    const double text = g.pageZoom * g.ppp * 13;
    g.wideIsWindow = s * text < 0.85 * g.readable - 0.5 && g.videoW / g.fitWidth * text >= g.readable - 0.5;
    return g;
}

FrameRect Geometry::areaView(const FrameRect& r) const {
    double wanted = std::max(r.width, aspect * r.height);
    if (wanted < videoW / minimumZoom - 0.01)
        wanted = videoW / minimumZoom;
    const double width = std::min(innerWidth, wanted);
    const double height = width / aspect;
    double x = placed(r.x, r.width, width, recW, false);
    if (width > recW)
        x = (recW - width) / 2;
    double y = placed(r.y, r.height, height, recH, false);
    if (height > recH)
        y = (recH - height) / 2;
    return FrameRect{x, y, width, height};
}

FrameRect Geometry::zoomViewOf(const FrameRect& r) const {
    const double floorZoom = videoW / fitWidth / 0.72;
    const double wanted = readable / std::max(ppp * 13 * pageZoom, 1.0);
    const double zoom = std::min(std::max(floorZoom, wanted), std::max(minimumZoom, floorZoom));
    const double width = std::min(innerWidth, videoW / zoom);
    const double height = width / aspect;
    return FrameRect{placed(r.x, r.width, width, recW, true), placed(r.y, r.height, height, recH, true), width, height};
}

std::optional<FrameRect> Geometry::zoomView(const FrameRect& r) const {
    const FrameRect view = zoomViewOf(r);
    if (r.x >= view.x - 2 && r.y >= view.y - 2 && r.maxX() <= view.maxX() + 2 && r.maxY() <= view.maxY() + 2)
        return view;
    return std::nullopt;
}

std::optional<FrameRect> caretView(const TakeFraming::Action& action, const FramingCompiler::ShownTake& shown,
                                   VideoSize video) {
    if (action.caret.size() < 2 || !shown.facts)
        return std::nullopt;
    const Geometry g = Geometry::of(shown, video, FramingCompiler::defaultPadding);
    const auto& c = action.caret.front();
    const double textHeight = g.pageZoom * action.textPoints.value_or(13) * g.ppp;
    const double wanted = textHeight >= 1 ? 2 * g.readable / textHeight : 2 * g.readable;
    const double zoom = wanted < g.minimumZoom ? g.minimumZoom : std::min(wanted, 3.0);
    double e = g.videoW / zoom;
    if (e < g.videoW / 3 - 0.01)
        e = g.videoW / 3;
    const double width = std::min(g.innerWidth, e);
    const double height = width / g.aspect;
    double x = std::min(std::max(c.x - e / 3 + e / 2 - width / 2, 0.0), g.recW - width);
    if (width > g.recW)
        x = (g.recW - width) / 2;
    double y = std::min(std::max(c.y - height / 2, 0.0), g.recH - height);
    if (height > g.recH)
        y = (g.recH - height) / 2;
    return FrameRect{x, y, width, height};
}

std::optional<Work> caretWork(const TakeFraming::Action& action, std::int64_t end, const ScenePlan& plan,
                              const FramingCompiler::ShownTake& shown, VideoSize video) {
    if (action.tool != "type")
        return std::nullopt;
    const auto area = caretView(action, shown, video);
    if (!area || !action.inputStart)
        return std::nullopt;
    const auto frame = SceneCompiler::sourceFrame(plan.shots, *action.inputStart, shown.sourceId);
    if (!frame)
        return std::nullopt;
    Work work;
    work.action = action;
    work.frame = FramingCompiler::roundedFrames(*frame);
    work.end = end;
    work.area = *area;
    work.caret = true;
    return work;
}

Suggestion make(const ScenePlan& plan, const FramingCompiler::ShownTake& take, VideoSize video, double padding,
                FramingStyle style, const std::optional<TakeScan>& takeScan) {
    if (style == FramingStyle::promo)
        return Promo(plan, take, video, padding).run();
    const CameraPlanner::SceneInput input(plan.sceneId, plan, take, takeScan, false, true, true, std::nullopt, {}, {},
                                          std::nullopt, false);
    CameraPlanner::ScenePlanResult planned =
        CameraPlanner::planSingleScene(input, video, padding, style, std::nullopt, false);
    return Suggestion{std::move(planned.framing), std::move(planned.notes)};
}

} // namespace DodedaZid::FramingSuggestion
