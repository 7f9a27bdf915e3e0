// The JSON parser with every writer: whatever text parses, each written form parses back
// to the same value, and writing that value again gives the same bytes.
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

// Whether back is the value written and read again: every number keeps its double, and
// with the platform encoder an exact integer also stays that integer (a whole double past
// 2^53 may come back as the exact integer its shortest digits spell, which is the same double).
bool sameBack(const JSONValue& original, const JSONValue& back, bool keepsIntegers) {
    if (const auto number = original.numberValue()) {
        const auto again = back.numberValue();
        if (!again || *again != *number)
            return false;
        return !keepsIntegers || !original.exactIntegerValue() || back.exactIntegerValue() == original.exactIntegerValue();
    }
    if (const auto* elements = original.arrayValue()) {
        const auto* others = back.arrayValue();
        if (!others || others->size() != elements->size())
            return false;
        for (std::size_t i = 0; i < elements->size(); ++i)
            if (!sameBack((*elements)[i], (*others)[i], keepsIntegers))
                return false;
        return true;
    }
    if (const auto* object = original.objectValue()) {
        const auto* other = back.objectValue();
        if (!other || other->count() != object->count())
            return false;
        for (const auto& [key, member] : *object) {
            const auto* theirs = other->get(key);
            if (!theirs || !sameBack(member, *theirs, keepsIntegers))
                return false;
        }
        return true;
    }
    return original == back;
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
        if (finite)
            require(sameBack(value, again, isEncoder(form)), std::string(form.name) + " did not give the same value back");
        require(form.write(again) == written, std::string(form.name) + " is not stable: " + written);
    }
    return 0;
}
