// The reader of golden call logs: any bytes (raw DEFLATE data when the first byte is odd)
// either are refused with the JSON reader's, the log format's, a decoding or a drawing
// error, or give a report whose counts agree with the frames read.
#include "tests/fuzz/FuzzSupport.h"

#include "DodedaZid/JSON/StudioError.h"
#include "GraphicsKit/BuiltIn/BuiltInRenderer.h"
#include "GraphicsKit/BuiltIn/CallLogParity.h"
#include "GraphicsKit/Canvas/TableTextMeasurer.h"

#include <stdexcept>

using namespace GraphicsKit;
namespace Parity = GraphicsKit::CallLogParity;

namespace {

const BrandKit& kit() {
    static const BrandKit brand = BrandKit::fromJSONText(R"({
      "format": "bramel-brand-kit", "version": 1, "id": "harbor", "name": "Harbor",
      "colors": {"primary": "#3366cc", "secondary": "#1f78b4", "accent": "#ff8800", "background": "#ffffff",
                 "text": "#101010",
                 "gradient": {"angle": 135, "stops": [{"color": "#3366cc", "offset": 0}, {"color": "#ffffff", "offset": 1}]}},
      "fonts": {"title": {"family": "Inter", "weight": 700}, "body": {"family": "Inter", "weight": 400}},
      "logo": {"file": "logo.png", "width": 600, "height": 150},
      "corners": {"radius": 24},
      "transition": {"type": "fade"}
    })");
    return brand;
}

std::shared_ptr<const TextMeasurer> measurer() {
    static const auto widths = [] {
        TableTextMeasurer::Table table;
        table.fallback = 600;
        return std::make_shared<const TableTextMeasurer>(table);
    }();
    return widths;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string golden(WendlorinFuzz::text(data, size));
    if (!golden.empty() && (static_cast<unsigned char>(golden[0]) & 1)) {
        try {
            golden = Parity::inflate(std::string_view(golden).substr(1));
        } catch (const std::runtime_error&) {
            return 0;
        }
    }
    Parity::Report report;
    try {
        report = Parity::run(golden, measurer(), kit());
    } catch (const Parity::FormatError&) {
        return 0;
    } catch (const DodedaZid::StudioError&) {
        return 0;
    } catch (const GraphicsError&) {
        return 0;
    }
    for (const auto& result : report.cases) {
        WendlorinFuzz::require(result.frames >= 1 && result.identicalFrames <= result.frames, "frame counts");
        WendlorinFuzz::require(result.differingNumbers <= result.numbers, "number counts");
        WendlorinFuzz::require(result.maxULP >= 0 && result.maxDifference >= 0, "largest differences");
        WendlorinFuzz::require(result.isExact() == (!result.firstMismatch && result.differingNumbers == 0), "exactness");
    }
    WendlorinFuzz::require(report.isExact() || !report.cases.empty() || !report.contentMismatches.empty(),
                           "an empty report is exact");
    return 0;
}
