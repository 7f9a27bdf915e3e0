#include "GraphicsKit/BuiltIn/CallLogParity.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "GraphicsKit/Canvas/GraphicsJSON.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>

namespace GraphicsKit::CallLogParity {

using DodedaZid::JSONValue;

namespace {

constexpr std::size_t largestInflated = std::size_t(1) << 30;

std::string text(const JSONValue& value) { return GraphicsJSON::description(value); }

} // namespace

std::string inflate(std::string_view deflated) {
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        throw std::runtime_error("Not valid DEFLATE data.");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
    stream.avail_in = static_cast<uInt>(deflated.size());
    std::string output;
    char buffer[1 << 16];
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = ::inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            inflateEnd(&stream);
            throw std::runtime_error("Not valid DEFLATE data.");
        }
        output.append(buffer, sizeof buffer - stream.avail_out);
        if (output.size() > largestInflated || (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)) {
            inflateEnd(&stream);
            throw std::runtime_error("Not valid DEFLATE data.");
        }
    }
    inflateEnd(&stream);
    return output;
}

JSONValue parse(std::string_view golden) { return DodedaZid::JSONParser::parse(golden); }

bool walk(const JSONValue& golden, const JSONValue& native, Counters& counters) {
    if (golden.kind() != native.kind())
        return false;
    switch (golden.kind()) {
    case JSONValue::Kind::boolean: return *golden.boolValue() == *native.boolValue();
    case JSONValue::Kind::string: return *golden.stringValue() == *native.stringValue();
    case JSONValue::Kind::null: return true;
    case JSONValue::Kind::number: {
        counters.numbers += 1;
        const double a = *golden.numberValue(), b = *native.numberValue();
        if (a == b || (std::isnan(a) && std::isnan(b)))
            return true;
        counters.differing += 1;
        const double difference = std::fabs(a - b);
        if (difference > counters.maxDifference)
            counters.maxDifference = difference;
        if (std::signbit(a) == std::signbit(b) && std::isfinite(a) && std::isfinite(b)) {
            constexpr std::uint64_t magnitude = ~(std::uint64_t(1) << 63);
            const auto x = static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(a) & magnitude);
            const auto y = static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(b) & magnitude);
            counters.maxULP = std::max(counters.maxULP, x > y ? x - y : y - x);
        } else {
            counters.maxULP = unboundedULP;
        }
        return true;
    }
    case JSONValue::Kind::array: {
        const auto& left = *golden.arrayValue();
        const auto& right = *native.arrayValue();
        bool same = left.size() == right.size();
        for (std::size_t i = 0; i < std::min(left.size(), right.size()); ++i)
            same = walk(left[i], right[i], counters) && same;
        return same;
    }
    case JSONValue::Kind::object: {
        const auto& left = *golden.objectValue();
        const auto& right = *native.objectValue();
        if (left.count() != right.count())
            return false;
        for (const auto& [key, value] : left)
            if (!right.get(key))
                return false;
        bool same = true;
        for (const auto& [key, value] : left)
            same = walk(value, *right.get(key), counters) && same;
        return same;
    }
    }
    return false;
}

void compare(const JSONValue::Array& golden, const JSONValue::Array& native, CaseResult& result,
             const std::string& label) {
    const std::size_t n = golden.size(), m = native.size(), shorter = std::min(n, m);
    result.frames += 1;
    result.calls += static_cast<std::int64_t>(n);
    bool identical = n == m;
    if (n != m && !result.firstMismatch) {
        std::size_t j = shorter;
        for (std::size_t i = 0; i < shorter; ++i) {
            Counters discarded;
            if (!walk(golden[i], native[i], discarded)) {
                j = i;
                break;
            }
        }
        result.firstMismatch = label + ": " + std::to_string(n) + " calls in JavaScript, " + std::to_string(m) +
                               " natively; first difference at #" + std::to_string(j) + ": " +
                               (j < n ? text(golden[j]) : "\u2013") + " vs " + (j < m ? text(native[j]) : "\u2013");
    }
    if (n != 0) {
        for (std::size_t i = 0; i < shorter; ++i) {
            Counters counters;
            if (!walk(golden[i], native[i], counters)) {
                identical = false;
                if (!result.firstMismatch)
                    result.firstMismatch = label + ": call #" + std::to_string(i) + " is " + text(golden[i]) +
                                           " in JavaScript, " + text(native[i]) + " natively";
            }
            result.numbers += counters.numbers;
            result.differingNumbers += counters.differing;
            result.maxDifference = std::max(result.maxDifference, counters.maxDifference);
            result.maxULP = std::max(result.maxULP, counters.maxULP);
            if (counters.differing > 0) {
                identical = false;
                if (!result.firstNumberDifference)
                    result.firstNumberDifference = label + ": call #" + std::to_string(i) + " " + text(golden[i]) +
                                                   " in JavaScript, " + text(native[i]) + " natively";
            }
        }
    }
    if (identical)
        result.identicalFrames += 1;
}

std::int64_t Report::totalFrames() const {
    std::int64_t sum = 0;
    for (const auto& c : cases)
        sum += c.frames;
    return sum;
}
std::int64_t Report::totalCalls() const {
    std::int64_t sum = 0;
    for (const auto& c : cases)
        sum += c.calls;
    return sum;
}
std::int64_t Report::numbers() const {
    std::int64_t sum = 0;
    for (const auto& c : cases)
        sum += c.numbers;
    return sum;
}
std::int64_t Report::differingNumbers() const {
    std::int64_t sum = 0;
    for (const auto& c : cases)
        sum += c.differingNumbers;
    return sum;
}
std::int64_t Report::maxULP() const {
    std::int64_t most = 0;
    for (const auto& c : cases)
        most = std::max(most, c.maxULP);
    return most;
}
bool Report::isExact() const {
    return contentMismatches.empty() && std::all_of(cases.begin(), cases.end(), [](const auto& c) { return c.isExact(); });
}
bool Report::hasStructuralMismatch() const {
    return !contentMismatches.empty() ||
           std::any_of(cases.begin(), cases.end(), [](const auto& c) { return c.firstMismatch.has_value(); });
}

} // namespace GraphicsKit::CallLogParity
