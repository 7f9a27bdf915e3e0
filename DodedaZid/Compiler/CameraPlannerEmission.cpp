// The emission cost table: what showing each candidate view costs at every 0.1 s step of a
// stretch, kept as running sums so that holding a view over any run of steps is one
// subtraction.
#include "DodedaZid/Compiler/CameraPlanner.h"

#include "DodedaZid/Compiler/SceneCompiler.h"
#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/StudioError.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <variant>

namespace DodedaZid::CameraPlanner {

std::int64_t toStep(double steps) {
    if (std::isnan(steps))
        return 0;
    return checkedInt64(std::round(std::clamp(steps, -1e15, 1e15))).value_or(0);
}

std::optional<std::int64_t> stepCount(double totalDuration) {
    if (!std::isfinite(totalDuration) || totalDuration > static_cast<double>(largestStepCount) * 0.1)
        return std::nullopt;
    const auto steps = checkedInt64(std::ceil(totalDuration / 0.1));
    if (!steps)
        return std::nullopt;
    return std::max<std::int64_t>(*steps, 1);
}

std::vector<ActionPhase> actionPhases(const StretchContext& context) {
    const auto& actions = context.actions;
    std::vector<ActionPhase> phases;
    phases.reserve(actions.size());
    double previousCtrlEnd = 0;
    double previousSettle = -10;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const MappedAction& a = actions[i];
        const SceneSlice& slice = context.slices[static_cast<std::size_t>(a.sceneIndex)];
        const double nextSets = i + 1 < actions.size() ? actions[i + 1].tSets : context.totalDuration;
        const double base = std::max(a.tSets - 0.15, 0.0);
        double lead = base;
        for (const auto& moment : slice.input->namedMoments)
            if (moment.eventId == a.action.eventId) {
                const double m = slice.offset + moment.videoSeconds;
                if (a.tLand - 4 <= m && m < a.tLand)
                    lead = std::min(lead, m - 0.2);
            }
        const std::optional<FrameRect> r = a.target ? a.target : a.controlSubject;
        if (r)
            for (const auto& mark : context.marks)
                if (mark.start - 0.3 < lead && mark.rect.intersects(*r) && mark.start < a.tLand &&
                    mark.end >= a.tSets - 0.5 && mark.start >= a.tLand - 4)
                    lead = mark.start - 0.3;
        ActionPhase phase;
        phase.ctrlStart = std::min(base, std::max({slice.offset, previousSettle + 1, previousCtrlEnd, lead}));
        phase.ctrlEnd = std::min(std::max(std::min(a.tLand + 0.6, a.tSettle), a.tLand + 0.35), nextSets);
        const double k = a.isPointing ? 6 : 2.5;
        phase.resEnd = std::min(std::max(phase.ctrlEnd, a.tSettle + k), nextSets);
        phases.push_back(phase);
        previousCtrlEnd = phase.ctrlEnd;
        previousSettle = a.tSettle;
    }
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (!actions[i].lineEnd)
            continue;
        const double bound = i + 1 < actions.size() ? std::min(phases[i + 1].ctrlStart, actions[i + 1].tSets)
                                                    : context.totalDuration;
        phases[i].resEnd = std::max(phases[i].resEnd, std::min(*actions[i].lineEnd, bound));
    }
    return phases;
}

std::int64_t largestConnectedBlock(const std::vector<std::int64_t>& cells, std::int64_t gridW, std::int64_t gridH) {
    if (cells.size() < 20)
        return static_cast<std::int64_t>(cells.size());
    if (gridW < 1 || gridH < 1)
        return 0;
    // The cells marked in a table over their range of indices (at most a mebibyte; a
    // grid of 96 × 54 takes 5,184 bytes), or, for a wider range, sorted and found by binary
    // search: the memory stays bounded whatever the grid.
    const auto [lowest, highest] = std::minmax_element(cells.begin(), cells.end());
    const std::int64_t first = *lowest;
    // The difference in unsigned arithmetic is exact for any two 64-bit integers.
    const std::uint64_t spread = static_cast<std::uint64_t>(*highest) - static_cast<std::uint64_t>(first);
    constexpr std::uint64_t largestTable = 1 << 20;
    std::vector<std::uint8_t> table;
    std::vector<std::int64_t> present;
    std::vector<bool> reachedSorted;
    const auto offset = [&](std::int64_t cell) { return static_cast<std::uint64_t>(cell) - static_cast<std::uint64_t>(first); };
    if (spread < largestTable) {
        table.assign(static_cast<std::size_t>(spread) + 1, 0);
        for (const std::int64_t cell : cells)
            table[static_cast<std::size_t>(offset(cell))] = 1;
    } else {
        present.assign(cells.begin(), cells.end());
        std::sort(present.begin(), present.end());
        present.erase(std::unique(present.begin(), present.end()), present.end());
        reachedSorted.assign(present.size(), false);
    }
    // Marks the cell reached when it is one of the cells and was not reached yet.
    const auto reach = [&](std::int64_t cell) {
        if (!table.empty()) {
            if (cell < first || offset(cell) > spread)
                return false;
            std::uint8_t& state = table[static_cast<std::size_t>(offset(cell))];
            if (state != 1)
                return false;
            state = 2;
            return true;
        }
        const auto it = std::lower_bound(present.begin(), present.end(), cell);
        if (it == present.end() || *it != cell)
            return false;
        const auto at = static_cast<std::size_t>(it - present.begin());
        if (reachedSorted[at])
            return false;
        reachedSorted[at] = true;
        return true;
    };
    std::int64_t largest = 0;
    std::vector<std::int64_t> stack;
    stack.reserve(64);
    for (const std::int64_t startCell : cells) {
        if (!reach(startCell))
            continue;
        stack.push_back(startCell);
        std::int64_t size = 0;
        while (!stack.empty()) {
            const std::int64_t i = stack.back();
            stack.pop_back();
            ++size;
            const std::int64_t row = i / gridW;
            const std::int64_t column = i - row * gridW;
            const auto visit = [&](std::int64_t n) {
                if (reach(n))
                    stack.push_back(n);
            };
            if (row > 0)
                visit(i - gridW);
            if (row + 1 < gridH)
                visit(i + gridW);
            if (column > 0)
                visit(i - 1);
            if (column + 1 < gridW)
                visit(i + 1);
        }
        largest = std::max(largest, size);
    }
    return largest;
}

namespace {

struct Idle {};
struct Control {
    std::size_t action = 0;
};
struct Result {
    std::size_t action = 0;
};
using ActivePhase = std::variant<Idle, Control, Result>;

struct StepMaps {
    std::int64_t count = 1;
    std::vector<bool> scroll;
    std::vector<bool> dimWithoutDialog;
    std::vector<std::optional<FrameRect>> dimDialog;
    std::vector<std::vector<const TakeScan::DiffSample*>> samples;
    std::vector<std::size_t> scene;
    std::vector<ActivePhase> phase;
    std::vector<bool> bigChange;
    std::vector<std::vector<std::size_t>> named;

    // The steps of [a, b): floor(a ÷ 0.1) up to ceil(b ÷ 0.1), within the table.
    template <class Set> void range(double a, double b, Set set) const {
        const std::int64_t from = std::clamp<std::int64_t>(toStep(std::floor(a / 0.1)), 0, count);
        const std::int64_t to = std::clamp<std::int64_t>(toStep(std::ceil(b / 0.1)), 0, count);
        for (std::int64_t s = from; s < to; ++s)
            set(static_cast<std::size_t>(s));
    }
    std::size_t stepOf(double t) const {
        return static_cast<std::size_t>(std::clamp<std::int64_t>(toStep(std::round(t / 0.1)), 0, count - 1));
    }
};

// One sample's changed cells that count, with their centres in recording pixels.
struct PreparedSample {
    struct Cell {
        std::int64_t index = 0;
        double x = 0;
        double y = 0;
    };
    std::vector<Cell> cells;
    std::int64_t gridW = TakeScan::defaultGridWidth;
    std::int64_t gridH = TakeScan::defaultGridHeight;
    // The largest block of all of them.
    std::int64_t wholeBlock = 0;
};

bool containsWithin(const FrameRect& view, const FrameRect& r, double d) { return view.contains(r, d); }

double shareIn(const FrameRect& subject, const FrameRect& view) {
    const double o = subject.overlap(view);
    return subject.area() >= 1 ? o / subject.area() : o;
}

} // namespace

EmissionTable buildEmissionPrefix(const StretchContext& context, const std::vector<Candidate>& candidates) {
    const StretchContext& c = context;
    const std::int64_t n = stepCount(c.totalDuration).value_or(1);
    StepMaps maps;
    maps.count = n;
    const auto size = static_cast<std::size_t>(n);
    maps.scroll.assign(size, false);
    maps.dimWithoutDialog.assign(size, false);
    maps.dimDialog.assign(size, std::nullopt);
    maps.samples.assign(size, {});
    maps.scene.assign(size, 0);
    maps.phase.assign(size, Idle{});
    maps.bigChange.assign(size, false);
    maps.named.assign(size, {});

    for (const auto& a : c.actions)
        if (a.isScroll)
            maps.range(a.tSets - 0.15, a.tSettle + 0.35, [&](std::size_t s) { maps.scroll[s] = true; });
    for (const auto& a : c.actions)
        if (a.hasDimBackdrop)
            maps.range(a.tLand - 0.15, a.tSettle + 0.35, [&](std::size_t s) {
                if (a.compactDialog) {
                    maps.dimDialog[s] = a.compactDialog;
                } else {
                    maps.dimWithoutDialog[s] = true;
                }
            });
    for (const auto& slice : c.slices) {
        const SceneInput& input = *slice.input;
        if (!input.takeScan)
            continue;
        for (const auto& sample : input.takeScan->samples) {
            const auto frame = SceneCompiler::sourceFrame(input.plan.shots, sample.seconds, input.shown.sourceId);
            if (!frame)
                continue;
            maps.samples[maps.stepOf(slice.offset + *frame / slice.fps)].push_back(&sample);
        }
    }
    for (std::size_t j = 0; j < c.slices.size(); ++j)
        maps.range(c.slices[j].offset, c.slices[j].offset + c.slices[j].duration,
                   [&](std::size_t s) { maps.scene[s] = j; });
    const std::vector<ActionPhase> phases = actionPhases(c);
    for (std::size_t i = 0; i < phases.size(); ++i) {
        maps.range(phases[i].ctrlEnd, phases[i].resEnd, [&](std::size_t s) { maps.phase[s] = Result{i}; });
        maps.range(phases[i].ctrlStart, phases[i].ctrlEnd, [&](std::size_t s) { maps.phase[s] = Control{i}; });
    }
    for (const auto& a : c.actions)
        if (a.bigChange)
            maps.range(a.tLand - 0.05, std::min(a.tLand + 3, a.tSettle) + 0.2,
                       [&](std::size_t s) { maps.bigChange[s] = true; });
    for (std::size_t j = 0; j < c.slices.size(); ++j)
        for (const auto& moment : c.slices[j].input->namedMoments)
            for (std::size_t k = 0; k < c.actions.size(); ++k) {
                const MappedAction& a = c.actions[k];
                if (a.sceneIndex != static_cast<std::int64_t>(j) || a.action.eventId != moment.eventId)
                    continue;
                if (a.target)
                    maps.named[maps.stepOf(moment.videoSeconds + c.slices[j].offset)].push_back(k);
                break;
            }

    // The cut text of every step, the same for each candidate's view but its cut score.
    std::vector<const std::vector<TakeScan::TextBox>*> stepTexts(size, nullptr);
    for (std::size_t s = 0; s < size; ++s) {
        if (c.slices.empty())
            break;
        const SceneSlice& slice = c.slices[maps.scene[s]];
        const SceneInput& input = *slice.input;
        if (!input.takeScan || input.takeScan->ocr.empty())
            continue;
        const double t = (static_cast<double>(s) + 0.5) * 0.1;
        const double last = std::max(0.0, static_cast<double>(input.plan.totalFrames) - 1);
        const double frame = std::clamp(std::round((t - slice.offset) * slice.fps), 0.0, last);
        try {
            const double seconds = SceneCompiler::pictureAt(input.plan.shots, frame, input.plan.rate);
            stepTexts[s] = &input.takeScan->ocrNear(seconds, 2.0);
        } catch (const StudioError&) {
        }
    }

    // The changed cells of every step's samples that count at all (not on the grid's border,
    // not in the top-left corner), with their centres: the same for every candidate.
    const double ppp = c.ppp;
    std::vector<std::vector<PreparedSample>> changes(size);
    for (std::size_t s = 0; s < size; ++s) {
        if (maps.samples[s].empty() || c.slices.empty())
            continue;
        const SceneInput& input = *c.slices[maps.scene[s]].input;
        const TakeScan* scan = input.takeScan ? &*input.takeScan : nullptr;
        if (scan && !scan->hasUsableGrid())
            continue;
        const std::int64_t gw = scan ? scan->gridWidth : TakeScan::defaultGridWidth;
        const std::int64_t gh = scan ? scan->gridHeight : TakeScan::defaultGridHeight;
        const auto maxCells = static_cast<std::size_t>(std::trunc(0.8 * std::max<double>(static_cast<double>(gw * gh), 1)));
        const double cellW = c.recW / static_cast<double>(gw);
        const double cellH = c.recH / static_cast<double>(gh);
        for (const TakeScan::DiffSample* sample : maps.samples[s]) {
            if (sample->cells.size() >= maxCells)
                continue;
            PreparedSample prepared;
            prepared.gridW = gw;
            prepared.gridH = gh;
            std::vector<std::int64_t> indices;
            for (const std::int64_t index : sample->cells) {
                if (index < 0 || index >= gw * gh)
                    continue;
                const std::int64_t row = index / gw;
                const std::int64_t column = index - row * gw;
                if (row == 0 || row == gh - 1 || column == 0 || column == gw - 1)
                    continue;
                const double cx = (static_cast<double>(column) + 0.5) * cellW;
                const double cy = (static_cast<double>(row) + 0.5) * cellH;
                if (cx >= 0 && cx <= ppp * 96 && cy >= 0 && cy <= ppp * 48)
                    continue;
                prepared.cells.push_back({index, cx, cy});
                indices.push_back(index);
            }
            if (prepared.cells.size() < 20)
                continue;
            prepared.wholeBlock = largestConnectedBlock(indices, gw, gh);
            changes[s].push_back(std::move(prepared));
        }
    }
    const auto shows = [&](const FrameRect& view, const MappedAction& a) {
        return FramingCompiler::showsControl(view, *a.target, a.clickPoint, c.nearW, 2.0);
    };
    const auto textPx = [&](const FrameRect& view, const MappedAction& a) {
        return ppp * a.textPoints * c.pageZoom * (c.videoSize.width / view.width);
    };

    EmissionTable table;
    table.reserve(candidates.size());
    for (const auto& candidate : candidates) {
        const FrameRect& v = candidate.view;
        const Level level = candidate.level;
        const bool near = level == Level::near;
        std::vector<double> row(size + 1, 0.0);
        std::int64_t previousPenalised = -100;
        std::int64_t runCount = 0;
        for (std::size_t s = 0; s < size; ++s) {
            const double t = (static_cast<double>(s) + 0.5) * 0.1;
            double absolute = 0;
            double rate = 0;
            if (candidate.active && (t < candidate.active->start || t > candidate.active->end)) {
                row[s + 1] = row[s] + (maps.bigChange[s] ? 5040 : 40);
                continue;
            }
            bool fixed = false;
            if (!c.slices.empty()) {
                const SceneSlice& slice = c.slices[maps.scene[s]];
                const SceneInput& input = *slice.input;
                const double local = t - slice.offset;
                const double sliceEnd = slice.offset + slice.duration;
                const auto byLevel = [&](double canvas, double window, double nearRate) {
                    return level == Level::canvas ? canvas : level == Level::window ? window : nearRate;
                };
                if (slice.openingGuardEnd > 0.05 && local < slice.openingGuardEnd) {
                    fixed = true;
                    rate += c.hasDistinctCanvas ? byLevel(0, 200, 250) : byLevel(0, 0, 250);
                } else if (!slice.hasInteractiveActions) {
                    fixed = true;
                    rate += byLevel(0, 8, 12);
                } else {
                    if (input.isFirstRecordedScene && slice.firstActionSets && t < *slice.firstActionSets - 0.8) {
                        fixed = true;
                        rate += byLevel(0, 6, 10);
                    }
                    if (input.isLastRecordedScene && slice.lastWorkEnd && t >= *slice.lastWorkEnd + 0.5 &&
                        sliceEnd - (*slice.lastWorkEnd + 0.5) >= 2.4) {
                        rate += byLevel(0, 5.5, 5.5);
                        fixed = true;
                    }
                    if (!input.isFirstRecordedScene && slice.endsWithBigPayoff && slice.lastWorkEnd &&
                        t >= *slice.lastWorkEnd + 0.3 && sliceEnd - (*slice.lastWorkEnd + 0.3) >= 3.5) {
                        rate += byLevel(0, 6.5, 14);
                        fixed = true;
                    }
                    if (!fixed && level == Level::canvas)
                        rate += 6.5;
                }

                // Phase rules.
                if (const auto* result = std::get_if<Result>(&maps.phase[s])) {
                    const MappedAction& a = c.actions[result->action];
                    if (a.opensBig || a.changesMuch) {
                        if (near)
                            rate += 130;
                    } else {
                        bool done = false;
                        if (near)
                            for (const auto& part : a.resultParts)
                                if (part.overlap(v) < 0.5 * part.area()) {
                                    rate += 60;
                                    done = true;
                                    break;
                                }
                        if (!done && a.resultSubject) {
                            const FrameRect& subject = *a.resultSubject;
                            if (!containsWithin(v, subject, ppp * 4)) {
                                const double r = shareIn(subject, v);
                                if (r < 0.9)
                                    rate += r < 0.1 ? 110 : (1 - r) * 50;
                            }
                            if (!near && !fixed && !a.isScroll && c.canZoomNear) {
                                if (textPx(v, a) < c.readable * 1.1)
                                    rate += 12;
                                else if (subject.width <= c.nearW * 0.92 && subject.height <= c.nearH * 0.92 &&
                                         (subject.area() / c.whole < 0.16 || a.compactDialog))
                                    rate += 12;
                            }
                        }
                    }
                } else if (const auto* control = std::get_if<Control>(&maps.phase[s])) {
                    const MappedAction& a = c.actions[control->action];
                    const auto caretRule = [&] {
                        if (a.caretBox && near && !containsWithin(v, *a.caretBox, ppp * 2))
                            rate += 220;
                    };
                    const std::optional<FrameRect> subject = a.focusRect ? a.focusRect : a.controlSubject;
                    if (a.inBigMenu || (a.opensBig && !a.isClick) || (a.changesMuch && t >= a.tLand - 0.15)) {
                        if (near)
                            rate += 180;
                        caretRule();
                    } else if (!subject) {
                        if (a.isScroll && !near && c.canZoomNear && !fixed)
                            rate += 6;
                        caretRule();
                    } else {
                        const bool shown = a.target ? shows(v, a) : containsWithin(v, *subject, ppp * 4);
                        if (!shown) {
                            const double r = shareIn(*subject, v);
                            rate += r < 0.05 ? 240 : (1 - r) * 80;
                        } else if (a.controlSubject && !a.isScroll && !containsWithin(v, *a.controlSubject, ppp * 4)) {
                            rate += (1 - a.controlSubject->overlap(v) / std::max(a.controlSubject->area(), 1.0)) * 32;
                        }
                        if (near) {
                            if (shown && candidate.windowName)
                                rate -= 1.5;
                            if (a.workPathBox && a.approachStart && a.approachEnd && !a.isScroll &&
                                v.contains(a.approachStart->x, a.approachStart->y) &&
                                v.contains(a.approachEnd->x, a.approachEnd->y) && !containsWithin(v, *a.workPathBox, 2))
                                rate += t < a.tLand ? 160 : 24;
                            caretRule();
                        } else if (!fixed && !a.opensBig && c.canZoomNear) {
                            const double px = textPx(v, a);
                            if (a.isScroll) {
                                rate += 6;
                            } else if (px < c.readable * 1.1) {
                                const double d = c.readable * 1.1 - px;
                                const double f = c.readable * 0.25 >= 1 ? d / (c.readable * 0.25) : d;
                                rate += 18 * std::clamp(f, 1.0, 1.5);
                            } else if (subject->width <= c.nearW * 0.92 && subject->height <= c.nearH * 0.92 &&
                                       (subject->area() / c.whole < 0.16 || a.compactDialog)) {
                                rate += 15;
                            }
                        }
                    }
                }

                // Notices.
                for (const auto& notice : c.notices) {
                    if (!(notice.start <= t && t <= notice.end))
                        continue;
                    const double area = std::max(notice.rect.area(), 1.0);
                    if (near) {
                        if (notice.rect.overlap(v) < 0.8 * area)
                            rate += 45;
                    } else if (!fixed && c.canZoomNear && notice.rect.width <= c.nearW * 0.85 &&
                               notice.rect.height <= c.nearH * 0.85 && area <= c.whole * 0.16) {
                        rate += 12;
                    }
                }

                if (near) {
                    // Changes outside the view.
                    if (!changes[s].empty() && !maps.dimWithoutDialog[s]) {
                        double penalty = 0;
                        for (const PreparedSample& sample : changes[s]) {
                            std::int64_t inside = 0;
                            std::vector<std::int64_t> outside;
                            outside.reserve(sample.cells.size());
                            for (const auto& cell : sample.cells) {
                                if (v.contains(cell.x, cell.y))
                                    ++inside;
                                else
                                    outside.push_back(cell.index);
                            }
                            const auto out = static_cast<std::int64_t>(outside.size());
                            const std::int64_t total = inside + out;
                            if (out < 20 || total < 1)
                                continue;
                            if (maps.scroll[s] && static_cast<double>(inside) / static_cast<double>(total) >= 0.25)
                                continue;
                            if (maps.dimDialog[s] && containsWithin(v, *maps.dimDialog[s], ppp * 4))
                                continue;
                            // With every changed cell outside the view, the block is the sample's own.
                            const std::int64_t block =
                                inside == 0 ? sample.wholeBlock : largestConnectedBlock(outside, sample.gridW, sample.gridH);
                            if (block >= 45)
                                penalty += std::min(static_cast<double>(block) * 0.15 + 12, 35.0);
                            else if (block >= 20 && static_cast<double>(out) / static_cast<double>(total) >= 0.5)
                                penalty += std::min(static_cast<double>(block) * 0.15 + 6, 16.0);
                        }
                        penalty = std::min(penalty, 35.0);
                        if (penalty > 0) {
                            const auto step = static_cast<std::int64_t>(s);
                            if (step - previousPenalised >= 5) {
                                runCount = 1;
                            } else {
                                ++runCount;
                                if (runCount >= 11)
                                    penalty = 0;
                            }
                            previousPenalised = step;
                            absolute += penalty;
                        }
                    }
                    if (maps.bigChange[s])
                        absolute += 5000;
                    if (stepTexts[s]) {
                        const double score = cutScore(*stepTexts[s], v, c.recW, c.recH);
                        if (score > 0)
                            rate += std::min(5.0, score);
                    }
                    for (const std::size_t k : maps.named[s])
                        if (!shows(v, c.actions[k]))
                            absolute += 80;
                }
            }
            row[s + 1] = row[s] + absolute + rate * 0.1;
        }
        // Landing pass: a view that misses a control at its landing step can never be held
        // across it.
        for (const auto& a : c.actions) {
            if (!(a.isClick || a.isScroll || a.isKeyboard || a.isPointing) || !a.target || shows(v, a))
                continue;
            const std::size_t landing = maps.stepOf(a.tLand);
            for (std::size_t e = landing + 1; e <= size; ++e)
                row[e] += 50000;
        }
        table.push_back(std::move(row));
    }
    return table;
}

} // namespace DodedaZid::CameraPlanner
