#include "Recorder/RecordingCore/BackgroundCapabilities.h"

#include "PlatformKit/Text/Folding.h"
#include "PlatformKit/Text/Normalization.h"
#include "Recorder/RecordingCore/RecorderText.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>

namespace RecordingCore {

namespace {
constexpr std::array<std::string_view, 15> capabilityWords = {
    "pointer_hover", "left_click", "multiple_click", "right_click", "middle_click", "scroll", "unicode_typing",
    "key_chords", "modified_pointer", "atomic_drag", "staged_drag", "verified_cancellation", "accessibility_press",
    "covered_window_capture", "focus_preparation"};
constexpr std::array<std::string_view, 4> statusWords = {"untested", "experimental", "validated", "unsupported"};
constexpr std::array<std::string_view, 3> conditionWords = {"inactive", "covered", "concurrent_input"};

constexpr std::string_view validatedReason =
    "Host-approved exact-environment evidence; runtime availability is checked separately.";
constexpr std::string_view unsupportedReason =
    "The latest exact-environment evidence reports a safety failure; prior approval is revoked.";
constexpr std::string_view unqualifiedReason =
    "No qualifying exact-environment evidence. Dispatch is not proof of receipt or independence.";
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

// MARK: - Environment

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
    const RecordReader reader(json, path);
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
        .set("recipe", toString(recipe_))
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

// MARK: - Evidence

bool BackgroundValidationEvidence::qualifies() const {
    using Condition = BackgroundTestCondition;
    if (!environment.sufficientlyIdentified() || id.empty())
        return false;
    if (trials < 100 || successfulTrials != trials || safetyFailures != 0 || coexistenceSeconds < 600)
        return false;
    if (!physicalInputIndependent || !tutorialVisualsVerified)
        return false;
    if (!conditions.contains(Condition::inactive) || !conditions.contains(Condition::covered) ||
        !conditions.contains(Condition::concurrentInput))
        return false;
    if (isBlank(operatorApproval))
        return false;
    if (evidenceFiles.empty())
        return false;
    for (const auto& file : evidenceFiles)
        if (file.empty() || file.find("..") != std::string::npos || file.front() == '/')
            return false;
    const bool cancels = capability == BackgroundCapability::atomicDrag ||
                         capability == BackgroundCapability::stagedDrag ||
                         capability == BackgroundCapability::verifiedCancellation;
    return !cancels || cancellationVerified;
}

BackgroundValidationEvidence BackgroundValidationEvidence::fromJSON(const JSONValue& json, const std::string& path,
                                                                    DateForm dates) {
    const RecordReader reader(json, path);
    BackgroundValidationEvidence evidence{.id = reader.requiredString("id"),
                                          .environment = reader.requiredRecord<BackgroundEnvironment>("environment"),
                                          .conditions = {},
                                          .operatorApproval = {},
                                          .evidenceFiles = {}};
    evidence.capability = reader.requiredWord<BackgroundCapability>("capability", parseBackgroundCapability);
    evidence.trials = reader.requiredInt64("trials");
    evidence.successfulTrials = reader.requiredInt64("successfulTrials");
    evidence.safetyFailures = reader.requiredInt64("safetyFailures");
    evidence.coexistenceSeconds = reader.requiredInt64("coexistenceSeconds");
    const auto& conditions = reader.requiredArray("conditions");
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        const std::string* word = conditions[i].stringValue();
        const auto condition = word ? parseBackgroundTestCondition(*word) : std::nullopt;
        if (!condition)
            throw RecordingError::invalid(reader.pathOf("conditions") + "[" + std::to_string(i) +
                                          "]: must be one of \"inactive\", \"covered\" and \"concurrent_input\".");
        evidence.conditions.insert(*condition);
    }
    evidence.physicalInputIndependent = reader.requiredBool("physicalInputIndependent");
    evidence.tutorialVisualsVerified = reader.requiredBool("tutorialVisualsVerified");
    evidence.cancellationVerified = reader.requiredBool("cancellationVerified");
    evidence.operatorApproval = reader.requiredString("operatorApproval");
    evidence.evidenceFiles = reader.requiredStrings("evidenceFiles");
    evidence.testedAt = reader.requiredDate("testedAt", dates);
    return evidence;
}

JSONValue BackgroundValidationEvidence::json(DateForm dates) const {
    JSONValue::Array conditionWords;
    for (const auto condition : conditions)
        conditionWords.emplace_back(toString(condition));
    return RecordWriter()
        .set("id", id)
        .set("environment", environment.json())
        .set("capability", toString(capability))
        .set("trials", trials)
        .set("successfulTrials", successfulTrials)
        .set("safetyFailures", safetyFailures)
        .set("coexistenceSeconds", coexistenceSeconds)
        .set("conditions", std::move(conditionWords))
        .set("physicalInputIndependent", physicalInputIndependent)
        .set("tutorialVisualsVerified", tutorialVisualsVerified)
        .set("cancellationVerified", cancellationVerified)
        .set("operatorApproval", operatorApproval)
        .set("evidenceFiles", DodedaZid::makeJSON(evidenceFiles))
        .set("testedAt", jsonDate(testedAt, dates));
}

BackgroundCapabilityReport BackgroundCapabilityReport::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    BackgroundCapabilityReport report;
    report.capability = reader.requiredWord<BackgroundCapability>("capability", parseBackgroundCapability);
    report.status = reader.requiredWord<BackgroundCapabilityStatus>("status", parseBackgroundCapabilityStatus);
    report.evidenceID = reader.optionalString("evidenceID");
    report.reason = reader.requiredString("reason");
    return report;
}

JSONValue BackgroundCapabilityReport::json() const {
    return RecordWriter()
        .set("capability", toString(capability))
        .set("status", toString(status))
        .setIfPresent("evidenceID", evidenceID)
        .set("reason", reason);
}

// MARK: - Policy

BackgroundCapabilityPolicy::BackgroundCapabilityPolicy(BackgroundEnvironment environment,
                                                       std::vector<BackgroundValidationEvidence> evidence)
    : environment_(std::move(environment)), evidence_(std::move(evidence)) {}

BackgroundCapabilityReport BackgroundCapabilityPolicy::report(BackgroundCapability capability) const {
    std::vector<const BackgroundValidationEvidence*> matching;
    for (const auto& record : evidence_)
        if (record.capability == capability && record.environment == environment_)
            matching.push_back(&record);

    BackgroundCapabilityReport result;
    result.capability = capability;
    if (matching.empty()) {
        result.status = BackgroundCapabilityStatus::untested;
        result.reason = unqualifiedReason;
        return result;
    }
    double newest = matching.front()->testedAt;
    for (const auto* record : matching)
        newest = std::max(newest, record->testedAt);
    std::vector<const BackgroundValidationEvidence*> newestRecords;
    for (const auto* record : matching)
        if (record->testedAt == newest)
            newestRecords.push_back(record);

    if (std::any_of(newestRecords.begin(), newestRecords.end(), [](auto* r) { return r->safetyFailures >= 1; })) {
        result.status = BackgroundCapabilityStatus::unsupported;
        result.reason = unsupportedReason;
    } else if (!newestRecords.empty() &&
               std::all_of(newestRecords.begin(), newestRecords.end(), [](auto* r) { return r->qualifies(); })) {
        result.status = BackgroundCapabilityStatus::validated;
        result.evidenceID = newestRecords.front()->id;
        result.reason = validatedReason;
    } else {
        result.status = BackgroundCapabilityStatus::experimental;
        result.reason = unqualifiedReason;
    }
    return result;
}

std::vector<BackgroundCapabilityReport> BackgroundCapabilityPolicy::reports() const {
    std::vector<BackgroundCapabilityReport> all;
    all.reserve(allBackgroundCapabilities().size());
    for (const auto capability : allBackgroundCapabilities())
        all.push_back(report(capability));
    return all;
}

void BackgroundCapabilityPolicy::require(const std::set<BackgroundCapability>& capabilities,
                                         const BackgroundConfiguration& configuration) const {
    if (configuration.policy != BackgroundPolicy::strict && configuration.focus != BackgroundFocusStrategy::validated)
        return;
    std::vector<std::string_view> missing;
    for (const auto capability : capabilities)
        if (report(capability).status != BackgroundCapabilityStatus::validated)
            missing.push_back(toString(capability));
    if (missing.empty())
        return;
    std::sort(missing.begin(), missing.end());
    std::string words;
    for (const auto word : missing) {
        if (!words.empty())
            words += ", ";
        words += word;
    }
    throw RecordingError::invalid("Background capability not validated for this setup: " + words +
                                  ". No input or focus preparation attempted.");
}

} // namespace RecordingCore
