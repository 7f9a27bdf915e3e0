#include "GraphicsKit/BuiltIn/CallLogParity.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSNumbers.h"
#include "GraphicsKit/BuiltIn/BuiltInRenderer.h"
#include "GraphicsKit/Canvas/GraphicsJSON.h"
#include "GraphicsKit/Canvas/RecordingCanvas.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <stdexcept>

namespace GraphicsKit::CallLogParity {

using DodedaZid::JSONValue;

namespace {

constexpr std::size_t largestInflated = std::size_t(1) << 30;

std::string text(const JSONValue& value) { return GraphicsJSON::description(value); }

// Frame sizes beyond the largest bitmap, or further from a screen's shape than this, are
// refused: the transitions' cell and dot counts grow with the ratio of the sides.
constexpr double largestSide = 32767;
constexpr double widestRatio = 64;

const JSONValue& member(const JSONValue& object, std::string_view key) {
    const JSONValue* value = object[key];
    if (!value)
        throw FormatError();
    return *value;
}

double numberMember(const JSONValue& object, std::string_view key) {
    const auto number = member(object, key).numberValue();
    if (!number)
        throw FormatError();
    return *number;
}

const std::string& textMember(const JSONValue& object, std::string_view key) {
    const std::string* value = member(object, key).stringValue();
    if (!value)
        throw FormatError();
    return *value;
}

// The definitions of one list by id; a later one replaces an earlier one.
std::map<std::string, JSONValue> definitions(const JSONValue& cases, std::string_view key) {
    std::map<std::string, JSONValue> byID;
    const JSONValue* list = cases[key];
    if (!list || !list->isArray())
        return byID;
    for (const auto& element : *list->arrayValue()) {
        if (!element.isObject())
            continue;
        const JSONValue* id = element["id"];
        if (id && id->isString())
            byID[*id->stringValue()] = element;
    }
    return byID;
}

// Exactly equal: the same kinds, equal numbers and texts, the same keys.
bool same(const JSONValue& a, const JSONValue& b) {
    Counters counters;
    return walk(a, b, counters) && counters.differing == 0;
}

void checkCanvasSize(double width, double height) {
    const auto reasonable = [](double side) { return std::isfinite(side) && side >= 1 && side <= largestSide; };
    if (!reasonable(width) || !reasonable(height) || std::max(width, height) > widestRatio * std::min(width, height))
        throw FormatError();
}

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

std::string numberLabel(double value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    if (value == 0)
        return std::signbit(value) ? "-0.0" : "0.0";
    const std::string sign = value < 0 ? "-" : "";
    const auto shortest = DodedaZid::shortestDigits(std::fabs(value));
    const std::string& digits = shortest.digits;
    const int n = shortest.exponent;
    const auto size = static_cast<int>(digits.size());
    if (n < -3 || std::fabs(value) > 0x1p54) {
        const int exponent = n - 1;
        std::string power = std::to_string(std::abs(exponent));
        if (power.size() < 2)
            power = "0" + power;
        return sign + digits.substr(0, 1) + (size > 1 ? "." + digits.substr(1) : "") + "e" +
               (exponent < 0 ? "-" : "+") + power;
    }
    if (n <= 0)
        return sign + "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
    if (n >= size)
        return sign + digits + std::string(static_cast<std::size_t>(n - size), '0') + ".0";
    return sign + digits.substr(0, static_cast<std::size_t>(n)) + "." + digits.substr(static_cast<std::size_t>(n));
}

Report run(std::string_view golden, std::shared_ptr<const TextMeasurer> measurer, const BrandKit& brand) {
    const JSONValue root = parse(golden);
    const JSONValue* cases = root["cases"];
    const JSONValue* frames = root["frames"];
    if (!cases || !frames || !frames->isArray())
        throw FormatError();

    std::map<std::string, std::optional<CanvasImage>> placeholders;
    std::map<std::string, CanvasImage> backgroundImages;
    if (const JSONValue* images = (*cases)["images"]; images && images->isObject()) {
        for (const auto& [name, size] : *images->objectValue()) {
            const auto* pair = size.arrayValue();
            if (!pair || pair->size() != 2 || !(*pair)[0].isNumber() || !(*pair)[1].isNumber())
                continue;
            const double width = *(*pair)[0].numberValue(), height = *(*pair)[1].numberValue();
            placeholders[name] = CanvasImage(name, width, height);
            if (name.starts_with("image:"))
                backgroundImages.insert_or_assign(name.substr(6), CanvasImage(name, width, height));
        }
    }
    const auto placeholder = [&](const std::string& name) -> std::optional<CanvasImage> {
        const auto found = placeholders.find(name);
        return found == placeholders.end() ? std::nullopt : found->second;
    };
    const BuiltInRenderer renderer(
        brand, BrandImages{placeholder("logo"), placeholder("panel"), placeholder("edge"), placeholder("watermark")});
    const auto graphics = definitions(*cases, "graphics");
    const auto backgrounds = definitions(*cases, "backgrounds");
    const auto transitions = definitions(*cases, "transitions");

    Report report;
    std::map<std::string, std::size_t> caseIndex;
    for (const auto& frame : *frames->arrayValue()) {
        if (!frame.isObject())
            throw FormatError();
        const std::string& kind = textMember(frame, "kind");
        const std::string& id = textMember(frame, "case");
        const double width = numberMember(frame, "width");
        const double height = numberMember(frame, "height");
        const auto* calls = member(frame, "calls").arrayValue();
        if (!calls)
            throw FormatError();
        checkCanvasSize(width, height);
        RecordingCanvas canvas(width, height, measurer);
        std::string label = id;
        if (kind == "graphic") {
            const auto definition = graphics.find(id);
            if (definition == graphics.end())
                throw FormatError();
            const JSONValue& json = member(definition->second, "graphic");
            const double t = numberMember(frame, "t");
            const double duration = numberMember(frame, "duration");
            const Graphic graphic = Graphic::fromJSON(json, "graphic");
            renderer.drawGraphic(graphic, t, duration, canvas);
            label += " t=" + numberLabel(t);
        } else if (kind == "background") {
            std::optional<Graphic::Background> background;
            if (const auto definition = backgrounds.find(id); definition != backgrounds.end())
                if (const JSONValue* json = definition->second["background"]; json && !json->isNull())
                    background = Graphic::Background::fromJSON(*json, "background");
            renderer.drawBackground(background, backgroundImages, canvas);
        } else if (kind == "transition") {
            const auto definition = transitions.find(id);
            if (definition == transitions.end())
                throw FormatError();
            const double p = numberMember(frame, "p");
            std::optional<TransitionSpec> spec;
            if (const JSONValue* json = definition->second["transition"]; json && !json->isNull())
                spec = TransitionSpec::fromJSON(*json, "transition");
            const JSONValue* withPrevious = definition->second["previous"];
            const bool previous = withPrevious && withPrevious->boolValue() == true;
            renderer.drawTransition(spec, p, previous ? placeholder("previous") : std::nullopt, std::nullopt, canvas);
            label += " p=" + numberLabel(p);
        } else {
            throw FormatError();
        }
        auto [position, added] = caseIndex.try_emplace(id, report.cases.size());
        if (added) {
            CaseResult result;
            result.id = id;
            result.kind = kind;
            report.cases.push_back(std::move(result));
        }
        compare(*calls, canvas.log(), report.cases[position->second], label);
    }

    if (const JSONValue* content = root["graphicContent"]; content && content->isArray()) {
        for (const auto& element : *content->arrayValue()) {
            const JSONValue* input = element.isObject() ? element["input"] : nullptr;
            const JSONValue* output = element.isObject() ? element["output"] : nullptr;
            if (!input || !output)
                continue;
            const JSONValue native = Graphic::fromJSON(*input, "input").pictureContent().json();
            if (!same(native, *output))
                report.contentMismatches.push_back("graphicContent(" + text(*input) + ") = " + text(*output) +
                                                   ", native " + text(native));
        }
    }
    if (const JSONValue* exports = root["exports"])
        report.exports = *exports;
    if (const JSONValue* message = root["unknownTemplateError"]; message && message->isString())
        report.unknownTemplateError = *message->stringValue();
    if (const JSONValue* source = root["source"])
        if (const JSONValue* sha = (*source)["sha256"]; sha && sha->isString())
            report.sourceSHA256 = *sha->stringValue();
    return report;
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
