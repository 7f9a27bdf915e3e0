#pragma once
// The built-in schemas of the documentation documents, made complete. Only
// DocumentationDocuments makes them (once per process); everything else asks it.
#include "DodedaZid/Documents/DocumentationDocuments.h"
#include "DodedaZid/JSON/JSONValue.h"

namespace DodedaZid::DocumentationSchemas {

// A new copy of the kind's complete schema.
JSONValue make(DocumentationDocuments::Kind kind);

} // namespace DodedaZid::DocumentationSchemas
