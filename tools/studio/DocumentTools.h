#pragma once
#include "tools/studio/ToolCatalog.h"

namespace Studio {

// Adds studio_update_document and studio_follow_source.
void addDocumentTools(ToolCatalog& catalog);

} // namespace Studio
