#include "tools/studio/ToolCatalog.h"

namespace Studio {

const ToolCatalog& engineTools() {
    static const ToolCatalog catalog = [] {
        ToolCatalog tools;
        return tools;
    }();
    return catalog;
}

} // namespace Studio
