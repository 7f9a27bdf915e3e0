#pragma once
// The kinds of input that may reach a window that is not in front, each accepted only for
// one exactly described environment; the statuses a capability can have; the conditions
// capability trials run under; and the environment record.
#include "Recorder/RecordingCore/BackgroundConfiguration.h"
#include "Recorder/RecordingCore/RecordJSON.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace RecordingCore {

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

enum class BackgroundTestCondition { inactive, covered, concurrentInput };
std::string_view toString(BackgroundTestCondition);
std::optional<BackgroundTestCondition> parseBackgroundTestCondition(std::string_view);
const std::array<BackgroundTestCondition, 3>& allBackgroundTestConditions();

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

    // Described exactly enough for evidence about it to count.
    bool sufficientlyIdentified() const;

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

} // namespace RecordingCore
