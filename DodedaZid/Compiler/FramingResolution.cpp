#include "DodedaZid/Compiler/FramingResolution.h"

#include "DodedaZid/Compiler/FramingFindings.h"
#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/Compiler/ShownFrames.h"
#include "DodedaZid/JSON/StudioError.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace DodedaZid::FramingCompiler {

namespace {

using Key = ResolvedFraming::Key;
using Zoom = ResolvedFraming::Zoom;

// How wide each key of a placed framing is against the whole of its recording.
class Widths {
public:
    explicit Widths(const ResolvedFraming& placed)
        : placed_(placed), videoWidth_(static_cast<double>(placed.video.width)),
          aspect_(static_cast<double>(placed.video.width) / static_cast<double>(placed.video.height)) {
        zoomed_ = std::any_of(placed.keys.begin(), placed.keys.end(), [&](const Key& key) {
            const auto full = fullWidth(key.sourceId);
            return full ? key.view.width < 0.97 * *full : key.view.width < 0.995 * videoWidth_;
        });
    }

    bool zoomed() const { return zoomed_; }

    bool wide(const Key& key) const {
        const auto full = fullWidth(key.sourceId);
        if (!full)
            return key.view.width >= 0.995 * videoWidth_;
        return key.view.width >= (zoomed_ ? 0.97 * *full : 0.995 * canvasWidth(key.sourceId));
    }

    double canvasWidth(const std::string& sourceId) const {
        if (!placed_.sourceNamed(sourceId))
            return videoWidth_;
        return placed_.canvasView(sourceId).width;
    }

private:
    // The width of the smallest view of the video's aspect holding the whole listed source.
    std::optional<double> fullWidth(const std::string& sourceId) const {
        const auto* source = placed_.sourceNamed(sourceId);
        if (!source)
            return std::nullopt;
        const double w = static_cast<double>(source->width);
        const double h = static_cast<double>(source->height);
        return w / aspect_ < h ? aspect_ * h : w;
    }

    const ResolvedFraming& placed_;
    double videoWidth_;
    double aspect_;
    bool zoomed_ = false;
};

const FramingShot* shotOf(const Framing& framing, const std::optional<std::int64_t>& index) {
    if (!index || *index < 0 || *index >= static_cast<std::int64_t>(framing.shots.size()))
        return nullptr;
    return &framing.shots[static_cast<std::size_t>(*index)];
}

std::optional<std::size_t> startingKey(const Zoom& zoom, const ResolvedFraming& placed) {
    for (std::size_t i = 0; i < placed.keys.size(); ++i)
        if (placed.keys[i].frame == zoom.start && placed.keys[i].sourceId == zoom.sourceId)
            return i;
    return std::nullopt;
}

void judge(Placement& placement, const Framing& framing, const ScenePlan& plan, std::vector<Finding>* judged) {
    const FramingPace& pace = framing.style ? DodedaZid::pace(*framing.style) : FramingPace::calm();
    auto found = findings(placement.framing, plan, placement.shown, plan.rate.value, framing.shots, framing.regions, pace);
    if (judged)
        *judged = found;
    auto& resolved = placement.framing;
    resolved.findings = placement.notes;
    resolved.findings.insert(resolved.findings.end(), found.begin(), found.end());
    resolved.warnings.clear();
    for (const auto& finding : resolved.findings)
        resolved.warnings.push_back(finding.message);
}

bool hasEvent(const Take& take, const std::string& event) {
    return std::any_of(take.events.begin(), take.events.end(), [&](const CaptureEvent& e) { return e.id == event; });
}

// Where a shot starts on the output frame clock; +∞ when it cannot be worked out.
double startOf(const FramingShot& shot, const ScenePlan& plan, const ShownTake& selected, const ShownTakes& others) {
    constexpr double never = std::numeric_limits<double>::infinity();
    const double fps = plan.rate.value;
    const ShownTake* take = nullptr;
    if (shot.at.take) {
        if (*shot.at.take == selected.take.id) {
            take = &selected;
        } else if (const auto found = others.find(*shot.at.take); found != others.end()) {
            take = &found->second;
        }
    } else if (shot.at.event == "start" || hasEvent(selected.take, shot.at.event)) {
        take = &selected;
    } else {
        for (const auto& [id, other] : others)
            if (hasEvent(other.take, shot.at.event)) {
                take = &other;
                break;
            }
    }
    if (!take)
        return never;
    std::optional<double> t;
    try {
        t = time(shot.at, take->take);
    } catch (const StudioError&) {
        return never;
    }
    double start = never;
    if (!t) {
        start = std::max(0.0, fps * shot.at.offset);
    } else if (const auto frame = shownFrame(plan, *t, take->sourceId)) {
        start = static_cast<double>(*frame) + fps * shot.at.offset;
    }
    return std::isnan(start) ? never : start;
}

} // namespace

std::vector<Zoom> zooms(const ResolvedFraming& placed, const Framing& framing, const std::vector<ShownTake>& shown) {
    std::vector<Zoom> out;
    const auto& keys = placed.keys;
    if (keys.empty())
        return out;
    const Widths widths(placed);
    std::size_t i = 0;
    while (i < keys.size()) {
        const Key& first = keys[i];
        if (widths.wide(first) || !first.shot) {
            ++i;
            continue;
        }
        std::size_t last = i;
        std::size_t j = i + 1;
        std::int64_t end = placed.frames;
        for (; j < keys.size(); ++j) {
            const Key& key = keys[j];
            if (key.sourceId != first.sourceId) {
                end = key.frame;
                break;
            }
            if (widths.wide(key)) {
                end = std::min(key.frame + key.frames, placed.frames);
                break;
            }
            last = j;
        }

        const auto shownTake = std::find_if(shown.begin(), shown.end(),
                                            [&](const ShownTake& take) { return take.sourceId == first.sourceId; });
        Zoom zoom;
        std::optional<std::string> focusEvent;
        for (std::size_t k = i; k <= last; ++k) {
            const FramingShot* shot = shotOf(framing, keys[k].shot);
            if (!shot)
                continue;
            const auto add = [&](const std::string& event) {
                if (std::find(zoom.events.begin(), zoom.events.end(), event) == zoom.events.end())
                    zoom.events.push_back(event);
            };
            add(shot->at.event);
            if (shot->view.kind == FramingView::Kind::focus) {
                add(shot->view.focus);
                if (!focusEvent)
                    focusEvent = shot->view.focus;
            }
        }
        if (const FramingShot* shot = shotOf(framing, first.shot)) {
            zoom.event = shot->at.event;
            zoom.take = shot->at.take ? *shot->at.take : (shownTake != shown.end() ? shownTake->take.id : std::string());
        }
        if (shownTake != shown.end() && shownTake->facts) {
            if (const auto* action = shownTake->facts->action(zoom.event))
                zoom.label = action->description;
            else if (focusEvent)
                if (const auto* focused = shownTake->facts->action(*focusEvent))
                    zoom.label = focused->description;
        }
        for (std::size_t k = i + 1; k <= last; ++k)
            zoom.pans.push_back(keys[k].frame);
        zoom.start = first.frame;
        zoom.end = std::max(end, first.frame + 1);
        zoom.sourceId = first.sourceId;
        out.push_back(std::move(zoom));
        i = j;
    }
    return out;
}

std::set<std::int64_t> zoomShots(const Zoom& zoom, const ResolvedFraming& placed) {
    std::set<std::int64_t> out;
    const auto& keys = placed.keys;
    if (keys.empty())
        return out;
    const Widths widths(placed);
    const auto start = startingKey(zoom, placed);
    if (!start)
        return out;
    for (std::size_t k = *start; k < keys.size(); ++k) {
        const Key& key = keys[k];
        if (key.sourceId != zoom.sourceId)
            break;
        if (!widths.wide(key)) {
            if (key.shot)
                out.insert(*key.shot);
            continue;
        }
        const bool returns = !widths.zoomed() || *start == 0 || sameView(key.view, keys[*start - 1].view);
        if (returns && key.shot)
            out.insert(*key.shot);
        break;
    }
    return out;
}

std::set<std::int64_t> zoomInside(const Zoom& zoom, const ResolvedFraming& placed) {
    std::set<std::int64_t> out;
    const Widths widths(placed);
    const auto start = startingKey(zoom, placed);
    if (!start)
        return out;
    for (std::size_t k = *start; k < placed.keys.size(); ++k) {
        const Key& key = placed.keys[k];
        if (key.sourceId != zoom.sourceId || !(key.view.width < 0.995 * widths.canvasWidth(key.sourceId)))
            break;
        if (key.shot)
            out.insert(*key.shot);
    }
    return out;
}

Layered layered(const Framing& automatic, const CameraEdits& edits, const ScenePlan& plan, const ShownTake& selected,
                const ShownTakes& others) {
    struct Entry {
        double start;
        std::int64_t origin;
        const FramingShot* shot;
    };
    std::vector<Entry> entries;
    for (std::size_t k = 0; k < automatic.shots.size(); ++k) {
        const FramingShot& shot = automatic.shots[k];
        const bool replaced = std::any_of(edits.shots.begin(), edits.shots.end(),
                                          [&](const FramingShot& edit) { return edit.at == shot.at; });
        if (!replaced)
            entries.push_back({startOf(shot, plan, selected, others), static_cast<std::int64_t>(k), &shot});
    }
    for (std::size_t n = 0; n < edits.shots.size(); ++n)
        entries.push_back({startOf(edits.shots[n], plan, selected, others), -static_cast<std::int64_t>(n + 1),
                           &edits.shots[n]});
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.start < b.start; });
    Layered result{automatic, {}};
    result.framing.shots.clear();
    for (const auto& entry : entries) {
        result.framing.shots.push_back(*entry.shot);
        result.origins.push_back(entry.origin);
    }
    return result;
}

FindingsResolution resolveFindings(const Framing& framing, const ScenePlan& plan, const ShownTake& selected,
                                   const ShownTakes& others, ResolvedFraming::VideoSize video,
                                   const std::optional<JSONObject>& brandCanvas, const std::set<std::int64_t>& leaveOut,
                                   const Join& join, const std::vector<SceneAnnotation>& marks) {
    auto placement = place(framing, plan, selected, others, video, brandCanvas, leaveOut, join, marks);
    std::vector<Finding> judged;
    judge(placement, framing, plan, &judged);
    return {std::move(placement.framing), std::move(judged)};
}

Resolution resolve(const Framing& framing, const ScenePlan& plan, const ShownTake& selected, const ShownTakes& others,
                   ResolvedFraming::VideoSize video, const std::optional<JSONObject>& brandCanvas,
                   const std::vector<FramingPicture::ZoomOff>& zoomsOff, const Join& join,
                   const std::vector<SceneAnnotation>& marks, const std::vector<CameraEdits::Off>& agentOff,
                   const std::set<std::int64_t>& agentShots) {
    auto placement = place(framing, plan, selected, others, video, brandCanvas, {}, join, marks);
    judge(placement, framing, plan, nullptr);

    std::vector<ShownTake> shownList{selected};
    for (const auto& entry : others) {
        const auto& id = entry.first;
        const auto& take = entry.second;
        const bool scheduled = std::any_of(plan.shots.begin(), plan.shots.end(),
                                           [&](const Shot& shot) { return shot.sourceId == take.sourceId; });
        if (scheduled && id != selected.take.id)
            shownList.push_back(take);
    }

    auto zoomList = zooms(placement.framing, framing, shownList);
    std::set<std::int64_t> turnedOff;
    for (auto& zoom : zoomList)
        for (const auto& off : zoomsOff)
            if ((!off.take || *off.take == zoom.take) &&
                std::find(zoom.events.begin(), zoom.events.end(), off.event) != zoom.events.end()) {
                zoom.off = true;
                const auto shots = zoomShots(zoom, placement.framing);
                turnedOff.insert(shots.begin(), shots.end());
            }

    std::set<std::size_t> agentOffZooms;
    if (!agentOff.empty()) {
        for (std::size_t z = 0; z < zoomList.size(); ++z) {
            const auto& zoom = zoomList[z];
            if (zoom.off)
                continue;
            std::set<std::string> events;
            for (const auto index : zoomInside(zoom, placement.framing)) {
                if (agentShots.count(index))
                    continue;
                if (const FramingShot* shot = shotOf(framing, index)) {
                    events.insert(shot->at.event);
                    if (shot->view.kind == FramingView::Kind::focus)
                        events.insert(shot->view.focus);
                }
            }
            for (const auto& off : agentOff) {
                if (off.wide)
                    continue;
                if ((!off.take || *off.take == zoom.take) && events.count(off.event)) {
                    agentOffZooms.insert(z);
                    for (const auto index : zoomShots(zoom, placement.framing))
                        if (!agentShots.count(index))
                            turnedOff.insert(index);
                    break;
                }
            }
        }
        for (std::size_t k = 0; k < framing.shots.size(); ++k) {
            const auto index = static_cast<std::int64_t>(k);
            const FramingShot& shot = framing.shots[k];
            if (agentShots.count(index) ||
                (shot.view.kind != FramingView::Kind::canvas && shot.view.kind != FramingView::Kind::window))
                continue;
            const std::string take = shot.at.take.value_or(selected.take.id);
            const bool off = std::any_of(agentOff.begin(), agentOff.end(), [&](const CameraEdits::Off& entry) {
                return entry.wide && entry.event == shot.at.event && (!entry.take || *entry.take == take);
            });
            if (off)
                turnedOff.insert(index);
        }
    }

    if (!turnedOff.empty()) {
        placement = place(framing, plan, selected, others, video, brandCanvas, turnedOff, join, marks);
        judge(placement, framing, plan, nullptr);
    }

    if (!agentOffZooms.empty()) {
        auto final = zooms(placement.framing, framing, shownList);
        for (const auto& zoom : zoomList)
            if (zoom.off)
                final.push_back(zoom);
        std::stable_sort(final.begin(), final.end(), [](const Zoom& a, const Zoom& b) { return a.start < b.start; });
        zoomList = std::move(final);
    }
    placement.framing.zooms = std::move(zoomList);
    auto warnings = placement.framing.warnings;
    return {std::move(placement.framing), std::move(warnings)};
}

} // namespace DodedaZid::FramingCompiler
