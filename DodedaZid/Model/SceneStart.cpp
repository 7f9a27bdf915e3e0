#include "DodedaZid/Model/SceneStart.h"

namespace DodedaZid {

JSONValue SceneStart::json() const {
    JSONObject object;
    object.setIfPresent("continues", continues);
    object.setIfPresent("setup", setup);
    object.setIfPresent("requires", requires_);
    return object;
}

} // namespace DodedaZid
