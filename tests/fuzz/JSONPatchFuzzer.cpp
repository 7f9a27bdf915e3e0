// JSON Patch on a fuzzed document: the input is the patch's text, then a NUL byte and the
// document's text (without one, the patch applies to a tutorial document). A patch is
// refused with a StudioError or applied, and what it makes is a document the system can
// write and read back: within the parser's nesting limit, the same value again.
#include "tests/fuzz/FuzzSupport.h"

#include "DodedaZid/Documents/JSONPatch.h"

using DodedaZid::JSONValue;
using DodedaZid::StudioError;

namespace {

constexpr std::string_view tutorialText = R"({"version":2,"id":"t-1","title":"Export a report",)"
                                          R"("sceneOrder":["intro","setup"],"output":{"fps":30,)"
                                          R"("transition":{"type":"fade","duration":0.5}},"notes":"",)"
                                          R"("tags":["a","b",{"c":[1,2,{"d":null}]}],"0":"zero","a/b":1,"m~n":2})";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = WendlorinFuzz::text(data, size);
    const std::size_t split = input.find('\0');
    JSONValue patch, document;
    try {
        patch = DodedaZid::JSONParser::parse(input.substr(0, split));
        document = DodedaZid::JSONParser::parse(split == std::string_view::npos ? tutorialText
                                                                                  : input.substr(split + 1));
    } catch (const StudioError&) {
        return 0;
    }
    const JSONValue before = document;
    JSONValue patched;
    try {
        patched = DodedaZid::JSONPatch::apply(patch, document);
    } catch (const StudioError&) {
        WendlorinFuzz::require(document == before, "a refused patch changed the document");
        return 0;
    }
    WendlorinFuzz::require(document == before, "applying a patch changed the document given");
    const std::string written = DodedaZid::JSONWriter::stringify(patched);
    try {
        const JSONValue again = DodedaZid::JSONParser::parse(written);
        WendlorinFuzz::require(again == patched || !WendlorinFuzz::allFinite(patched),
                               "the patched document reads back differently");
    } catch (const StudioError& error) {
        WendlorinFuzz::fail("the patched document does not read back: " + error.message());
    }
    return 0;
}
