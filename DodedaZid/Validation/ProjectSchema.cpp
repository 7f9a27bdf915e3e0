#include "DodedaZid/Validation/ProjectSchema.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/Validation/NativeSchemaAdditions.h"
#include "DodedaZid/Validation/SchemaTexts.h"

namespace DodedaZid {

namespace {

// Parses the schema text and adds the members made in code. The texts are part of the
// program and always parse.
JSONValue make(ProjectSchema schema) {
    switch (schema) {
    case ProjectSchema::tutorial:
        return NativeSchemaAdditions::tutorial(JSONParser::parse(SchemaTexts::tutorial));
    case ProjectSchema::scene:
        return NativeSchemaAdditions::scene(JSONParser::parse(SchemaTexts::scene));
    case ProjectSchema::take:
        break;
    }
    return JSONParser::parse(SchemaTexts::take);
}

} // namespace

const JSONValue& ProjectSchema::document() const {
    // Each schema is made on its first use, once for the whole process (the initialisation
    // of a function-local static is thread-safe), and only read afterwards.
    switch (value_) {
    case tutorial: {
        static const JSONValue made = make(tutorial);
        return made;
    }
    case scene: {
        static const JSONValue made = make(scene);
        return made;
    }
    case take:
        break;
    }
    static const JSONValue made = make(take);
    return made;
}

std::string_view toString(ProjectSchema schema) {
    switch (schema) {
    case ProjectSchema::tutorial:
        return "tutorial";
    case ProjectSchema::scene:
        return "scene";
    case ProjectSchema::take:
        break;
    }
    return "take";
}

std::optional<ProjectSchema> parseProjectSchema(std::string_view word) {
    for (const ProjectSchema::Case schema : ProjectSchema::allCases()) {
        if (toString(schema) == word)
            return ProjectSchema(schema);
    }
    return std::nullopt;
}

} // namespace DodedaZid
