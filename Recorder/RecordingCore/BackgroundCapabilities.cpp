#include "Recorder/RecordingCore/BackgroundCapabilities.h"

#include "PlatformKit/Text/Folding.h"
#include "PlatformKit/Text/Normalization.h"
#include "Recorder/RecordingCore/RecorderText.h"

namespace RecordingCore {

namespace {
constexpr std::array<std::string_view, 15> capabilityWords = {
    "pointer_hover", "left_click", "multiple_click", "right_click", "middle_click", "scroll", "unicode_typing",
    "key_chords", "modified_pointer", "atomic_drag", "staged_drag", "verified_cancellation", "accessibility_press",
    "covered_window_capture", "focus_preparation"};
constexpr std::array<std::string_view, 4> statusWords = {"untested", "experimental", "validated", "unsupported"};
constexpr std::array<std::string_view, 3> conditionWords = {"inactive", "covered", "concurrent_input"};
} // namespace

std::string_view toString(BackgroundCapability c) { return capabilityWords[static_cast<std::size_t>(c)]; }
std::optional<BackgroundCapability> parseBackgroundCapability(std::string_view word) {
    return caseOfWord<BackgroundCapability>(capabilityWords, word);
}
const std::array<BackgroundCapability, 15>& allBackgroundCapabilities() {
    static const std::array<BackgroundCapability, 15> all = [] {
        std::array<BackgroundCapability, 15> cases{};
        for (std::size_t i = 0; i < cases.size(); ++i)
            cases[i] = static_cast<BackgroundCapability>(i);
        return cases;
    }();
    return all;
}
std::string_view toString(BackgroundCapabilityStatus s) { return statusWords[static_cast<std::size_t>(s)]; }
std::optional<BackgroundCapabilityStatus> parseBackgroundCapabilityStatus(std::string_view word) {
    return caseOfWord<BackgroundCapabilityStatus>(statusWords, word);
}
std::string_view toString(BackgroundTestCondition c) { return conditionWords[static_cast<std::size_t>(c)]; }
std::optional<BackgroundTestCondition> parseBackgroundTestCondition(std::string_view word) {
    return caseOfWord<BackgroundTestCondition>(conditionWords, word);
}
const std::array<BackgroundTestCondition, 3>& allBackgroundTestConditions() {
    static const std::array<BackgroundTestCondition, 3> all = {
        BackgroundTestCondition::inactive, BackgroundTestCondition::covered, BackgroundTestCondition::concurrentInput};
    return all;
}

BackgroundEnvironment::BackgroundEnvironment(std::string osBuild, std::string architecture, std::string applicationID,
                                             std::string applicationVersion, std::string runtimeIdentity,
                                             std::string backend, NativeFocusRecipe recipe)
    : implementationRevision(currentImplementation), osBuild_(std::move(osBuild)), architecture_(std::move(architecture)),
      applicationID_(std::move(applicationID)), applicationVersion_(std::move(applicationVersion)),
      runtimeIdentity_(std::move(runtimeIdentity)), backend_(std::move(backend)), recipe_(recipe) {}

bool BackgroundEnvironment::sufficientlyIdentified() const {
    for (const std::string* text : {&osBuild_, &applicationID_, &applicationVersion_, &runtimeIdentity_}) {
        const std::string lowered = PlatformKit::lowercased(*text);
        if (isBlank(*text) || lowered.find("unknown") != std::string::npos ||
            lowered.find("unidentified") != std::string::npos)
            return false;
    }
    return (architecture_ == "arm64" || architecture_ == "x86_64") && (backend_ == "public" || backend_ == "skylight") &&
           implementationRevision == currentImplementation;
}

BackgroundEnvironment BackgroundEnvironment::fromJSON(const JSONValue& json, const std::string& path) {
    RecordReader reader(json, path);
    BackgroundEnvironment environment(reader.requiredString("osBuild"), reader.requiredString("architecture"),
                                      reader.requiredString("applicationID"), reader.requiredString("applicationVersion"),
                                      reader.requiredString("runtimeIdentity"), reader.requiredString("backend"),
                                      reader.requiredWord<NativeFocusRecipe>("recipe", parseNativeFocusRecipe));
    environment.implementationRevision = reader.requiredString("implementationRevision");
    return environment;
}

JSONValue BackgroundEnvironment::json() const {
    return RecordWriter()
        .set("osBuild", osBuild_)
        .set("architecture", architecture_)
        .set("applicationID", applicationID_)
        .set("applicationVersion", applicationVersion_)
        .set("runtimeIdentity", runtimeIdentity_)
        .set("backend", backend_)
        .set("recipe", std::string(toString(recipe_)))
        .set("implementationRevision", implementationRevision);
}

bool BackgroundEnvironment::operator==(const BackgroundEnvironment& other) const {
    const auto same = [](const std::string& a, const std::string& b) {
        return a == b || PlatformKit::canonicallyComposed(a) == PlatformKit::canonicallyComposed(b);
    };
    return same(osBuild_, other.osBuild_) && same(architecture_, other.architecture_) &&
           same(applicationID_, other.applicationID_) && same(applicationVersion_, other.applicationVersion_) &&
           same(runtimeIdentity_, other.runtimeIdentity_) && same(backend_, other.backend_) && recipe_ == other.recipe_ &&
           same(implementationRevision, other.implementationRevision);
}

} // namespace RecordingCore
