// The candidate views of a stretch: the wide views, near views placed around the work so
// that they cut through as little text as possible, the entering view and app windows.
#include "DodedaZid/Compiler/CameraPlanner.h"

#include "DodedaZid/Compiler/CameraPlannerText.h"
#include "DodedaZid/Compiler/SceneCompiler.h"
#include "DodedaZid/JSON/StudioError.h"

#include <algorithm>
#include <cmath>

namespace DodedaZid::CameraPlanner {

namespace {

FrameRect padded(const FrameRect& r, double ppp) { return FramingCompiler::padded(r, ppp); }

bool matchesAny(const std::vector<Candidate>& candidates, const FrameRect& view) {
    return std::any_of(candidates.begin(), candidates.end(),
                       [&](const Candidate& c) { return FramingCompiler::sameView(c.view, view); });
}

struct Entry {
    FrameRect view;
    std::vector<TakeScan::TextBox> texts;
    double from = 0;
    double to = 0;
};

const std::vector<TakeScan::TextBox>& textsNear(const SceneInput& input, double takeSeconds) {
    static const std::vector<TakeScan::TextBox> none;
    return input.takeScan ? input.takeScan->ocrNear(takeSeconds, 2) : none;
}

double workEnd(const MappedAction& a) {
    double end = std::max(a.tLand, a.tSettle);
    end = std::max(end, a.lineEnd.value_or(0));
    return end;
}

// The text boxes of the picture a slice shows at a stretch-clock time.
std::vector<TakeScan::TextBox> textsAt(const StretchContext& context, double t) {
    for (const auto& slice : context.slices) {
        if (!(t >= slice.offset && t < slice.offset + slice.duration))
            continue;
        const SceneInput& input = *slice.input;
        if (!input.takeScan)
            return {};
        const double last = std::max(0.0, static_cast<double>(input.plan.totalFrames) - 1);
        const double frame = std::clamp(std::round((t - slice.offset) * slice.fps), 0.0, last);
        try {
            const double seconds = SceneCompiler::pictureAt(input.plan.shots, frame, input.plan.rate);
            return input.takeScan->ocrNear(seconds, 2);
        } catch (const StudioError&) {
            return {};
        }
    }
    return {};
}

} // namespace

std::string_view toString(Level level) {
    switch (level) {
    case Level::canvas: return "canvas";
    case Level::window: return "window";
    case Level::near: return "near";
    }
    return "canvas";
}

std::vector<Candidate> buildCandidates(const StretchContext& context) {
    const StretchContext& c = context;
    std::vector<Candidate> candidates;
    if (c.hasDistinctCanvas)
        candidates.push_back({Level::canvas, c.canvasView, FramingSharpness::sharp, std::nullopt, std::nullopt});
    candidates.push_back({Level::window, c.windowView, FramingSharpness::sharp, std::nullopt, std::nullopt});
    const double videoWidth = c.videoSize.width;

    if (c.canZoomNear) {
        std::vector<Entry> entries;
        const auto place = [&](const FrameRect& around, const std::vector<TakeScan::TextBox>& texts,
                               const std::optional<FrameRect>& within) {
            return placeNearView(around, c.nearW, c.nearH, c.source, texts, within);
        };
        for (const auto& a : c.actions) {
            const auto& texts = textsNear(*c.slices[static_cast<std::size_t>(a.sceneIndex)].input, a.takeLand);
            const double from = a.tSets - 9;
            const double to = workEnd(a) + 9;
            if (a.focusRect && !a.opensBig)
                entries.push_back({place(padded(*a.focusRect, c.ppp), texts, a.container), texts, from, to});
            if (a.compactDialog)
                entries.push_back({place(padded(*a.compactDialog, c.ppp), texts, a.container), texts, from, to});
        }
        for (std::size_t i = 0; i < c.actions.size(); ++i) {
            const MappedAction& a = c.actions[i];
            if (!a.focusRect || a.opensBig)
                continue;
            const auto& texts = textsNear(*c.slices[static_cast<std::size_t>(a.sceneIndex)].input, a.takeLand);
            FrameRect u = *a.focusRect;
            for (std::size_t j = i + 1; j <= i + 4 && j < c.actions.size(); ++j) {
                const MappedAction& b = c.actions[j];
                if (!b.focusRect || b.opensBig)
                    break;
                const FrameRect joined = u.united(*b.focusRect);
                const FrameRect grown = padded(joined, c.ppp);
                if (grown.width > 1.02 * c.nearW || grown.height > 1.02 * c.nearH)
                    break;
                entries.push_back({place(padded(joined, c.ppp), texts, a.container), texts, a.tSets - 9,
                                   workEnd(b) + 9});
                u = joined;
            }
        }
        std::vector<TimedRect> marks = c.marks;
        std::stable_sort(marks.begin(), marks.end(),
                         [](const TimedRect& l, const TimedRect& r) { return l.start < r.start; });
        const auto tooBig = [&](const FrameRect& r) {
            const FrameRect grown = padded(r, c.ppp);
            return grown.width > 1.02 * c.nearW || grown.height > 1.02 * c.nearH;
        };
        for (std::size_t i = 0; i < marks.size(); ++i) {
            const TimedRect& mark = marks[i];
            if (tooBig(mark.rect))
                continue;
            const std::vector<TakeScan::TextBox> texts = textsAt(c, mark.start);
            entries.push_back({place(padded(mark.rect, c.ppp), texts, std::nullopt), texts, mark.start - 9,
                               mark.end + 9});
            FrameRect u = mark.rect;
            double e = mark.end;
            for (std::size_t j = i + 1; j <= i + 3 && j < marks.size(); ++j) {
                if (marks[j].start > e + 2)
                    continue;
                const FrameRect joined = u.united(marks[j].rect);
                if (tooBig(joined))
                    break;
                e = std::max(e, marks[j].end);
                entries.push_back({place(padded(joined, c.ppp), texts, std::nullopt), texts, mark.start - 9, e + 9});
                u = joined;
            }
        }
        struct Kept {
            FrameRect view;
            double cuts = 0;
            double from = 0;
            double to = 0;
        };
        std::vector<Kept> kept;
        for (const auto& entry : entries) {
            const double cuts = cutScore(entry.texts, entry.view, c.recW, c.recH);
            Kept* into = nullptr;
            for (auto& k : kept)
                if (std::hypot(k.view.midX() - entry.view.midX(), k.view.midY() - entry.view.midY()) <
                    0.021 * c.nearW) {
                    into = &k;
                    break;
                }
            if (!into) {
                kept.push_back({entry.view, cuts, entry.from, entry.to});
                continue;
            }
            if (cuts < into->cuts) {
                into->view = entry.view;
                into->cuts = cuts;
            }
            into->from = std::min(into->from, entry.from);
            into->to = std::max(into->to, entry.to);
        }
        if (kept.size() > 96)
            kept.resize(96);
        for (const auto& k : kept)
            candidates.push_back({Level::near, k.view, neededSharpness(k.view, videoWidth), std::nullopt,
                                  Span{k.from, k.to}});
    }

    if (!c.slices.empty())
        if (const auto& entering = c.slices.front().input->enteringView)
            if (!matchesAny(candidates, *entering) && entering->width < 0.97 * c.windowView.width)
                candidates.push_back(
                    {Level::near, *entering, neededSharpness(*entering, videoWidth), std::nullopt, Span{0, 9}});

    const double a = c.videoSize.width / c.videoSize.height;
    // Every candidate costs the path search a row and a pair with every other at each step;
    // a take with very many distinct windows adds no more than this many views.
    constexpr std::size_t largestWindowViews = 32;
    std::size_t windowViews = 0;
    for (std::size_t i = 0; i < c.slices.size() && windowViews < largestWindowViews; ++i) {
        const auto& facts = c.slices[i].input->shown.facts;
        if (!facts || facts->windows.empty())
            continue;
        for (const auto& action : c.actions) {
            if (windowViews >= largestWindowViews)
                break;
            if (action.sceneIndex != static_cast<std::int64_t>(i))
                continue;
            const auto window = facts->windowAt(action.takeLand);
            if (!window)
                continue;
            const FrameRect g = window->rect.insetBy(-8 * c.ppp);
            const double w0 = std::max(g.width, g.height * a);
            const double m = c.videoSize.width / limit(c.zoomSharpness);
            const double w1 = w0 < m - 0.01 ? m : w0;
            const double vw = std::min({c.source.height * a, c.source.width, w1});
            const double vh = vw / a;
            const double x = std::min(std::max(g.midX() - vw / 2, 0.0), c.source.width - vw);
            const double y = std::min(std::max(g.midY() - vh / 2, 0.0), c.source.height - vh);
            const FrameRect view{x, y, vw, vh};
            if (vw > 0.72 * c.windowView.width || matchesAny(candidates, view))
                continue;
            candidates.push_back({Level::near, view, neededSharpness(view, videoWidth), window->application,
                                  std::nullopt});
            ++windowViews;
        }
    }
    return candidates;
}

FrameRect placeNearView(const FrameRect& around, double nearW, double nearH, FramingCamera::Size source,
                        const std::vector<TakeScan::TextBox>& texts, const std::optional<FrameRect>& within) {
    const double n = nearW;
    const double m = nearH;
    const FrameRect& r = around;
    const auto axis = [](double start, double size, double view, double sourceSize, double& origin, double& lo,
                         double& hi) {
        const double most = std::max(sourceSize - view, 0.0);
        origin = view < size ? start : start + size / 2 - view / 2;
        origin = std::min(std::max(origin, 0.0), most);
        lo = std::max(start + size - view, 0.0);
        hi = std::min(start, most);
        if (view < size || hi < lo)
            lo = hi = origin;
    };
    double x0 = 0, lo = 0, hi = 0, y0 = 0, loY = 0, hiY = 0;
    axis(r.x, r.width, n, source.width, x0, lo, hi);
    axis(r.y, r.height, m, source.height, y0, loY, hiY);
    if (within) {
        const FrameRect& box = *within;
        if (n <= box.width) {
            const double lo2 = std::max(lo, box.x);
            const double hi2 = std::min(box.x + box.width - n, hi);
            if (lo2 <= hi2) {
                lo = lo2;
                hi = hi2;
            }
        } else {
            lo = hi = std::min(hi, std::max(lo, box.x + box.width / 2 - n / 2));
        }
        if (m <= box.height) {
            const double lo2 = std::max(loY, box.y);
            const double hi2 = std::min(box.y + box.height - m, hiY);
            if (lo2 <= hi2) {
                loY = lo2;
                hiY = hi2;
            }
        }
        x0 = std::min(hi, std::max(x0, lo));
        y0 = std::min(hiY, std::max(y0, loY));
    }
    const FrameRect start{x0, y0, n, m};
    if (texts.empty())
        return start;
    const double startCuts = cutScore(texts, start, source.width, source.height);
    if (startCuts == 0)
        return start;
    double best = 10 * startCuts;
    FrameRect chosen = start;
    const int columns = hi <= lo ? 0 : 12;
    const int rows = hiY <= loY ? 0 : 12;
    for (int k = 0; k <= columns; ++k) {
        const double x = lo + (hi - lo) * k / 12;
        for (int l = 0; l <= rows; ++l) {
            const double y = loY + (hiY - loY) * l / 12;
            const FrameRect view{x, y, n, m};
            const double score = 10 * cutScore(texts, view, source.width, source.height) + 0.002 * std::hypot(x - x0, y - y0);
            if (score < best) {
                best = score;
                chosen = view;
            }
        }
    }
    return chosen;
}

bool isCut(const TakeScan::TextBox& text, const FrameRect& view, double recWidth, double recHeight) {
    const TextShape shape = textShape(text.text);
    if (shape.characters < 3 || !shape.hasLetter)
        return false;
    const FrameRect b = text.rect();
    const double overlapWidth = std::min(b.maxX(), view.maxX()) - std::max(b.x, view.x);
    const double overlapHeight = std::min(b.maxY(), view.maxY()) - std::max(b.y, view.y);
    if (!(overlapWidth > 0 && overlapHeight > 0))
        return false;
    const double fx = overlapWidth / std::max(b.width, 1.0);
    const double fy = overlapHeight / std::max(b.height, 1.0);
    const bool horizontal = fx > 0.2 && fx < 0.9 &&
                            ((b.x < view.x && view.x > 2) || (view.maxX() < b.maxX() && view.maxX() < recWidth - 2));
    const bool vertical = fy > 0.2 && fy < 0.9 &&
                          ((b.y < view.y && view.y > 2) || (view.maxY() < b.maxY() && view.maxY() < recHeight - 2));
    return horizontal || vertical;
}

double cutScore(const std::vector<TakeScan::TextBox>& texts, const FrameRect& view, double recWidth, double recHeight) {
    if (texts.empty())
        return 0;
    std::vector<double> heights;
    heights.reserve(texts.size());
    for (const auto& t : texts)
        heights.push_back(t.height);
    std::sort(heights.begin(), heights.end());
    const double median = heights[heights.size() / 2];
    double score = 0;
    for (const auto& t : texts)
        if (isCut(t, view, recWidth, recHeight))
            score += median > 0 && t.height >= 1.5 * median ? 2 : 1;
    return score;
}

std::int64_t countCutTexts(const std::vector<TakeScan::TextBox>& texts, const FrameRect& view, double recWidth,
                           double recHeight) {
    std::int64_t count = 0;
    for (const auto& t : texts)
        if (isCut(t, view, recWidth, recHeight))
            ++count;
    return count;
}

} // namespace DodedaZid::CameraPlanner
