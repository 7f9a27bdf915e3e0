#include "Recorder/RecordingCore/ActionAssessment.h"

#include "Recorder/RecordingCore/RecorderText.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <array>

namespace RecordingCore {

namespace {

constexpr std::array<std::string_view, 3> inputWords = {"not_sent", "sent_needs_inspection", "verified"};
constexpr std::array<std::string_view, 3> captureWords = {"not_started", "recorded", "failed"};
constexpr std::array<std::string_view, 6> reviewWords = {"not_applicable", "awaiting_verification", "included",
                                                         "accepted",       "rejected",              "capture_failed"};

} // namespace

std::string_view toString(InputDisposition value) { return inputWords[static_cast<std::size_t>(value)]; }
std::optional<InputDisposition> parseInputDisposition(std::string_view word) {
    return caseOfWord<InputDisposition>(inputWords, word);
}
std::string_view toString(CaptureDisposition value) { return captureWords[static_cast<std::size_t>(value)]; }
std::optional<CaptureDisposition> parseCaptureDisposition(std::string_view word) {
    return caseOfWord<CaptureDisposition>(captureWords, word);
}
std::string_view toString(ReviewDisposition value) { return reviewWords[static_cast<std::size_t>(value)]; }
std::optional<ReviewDisposition> parseReviewDisposition(std::string_view word) {
    return caseOfWord<ReviewDisposition>(reviewWords, word);
}

void ActionAssessment::includeCapturedFootage() {
    if (capture_ == CaptureDisposition::recorded && !rejected_)
        footageIncluded_ = true;
}

void ActionAssessment::accept(std::string_view evidence) {
    std::string text = trimmed(evidence);
    const bool allowed = capture_ != CaptureDisposition::failed &&
                         (input_ != InputDisposition::notSent || preparationEffects_ == true) && !text.empty() &&
                         characterCount(text) <= maximumEvidenceCharacters;
    if (!allowed)
        throw RecordingError::invalid(
            "Acceptance needs evidence for dispatched input or focus preparation with intact capture.");
    if (input_ != InputDisposition::notSent)
        input_ = InputDisposition::verified;
    else
        preparationAccepted_ = true;
    evidence_ = std::move(text);
    rejected_ = false;
}

void ActionAssessment::reject(std::string_view evidence) {
    rejected_ = true;
    evidence_ = characterPrefix(evidence, maximumEvidenceCharacters);
}

ReviewDisposition ActionAssessment::review() const {
    if (capture_ == CaptureDisposition::failed)
        return ReviewDisposition::captureFailed;
    if (rejected_)
        return ReviewDisposition::rejected;
    if (input_ != InputDisposition::verified && footageIncluded_ == true && preparationAccepted_ != true)
        return ReviewDisposition::included;
    if (input_ == InputDisposition::verified)
        return ReviewDisposition::accepted;
    if (input_ == InputDisposition::sentNeedsInspection)
        return ReviewDisposition::awaitingVerification;
    if (preparationEffects_ == true)
        return preparationAccepted_ == true ? ReviewDisposition::accepted : ReviewDisposition::awaitingVerification;
    return ReviewDisposition::notApplicable;
}

bool ActionAssessment::shouldRetryInput() const {
    return input_ == InputDisposition::notSent && preparationEffects_ != true;
}

ActionAssessment ActionAssessment::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    ActionAssessment assessment(reader.requiredWord<InputDisposition>("input", parseInputDisposition),
                                reader.requiredWord<CaptureDisposition>("capture", parseCaptureDisposition));
    assessment.evidence_ = reader.optionalString("evidence");
    assessment.rejected_ = reader.requiredBool("rejected");
    assessment.footageIncluded_ = reader.optionalBool("footageIncluded");
    assessment.preparationEffects_ = reader.optionalBool("preparationEffects");
    assessment.preparationAccepted_ = reader.optionalBool("preparationAccepted");
    return assessment;
}

JSONValue ActionAssessment::json() const {
    return RecordWriter()
        .set("input", toString(input_))
        .set("capture", toString(capture_))
        .setIfPresent("evidence", evidence_)
        .set("rejected", rejected_)
        .setIfPresent("footageIncluded", footageIncluded_)
        .setIfPresent("preparationEffects", preparationEffects_)
        .setIfPresent("preparationAccepted", preparationAccepted_);
}

} // namespace RecordingCore
