#pragma once
#include "tools/studio/ToolCatalog.h"

namespace Studio {

// Adds studio_validate, studio_init_tutorial and studio_enable_quality.
void addProjectTools(ToolCatalog& catalog);

} // namespace Studio
