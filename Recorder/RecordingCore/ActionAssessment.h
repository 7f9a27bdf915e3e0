#pragma once
// The verdict on one recorded action: whether its input reached the recorded app,
// whether its footage was captured, the evidence that confirmed or rejected it, and the
// review disposition derived from those.
#include "Recorder/RecordingCore/RecordJSON.h"

#include <optional>
#include <string>
#include <string_view>

namespace RecordingCore {

enum class InputDisposition { notSent, sentNeedsInspection, verified };
std::string_view toString(InputDisposition);
std::optional<InputDisposition> parseInputDisposition(std::string_view);

enum class CaptureDisposition { notStarted, recorded, failed };
std::string_view toString(CaptureDisposition);
std::optional<CaptureDisposition> parseCaptureDisposition(std::string_view);

enum class ReviewDisposition { notApplicable, awaitingVerification, included, accepted, rejected, captureFailed };
std::string_view toString(ReviewDisposition);
std::optional<ReviewDisposition> parseReviewDisposition(std::string_view);

class ActionAssessment {
public:
    static constexpr std::size_t maximumEvidenceCharacters = 4096;

    ActionAssessment(InputDisposition input, CaptureDisposition capture) : input_(input), capture_(capture) {}

    InputDisposition input() const { return input_; }
    CaptureDisposition capture() const { return capture_; }
    const std::optional<std::string>& evidence() const { return evidence_; }

    void notePreparationSideEffects() { preparationEffects_ = true; }
    // Marks captured footage as part of the take; only for recorded, unrejected footage.
    void includeCapturedFootage();
    // Confirms the action with evidence (trimmed, 1 to 4096 characters); refused for a
    // failed capture or when neither input nor a preparation could have changed the app.
    void accept(std::string_view evidence);
    // Rejects the action; the evidence is kept as given, cut to 4096 characters.
    void reject(std::string_view evidence);

    ReviewDisposition review() const;
    // Nothing reached the app, so the input may be sent again.
    bool shouldRetryInput() const;
    bool preparationSideEffectsPossible() const { return preparationEffects_ == true; }

    static ActionAssessment fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const ActionAssessment&) const = default;

private:
    InputDisposition input_;
    CaptureDisposition capture_;
    std::optional<std::string> evidence_;
    bool rejected_ = false;
    std::optional<bool> footageIncluded_;
    std::optional<bool> preparationEffects_;
    std::optional<bool> preparationAccepted_;
};

} // namespace RecordingCore
