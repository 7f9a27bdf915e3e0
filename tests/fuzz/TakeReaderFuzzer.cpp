// The checked reading of a take document (schema, reader and rules): refused with a
// StudioError or read, and a record read is written and reads back the same.
#include "tests/fuzz/FuzzSupport.h"

#include "DodedaZid/Model/Domain.h"
#include "DodedaZid/Model/SceneRules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WendlorinFuzz::readBack<DodedaZid::StudioError>(
        data, size, [](const DodedaZid::JSONValue& json) { return DodedaZid::Domain::take(json); });
    return 0;
}
