#pragma once
// The lenient number lists of the compiled documents: the number elements of an array,
// in order, with every other element skipped.
#include "DodedaZid/JSON/JSONValue.h"

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace DodedaZid {

// Empty for a value that is not an array (or missing).
std::vector<double> numberElements(const JSONValue* value);

// The number elements when there are exactly N of them, else none.
template <std::size_t N>
std::optional<std::array<double, N>> exactNumbers(const JSONValue* value) {
    const std::vector<double> numbers = numberElements(value);
    if (numbers.size() != N)
        return std::nullopt;
    std::array<double, N> result{};
    for (std::size_t i = 0; i < N; ++i)
        result[i] = numbers[i];
    return result;
}

} // namespace DodedaZid
