#include "tools/studio/DocumentTools.h"
#include "tools/studio/MediaTools.h"
#include "tools/studio/ProjectTools.h"
#include "tools/studio/ToolCatalog.h"

namespace Studio {

const ToolCatalog& engineTools() {
    static const ToolCatalog catalog = [] {
        ToolCatalog tools;
        addProjectTools(tools);
        addDocumentTools(tools);
        addMediaTools(tools);
        return tools;
    }();
    return catalog;
}

} // namespace Studio
