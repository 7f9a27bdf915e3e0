#include "Recorder/RecordingCore/ActionAssessment.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <gtest/gtest.h>

using namespace RecordingCore;

namespace {

const std::string acceptanceRefused =
    "Acceptance needs evidence for dispatched input or focus preparation with intact capture.";

std::string acceptFailure(ActionAssessment& assessment, std::string_view evidence) {
    const ActionAssessment before = assessment;
    try {
        assessment.accept(evidence);
    } catch (const RecordingError& error) {
        EXPECT_EQ(assessment, before);
        return error.description();
    }
    return "accepted";
}

std::string repeated(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

std::string keys(const ActionAssessment& assessment) {
    return encodeCompact(assessment.json());
}

} // namespace

TEST(ActionAssessment, DispatchedInputMovesFromAwaitingToIncludedToAccepted) {
    ActionAssessment assessment(InputDisposition::sentNeedsInspection, CaptureDisposition::recorded);
    EXPECT_EQ(assessment.review(), ReviewDisposition::awaitingVerification);
    EXPECT_EQ(keys(assessment), R"({"capture":"recorded","input":"sent_needs_inspection","rejected":false})");
    assessment.includeCapturedFootage();
    EXPECT_EQ(assessment.review(), ReviewDisposition::included);
    assessment.accept("  The dialog opened.\n");
    EXPECT_EQ(assessment.review(), ReviewDisposition::accepted);
    EXPECT_EQ(assessment.input(), InputDisposition::verified);
    EXPECT_EQ(assessment.evidence(), "The dialog opened.");

    assessment.reject("Wrong dialog.");
    EXPECT_EQ(assessment.review(), ReviewDisposition::rejected);
    EXPECT_EQ(assessment.input(), InputDisposition::verified);
    assessment.accept("Right dialog after all.");
    EXPECT_EQ(assessment.review(), ReviewDisposition::accepted);
}

TEST(ActionAssessment, PreparationWithoutInputNeedsConfirmation) {
    ActionAssessment assessment(InputDisposition::notSent, CaptureDisposition::notStarted);
    EXPECT_EQ(assessment.review(), ReviewDisposition::notApplicable);
    EXPECT_TRUE(assessment.shouldRetryInput());
    EXPECT_EQ(acceptFailure(assessment, "nothing happened"), acceptanceRefused);

    assessment.notePreparationSideEffects();
    EXPECT_EQ(assessment.review(), ReviewDisposition::awaitingVerification);
    EXPECT_FALSE(assessment.shouldRetryInput());
    EXPECT_TRUE(assessment.preparationSideEffectsPossible());
    assessment.accept("The window came forward.");
    EXPECT_EQ(assessment.input(), InputDisposition::notSent);
    EXPECT_EQ(assessment.review(), ReviewDisposition::accepted);
    EXPECT_EQ(keys(assessment), R"({"capture":"not_started","evidence":"The window came forward.","input":"not_sent",)"
                                R"("preparationAccepted":true,"preparationEffects":true,"rejected":false})");
}

TEST(ActionAssessment, AcceptanceRefusals) {
    ActionAssessment notSentRecorded(InputDisposition::notSent, CaptureDisposition::recorded);
    EXPECT_EQ(acceptFailure(notSentRecorded, "It worked."), acceptanceRefused);

    ActionAssessment failed(InputDisposition::verified, CaptureDisposition::failed);
    EXPECT_EQ(acceptFailure(failed, "It worked."), acceptanceRefused);
    failed.reject("Capture broke.");
    EXPECT_EQ(failed.review(), ReviewDisposition::captureFailed);

    ActionAssessment sent(InputDisposition::sentNeedsInspection, CaptureDisposition::recorded);
    EXPECT_EQ(acceptFailure(sent, " \n\t\u2003\n"), acceptanceRefused);
    EXPECT_EQ(acceptFailure(sent, repeated("x", 4097)), acceptanceRefused);
    // A letter with two combining marks and a family emoji are one character each.
    const std::string composed = "e\u0301\u0323";
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    EXPECT_EQ(acceptFailure(sent, repeated(composed, 4096)), "accepted");
    ActionAssessment another(InputDisposition::sentNeedsInspection, CaptureDisposition::recorded);
    EXPECT_EQ(acceptFailure(another, repeated(family, 4097)), acceptanceRefused);
    EXPECT_EQ(acceptFailure(another, "  " + repeated(family, 4096) + "\n"), "accepted");
}

TEST(ActionAssessment, RejectionKeepsTextUntrimmedAndCut) {
    ActionAssessment assessment(InputDisposition::sentNeedsInspection, CaptureDisposition::recorded);
    assessment.reject(repeated("y", 5000));
    EXPECT_EQ(assessment.evidence()->size(), 4096u);
    assessment.reject("");
    EXPECT_EQ(assessment.evidence(), "");
    EXPECT_EQ(keys(assessment), R"({"capture":"recorded","evidence":"","input":"sent_needs_inspection","rejected":true})");
    assessment.includeCapturedFootage();
    EXPECT_EQ(assessment.review(), ReviewDisposition::rejected);
    EXPECT_EQ(keys(assessment).find("footageIncluded"), std::string::npos);

    ActionAssessment nothing(InputDisposition::sentNeedsInspection, CaptureDisposition::notStarted);
    nothing.includeCapturedFootage();
    EXPECT_EQ(nothing.review(), ReviewDisposition::awaitingVerification);
}

TEST(ActionAssessment, ReadingKeepsFalseApartFromAbsent) {
    const auto withFalse = ActionAssessment::fromJSON(
        parseRecordText(R"({"input":"sent_needs_inspection","capture":"recorded","rejected":false,"footageIncluded":false,"x":1})", "a"), "a");
    const auto without = ActionAssessment::fromJSON(
        parseRecordText(R"({"input":"sent_needs_inspection","capture":"recorded","rejected":false})", "a"), "a");
    EXPECT_EQ(withFalse.review(), without.review());
    EXPECT_EQ(withFalse.shouldRetryInput(), without.shouldRetryInput());
    EXPECT_NE(withFalse, without);

    for (const char* text : {R"({"input":"sent_needs_inspection","capture":"recorded"})",
                             R"({"input":"sent_needs_inspection","capture":"recorded","rejected":null})",
                             R"({"input":"sent","capture":"recorded","rejected":false})",
                             R"({"input":"verified","capture":"recorded","rejected":"no"})"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ActionAssessment::fromJSON(parseRecordText(text, "a"), "a"), RecordingError);
    }
    EXPECT_NO_THROW(ActionAssessment::fromJSON(
        parseRecordText(R"({"input":"verified","capture":"failed","rejected":true,"evidence":null})", "a"), "a"));
}
