// The reader of a brand kit's brand.json and its rules: text is refused with a reading
// fault or read; a kit read is checked by every rule (problems reported, never thrown
// otherwise), and its canonical text reads back to the same kit.
#include "tests/fuzz/FuzzSupport.h"

#include "GraphicsKit/Brand/BrandKit.h"

using GraphicsKit::BrandKit;
using GraphicsKit::KitReadingFault;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<BrandKit> kit;
    try {
        kit.emplace(BrandKit::fromJSONText(WendlorinFuzz::text(data, size)));
    } catch (const KitReadingFault&) {
        return 0;
    }
    kit->problems(std::nullopt);
    kit->warnings();
    kit->referencedFiles();
    std::string written;
    try {
        written = kit->canonicalJSON(true);
    } catch (const DodedaZid::StudioError&) {
        // Only a number that is not finite cannot be written; the reader must not let one in.
        WendlorinFuzz::fail("a kit read cannot be written");
    }
    try {
        WendlorinFuzz::require(BrandKit::fromJSONText(written) == *kit, "the kit read back differs:\n" + written);
    } catch (const KitReadingFault& fault) {
        WendlorinFuzz::fail("the written kit does not read back (" + fault.description() + "):\n" + written);
    }
    return 0;
}
