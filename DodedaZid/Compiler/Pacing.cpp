#include "DodedaZid/Compiler/Pacing.h"

#include <algorithm>
#include <cmath>

namespace DodedaZid {

namespace {

using Pairs = std::vector<std::pair<double, double>>;

constexpr double nanosecond = 0.000000001;

Pairs merged(const Pairs& pairs, double shortest) {
    Pairs kept;
    for (const auto& [start, end] : pairs)
        if (std::isfinite(start) && std::isfinite(end) && end - start >= shortest)
            kept.emplace_back(start, end);
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Pairs result;
    for (const auto& pair : kept) {
        if (!result.empty() && pair.first <= result.back().second + nanosecond)
            result.back().second = std::max(result.back().second, pair.second);
        else
            result.push_back(pair);
    }
    return result;
}

// The parts of [start, end] that no covered stretch holds; covered is sorted by start.
Pairs uncovered(double start, double end, const Pairs& covered) {
    Pairs pieces;
    double at = start;
    for (const auto& [from, to] : covered) {
        if (to <= at)
            continue;
        if (from >= end)
            break;
        if (from > at)
            pieces.emplace_back(at, from);
        at = std::max(at, to);
        if (at >= end)
            break;
    }
    if (at < end)
        pieces.emplace_back(at, end);
    return pieces;
}

} // namespace

std::vector<AnalysisSpan> Pacing::normalizeSpans(const Pairs& still, const Pairs& wait, const Pairs& reading,
                                                 double minSeconds) {
    const double shortest = std::max(minSeconds - nanosecond, nanosecond);
    const std::pair<const char*, const Pairs*> kinds[] = {{"reading", &reading}, {"wait", &wait}, {"static", &still}};
    std::vector<AnalysisSpan> spans;
    Pairs covered;
    for (const auto& [kind, pairs] : kinds) {
        const Pairs own = merged(*pairs, shortest);
        for (const auto& [start, end] : own)
            for (const auto& [from, to] : uncovered(start, end, covered))
                if (to - from >= shortest)
                    spans.push_back(AnalysisSpan{from, to, kind});
        covered.insert(covered.end(), own.begin(), own.end());
        std::sort(covered.begin(), covered.end());
    }
    // Built reading, then wait, then static, so a stable sort keeps that order on ties.
    std::stable_sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    return spans;
}

} // namespace DodedaZid
