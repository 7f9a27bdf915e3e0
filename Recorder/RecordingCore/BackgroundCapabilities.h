#pragma once
// Background input is never accepted as a whole: each kind of input that may reach a
// window that is not in front is a capability of its own, accepted only for one exactly
// described environment and only on evidence that the host's operator approved. This
// header holds that vocabulary, the environment record, the evidence records and the
// policy that turns them into a verdict per capability.
#include "Recorder/RecordingCore/BackgroundConfiguration.h"
#include "Recorder/RecordingCore/RecordJSON.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace RecordingCore {

// In declaration order, which is also the order of a policy's reports.
enum class BackgroundCapability {
    pointerHover, leftClick, multipleClick, rightClick, middleClick, scroll, unicodeTyping, keyChords,
    modifiedPointer, atomicDrag, stagedDrag, verifiedCancellation, accessibilityPress, coveredWindowCapture,
    focusPreparation
};
std::string_view toString(BackgroundCapability);
std::optional<BackgroundCapability> parseBackgroundCapability(std::string_view);
const std::array<BackgroundCapability, 15>& allBackgroundCapabilities();

enum class BackgroundCapabilityStatus { untested, experimental, validated, unsupported };
std::string_view toString(BackgroundCapabilityStatus);
std::optional<BackgroundCapabilityStatus> parseBackgroundCapabilityStatus(std::string_view);

// The conditions capability trials run under: the recorded window not in front, covered
// by other windows, and the person using their own pointer and keyboard meanwhile.
enum class BackgroundTestCondition { inactive, covered, concurrentInput };
std::string_view toString(BackgroundTestCondition);
std::optional<BackgroundTestCondition> parseBackgroundTestCondition(std::string_view);
const std::array<BackgroundTestCondition, 3>& allBackgroundTestConditions();

// The exact environment that evidence applies to. Only the implementation revision may
// change after creation.
class BackgroundEnvironment {
public:
    static constexpr std::string_view currentImplementation = "native-background-hover-v2";

    // The revision is always the current implementation's.
    BackgroundEnvironment(std::string osBuild, std::string architecture, std::string applicationID,
                          std::string applicationVersion, std::string runtimeIdentity, std::string backend,
                          NativeFocusRecipe recipe);

    const std::string& osBuild() const { return osBuild_; }
    const std::string& architecture() const { return architecture_; }
    const std::string& applicationID() const { return applicationID_; }
    const std::string& applicationVersion() const { return applicationVersion_; }
    const std::string& runtimeIdentity() const { return runtimeIdentity_; }
    const std::string& backend() const { return backend_; }
    NativeFocusRecipe recipe() const { return recipe_; }
    std::string implementationRevision;

    // Described exactly enough for evidence about it to count: no blank, "unknown" or
    // "unidentified" identity text, a known architecture and event backend, and the
    // current implementation.
    bool sufficientlyIdentified() const;

    // Every key is required.
    static BackgroundEnvironment fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    // Texts compare up to canonical equivalence, without trimming or case folding.
    bool operator==(const BackgroundEnvironment& other) const;

private:
    std::string osBuild_;
    std::string architecture_;
    std::string applicationID_;
    std::string applicationVersion_;
    std::string runtimeIdentity_;
    std::string backend_;
    NativeFocusRecipe recipe_;
};

// One host-approved record about one capability in one environment. The host's evidence
// file writes `testedAt` as ISO 8601 text.
struct BackgroundValidationEvidence {
    std::string id;
    BackgroundEnvironment environment;
    BackgroundCapability capability = BackgroundCapability::pointerHover;
    std::int64_t trials = 0;
    std::int64_t successfulTrials = 0;
    std::int64_t safetyFailures = 0;
    std::int64_t coexistenceSeconds = 0;
    std::set<BackgroundTestCondition> conditions;
    bool physicalInputIndependent = false;
    bool tutorialVisualsVerified = false;
    bool cancellationVerified = false;
    std::string operatorApproval;
    std::vector<std::string> evidenceFiles;
    // Seconds since 2001-01-01T00:00:00Z.
    double testedAt = 0;

    // Whether the record meets every rule for approval on its own.
    bool qualifies() const;

    static BackgroundValidationEvidence fromJSON(const JSONValue& json, const std::string& path,
                                                 DateForm dates = DateForm::iso8601);
    JSONValue json(DateForm dates = DateForm::iso8601) const;

    bool operator==(const BackgroundValidationEvidence&) const = default;
};

// The verdict on one capability.
struct BackgroundCapabilityReport {
    BackgroundCapability capability = BackgroundCapability::pointerHover;
    BackgroundCapabilityStatus status = BackgroundCapabilityStatus::untested;
    std::optional<std::string> evidenceID;
    std::string reason;

    static BackgroundCapabilityReport fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const BackgroundCapabilityReport&) const = default;
};

// The verdicts of one take's environment from the host's evidence, and the refusal of an
// action whose capabilities are not validated. Nothing is cached: every report is one
// pass over the records (at most 256 reach a policy).
class BackgroundCapabilityPolicy {
public:
    BackgroundCapabilityPolicy(BackgroundEnvironment environment, std::vector<BackgroundValidationEvidence> evidence);

    const BackgroundEnvironment& environment() const { return environment_; }
    const std::vector<BackgroundValidationEvidence>& evidence() const { return evidence_; }

    // Judged on the newest records of the capability in exactly this environment: a
    // newer failing or unqualified record withdraws an earlier approval.
    BackgroundCapabilityReport report(BackgroundCapability capability) const;
    // The reports of all fifteen capabilities in declaration order.
    std::vector<BackgroundCapabilityReport> reports() const;
    // Under the strict policy or validated focus, throws RecordingError invalid naming
    // every capability of the set that is not validated; otherwise returns at once.
    void require(const std::set<BackgroundCapability>& capabilities,
                 const BackgroundConfiguration& configuration) const;

private:
    BackgroundEnvironment environment_;
    std::vector<BackgroundValidationEvidence> evidence_;
};

} // namespace RecordingCore
