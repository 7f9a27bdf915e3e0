#pragma once
#include "tools/studio/ToolCatalog.h"

namespace Studio {

// Adds studio_analyze_picture.
void addMediaTools(ToolCatalog& catalog);

} // namespace Studio
