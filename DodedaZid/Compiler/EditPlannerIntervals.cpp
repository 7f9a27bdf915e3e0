#include "DodedaZid/Compiler/EditPlanner.h"

#include <algorithm>
#include <cmath>

namespace DodedaZid::EditPlanner {

namespace {
constexpr double sliver = 0.000001;
}

Intervals mergeIntervals(const Intervals& intervals, double gap) {
    Intervals kept;
    kept.reserve(intervals.size());
    for (const auto& interval : intervals)
        if (interval.first < interval.second) // false for reversed, empty and not-a-number ends
            kept.push_back(interval);
    std::stable_sort(kept.begin(), kept.end(), [](const Interval& a, const Interval& b) { return a.first < b.first; });
    Intervals merged;
    for (const auto& interval : kept) {
        if (!merged.empty() && interval.first <= merged.back().second + gap)
            merged.back().second = std::max(merged.back().second, interval.second);
        else
            merged.push_back(interval);
    }
    return merged;
}

Intervals intersect(const Intervals& a, const Intervals& b) {
    Intervals kept;
    for (const auto& x : a)
        for (const auto& y : b) {
            const double lo = std::max(x.first, y.first);
            const double hi = std::min(x.second, y.second);
            if (lo + sliver < hi)
                kept.emplace_back(lo, hi);
        }
    return mergeIntervals(kept, 0);
}

Intervals subtract(const Intervals& from, const Intervals& removals) {
    Intervals pieces = mergeIntervals(from, 0);
    for (const auto& removal : mergeIntervals(removals, 0)) {
        const double rs = removal.first;
        const double re = removal.second;
        Intervals next;
        next.reserve(pieces.size() + 1);
        for (const auto& piece : pieces) {
            const double ps = piece.first;
            const double pe = piece.second;
            if (re > ps && pe > rs) {
                if (ps + sliver < rs)
                    next.emplace_back(ps, rs);
                if (pe - sliver > re)
                    next.emplace_back(re, pe);
            } else {
                next.push_back(piece);
            }
        }
        pieces = std::move(next);
    }
    return pieces;
}

} // namespace DodedaZid::EditPlanner
