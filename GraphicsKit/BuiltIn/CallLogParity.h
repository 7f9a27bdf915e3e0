#pragma once
// Comparing the canvas calls of a drawing with a golden log recorded from its script
// version, frame by frame: counts, the largest numeric differences (absolute and in units
// of the last place) and the first differences in words; and inflating golden logs kept
// as raw DEFLATE data.
#include "DodedaZid/JSON/JSONValue.h"
#include "GraphicsKit/Brand/BrandKit.h"
#include "GraphicsKit/Canvas/CanvasValues.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace GraphicsKit::CallLogParity {

struct CaseResult {
    std::string id;
    std::string kind;
    std::int64_t frames = 0;
    std::int64_t calls = 0;
    std::int64_t identicalFrames = 0;
    std::int64_t numbers = 0;
    std::int64_t differingNumbers = 0;
    double maxDifference = 0;
    std::int64_t maxULP = 0;
    std::optional<std::string> firstMismatch;
    std::optional<std::string> firstNumberDifference;

    bool isExact() const { return !firstMismatch && differingNumbers == 0; }
    bool matches(std::int64_t withinULP) const { return !firstMismatch && withinULP >= maxULP; }
};

struct Report {
    std::vector<CaseResult> cases;
    std::vector<std::string> contentMismatches;
    DodedaZid::JSONValue exports;
    std::optional<std::string> unknownTemplateError;
    std::optional<std::string> sourceSHA256;

    std::int64_t totalFrames() const;
    std::int64_t totalCalls() const;
    std::int64_t numbers() const;
    std::int64_t differingNumbers() const;
    std::int64_t maxULP() const;
    bool isExact() const;
    bool hasStructuralMismatch() const;
};

// A golden log that is JSON but not of the expected shape: a missing or mistyped key, an
// unknown frame kind, a frame whose case has no definition, or a canvas size that is not
// a reasonable frame size.
class FormatError : public std::runtime_error {
public:
    FormatError() : std::runtime_error("The file couldn\u2019t be opened because it isn\u2019t in the correct format.") {}
};

// Draws every frame of the golden log with the kit's built-in renderer on a recording
// canvas (text measured by the measurer) and compares the calls, then checks the golden
// picture-content answers. Throws the JSON reader's error, FormatError, a graphic,
// background or transition that does not decode, and a drawing's own error (an unknown
// template).
Report run(std::string_view golden, std::shared_ptr<const TextMeasurer> measurer, const BrandKit& brand);

// A number as a label writes it: the shortest text that reads back to the same double,
// with ".0" after a whole number, exponents below 0.0001 and above 2^54.
std::string numberLabel(double value);

inline constexpr std::int64_t unboundedULP = std::numeric_limits<std::int64_t>::max();

// The inflated bytes of a raw DEFLATE stream (no zlib header); throws std::runtime_error
// "Not valid DEFLATE data." for anything else, and for more than 1 GiB of output.
std::string inflate(std::string_view deflated);

// The golden text as a JSON value; the JSON reader's error as it comes.
DodedaZid::JSONValue parse(std::string_view golden);

// Compares one frame's golden calls with the native ones into the case's result.
void compare(const DodedaZid::JSONValue::Array& golden, const DodedaZid::JSONValue::Array& native,
             CaseResult& result, const std::string& label);

struct Counters {
    std::int64_t numbers = 0;
    std::int64_t differing = 0;
    double maxDifference = 0;
    std::int64_t maxULP = 0;
};
// Whether two values have the same structure, counting their numbers on the way.
bool walk(const DodedaZid::JSONValue& golden, const DodedaZid::JSONValue& native, Counters& counters);

} // namespace GraphicsKit::CallLogParity
