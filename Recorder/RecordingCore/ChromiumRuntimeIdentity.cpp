#include "Recorder/RecordingCore/ChromiumRuntimeIdentity.h"

#include "PlatformKit/Text/Folding.h"

namespace RecordingCore {

std::optional<std::string> ChromiumRuntimeIdentity::match(const std::optional<std::string>& bundleIdentifier,
                                                          const std::optional<std::string>& principalClass) {
    const std::string identity = PlatformKit::lowercased(bundleIdentifier.value_or(""));
    if (identity == "io.nwjs.nwjs" || identity.starts_with("io.nwjs.nwjs."))
        return "nwjs-bundle";
    if (!principalClass)
        return std::nullopt;
    if (PlatformKit::lowercased(*principalClass) == "browsercrapplication")
        return "chromium-principal-class";
    return std::nullopt;
}

BackgroundRoutingReport BackgroundRoutingReport::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {.processID = reader.requiredInt32("processID"),
            .bundleIdentifier = reader.optionalString("bundleIdentifier"),
            .principalClass = reader.optionalString("principalClass"),
            .appFamily = reader.requiredString("appFamily"),
            .selectionReason = reader.requiredString("selectionReason"),
            .requestedBackend = reader.requiredString("requestedBackend"),
            .selectedBackend = reader.requiredString("selectedBackend")};
}

JSONValue BackgroundRoutingReport::json() const {
    return RecordWriter()
        .set("processID", processID)
        .setIfPresent("bundleIdentifier", bundleIdentifier)
        .setIfPresent("principalClass", principalClass)
        .set("appFamily", appFamily)
        .set("selectionReason", selectionReason)
        .set("requestedBackend", requestedBackend)
        .set("selectedBackend", selectedBackend)
        .set("automaticFallback", automaticFallback());
}

} // namespace RecordingCore
