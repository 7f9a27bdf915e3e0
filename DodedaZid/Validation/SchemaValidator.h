#pragma once
// Checks a JSON value against a schema written in a subset of JSON Schema (draft 2020-12
// keyword names and meanings) and reports the first failure as one StudioError whose
// message starts with the JSON path of the offending value: "$.output.fps: choose ...".
//
// Applied keywords: anyOf, oneOf, const, enum, type, maxLength, pattern, format
// "project-path", minimum, maximum, maxItems, uniqueItems, items, and for a schema of type
// "object": required, properties and additionalProperties false. Every other keyword, and
// a keyword whose value has the wrong JSON kind, is ignored. Schemas are always built into
// the program; nothing here loads one from a document or a file.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Validation/ProjectSchema.h"

#include <string>

namespace DodedaZid::SchemaValidator {

// Returns when the value is accepted; throws StudioError "<path>: <reason>" at the first
// failure. path is the JSON path of the value, "$" for a whole document. A schema that is
// not an object accepts every value.
void validate(const JSONValue& schema, const JSONValue& value, const std::string& path);

// Validates a whole document against one of the built-in schemas with the path "$".
void validate(const JSONValue& document, ProjectSchema against);

} // namespace DodedaZid::SchemaValidator
