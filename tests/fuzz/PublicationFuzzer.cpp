// The reader of a tutorial's publication/publication.json: refused with a StudioError or
// read, and a document read is stored as text and reads back the same.
#include "tests/fuzz/FuzzSupport.h"

#include "DodedaZid/Publication/PublicationDocument.h"

using DodedaZid::PublicationDocument;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WendlorinFuzz::readBack<DodedaZid::StudioError>(data, size, [](const DodedaZid::JSONValue& json) {
        return PublicationDocument::fromJSON(json, "$");
    });
    return 0;
}
