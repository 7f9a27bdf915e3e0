#pragma once
// The one sort of the engine for lists whose elements can tie on the sort key: tied
// elements keep their input order, so the outputs are the same on every run and equal
// those of the engine's other tools.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace DodedaZid {

// A sorted copy of elements by the strict weak order before(a, b); elements that tie
// (neither comes before the other) keep their relative input order. The input is not
// changed.
template <class T, class Before>
std::vector<T> stableSorted(const std::vector<T>& elements, Before before) {
    std::vector<std::pair<T, std::size_t>> pairs;
    pairs.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i)
        pairs.emplace_back(elements[i], i);
    // Ties broken by position make this a strict total order on the pairs, so any
    // correct comparison sort gives the same result.
    std::sort(pairs.begin(), pairs.end(), [&](const auto& a, const auto& b) {
        if (before(a.first, b.first))
            return true;
        if (before(b.first, a.first))
            return false;
        return a.second < b.second;
    });
    std::vector<T> sorted;
    sorted.reserve(pairs.size());
    for (auto& pair : pairs)
        sorted.push_back(std::move(pair.first));
    return sorted;
}

} // namespace DodedaZid
