// The readers of picture-analysis text: a sidecar is refused with a validation error or
// checked, and its spans normalise into ordered spans that never overlap; a document that
// parses is written as Python writes it and reads back equal; a bbox log is refused with a
// span error or read into changes whose static spans lie in order within the take.
#include "tests/fuzz/FuzzSupport.h"

#include "StudioMedia/Picture/PictureAnalysisLoader.h"
#include "StudioMedia/Picture/PictureSpans.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace StudioMedia;
    const std::string_view text = WendlorinFuzz::text(data, size);
    try {
        const JSONValue document = PythonJSON::parse(text);
        WendlorinFuzz::require(PythonJSON::equal(PythonJSON::parse(PythonJSON::dumps(document, 2)), document),
                               "a document written as Python writes it does not read back equal");
        const auto checked = PictureAnalysisLoader::validate(document, "takes/t1/m.mov");
        const auto spans = PictureAnalysisLoader::normalizeSpans(checked.readingSpans, checked.waitSpans,
                                                                 checked.staticSpans, 0);
        for (std::size_t i = 1; i < spans.size(); ++i)
            WendlorinFuzz::require(spans[i - 1].start <= spans[i].start && spans[i - 1].end <= spans[i].start + 1e-9,
                                   "normalised spans overlap or are out of order");
    } catch (const JSONParseError&) {
    } catch (const PictureAnalysisValidationError&) {
    }
    try {
        const PictureAnalysisParameters parameters;
        const auto changes = PictureSpans::parseBBoxLog(text, parameters);
        const auto statics = PictureSpans::staticSpans(changes, 60, parameters);
        for (std::size_t i = 0; i < statics.size(); ++i)
            WendlorinFuzz::require(statics[i].start <= statics[i].end && (i == 0 || statics[i - 1].end <= statics[i].start),
                                   "static spans overlap or are out of order");
    } catch (const PictureSpanError&) {
    }
    return 0;
}
