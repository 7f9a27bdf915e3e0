// The schema validator over the three built-in document schemas: any JSON document is
// accepted or refused with a StudioError, by each of them.
#include "tests/fuzz/FuzzSupport.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Validation/SchemaValidator.h"

using DodedaZid::ProjectSchema;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DodedaZid::JSONValue document;
    try {
        document = DodedaZid::JSONParser::parse(WendlorinFuzz::text(data, size));
    } catch (const DodedaZid::StudioError&) {
        return 0;
    }
    for (const auto schema : ProjectSchema::allCases()) {
        try {
            DodedaZid::SchemaValidator::validate(document, schema);
        } catch (const DodedaZid::StudioError& error) {
            WendlorinFuzz::require(error.message().starts_with("$"),
                                   "a refusal that does not start with the value's path: " + error.message());
        }
    }
    return 0;
}
