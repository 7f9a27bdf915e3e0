// The JSON parser with every writer: whatever text parses, each written form parses back
// to the same value (as ECMAScript numbers for the ECMAScript forms), and writing that
// value again gives the same bytes.
#include "tests/fuzz/FuzzSupport.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/JSON/StudioError.h"

#include <functional>

using DodedaZid::JSONValue;
using DodedaZid::StudioError;
namespace JSONWriter = DodedaZid::JSONWriter;
using WendlorinFuzz::allFinite;
using WendlorinFuzz::require;

namespace {

struct Form {
    const char* name;
    std::function<std::string(const JSONValue&)> write;
};

const Form forms[] = {
    {"stringify", JSONWriter::stringify},
    {"pretty", JSONWriter::pretty},
    {"canonical", JSONWriter::canonical},
    {"canonicalCompact", JSONWriter::canonicalCompact},
    {"encoderCompact", JSONWriter::encoderCompact},
    {"encoderPretty", JSONWriter::encoderPretty},
    {"encoder with plain slashes, key order",
     [](const JSONValue& value) { return JSONWriter::encode(value, {false, true, false}); }},
};

bool isEncoder(const Form& form) {
    return std::string_view(form.name).starts_with("encoder");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    JSONValue value;
    try {
        value = DodedaZid::JSONParser::parse(WendlorinFuzz::text(data, size));
    } catch (const DodedaZid::JSONParser::SyntaxError&) {
        return 0;
    }
    const bool finite = allFinite(value);
    for (const auto& form : forms) {
        std::string written;
        try {
            written = form.write(value);
        } catch (const StudioError&) {
            // Only the platform encoder refuses, and only numbers beyond the doubles.
            require(isEncoder(form) && !finite, std::string(form.name) + " refused a value it can write");
            continue;
        }
        require(finite || !isEncoder(form), std::string(form.name) + " wrote a number that is not finite");
        const JSONValue again = DodedaZid::JSONParser::parse(written);
        // The platform encoder keeps every value exactly; the ECMAScript forms write numbers
        // as JSON.stringify does (integers beyond 2^53 as the nearest double), so they give
        // back what the compact ECMAScript text gives back.
        if (finite)
            require(again == (isEncoder(form) ? value : DodedaZid::JSONParser::parse(JSONWriter::stringify(value))),
                    std::string(form.name) + " did not give the same value back");
        require(form.write(again) == written, std::string(form.name) + " is not stable: " + written);
    }
    return 0;
}
