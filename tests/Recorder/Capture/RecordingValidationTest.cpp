#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingCore/RecordingValidation.h"

#include "DodedaZid/JSON/JSONParser.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace RecordingCore;
using testing::StrEq;
using testing::ThrowsMessage;
using Signature = std::vector<std::uint8_t>;

TEST(RecordingValidationMode, OnlyDiagnosticRunsDeepChecks) {
    EXPECT_FALSE(runsDeepChecks(RecordingValidationMode::standard));
    EXPECT_TRUE(runsDeepChecks(RecordingValidationMode::diagnostic));
    EXPECT_EQ(parseRecordingValidationMode("diagnostic"), RecordingValidationMode::diagnostic);
    EXPECT_FALSE(parseRecordingValidationMode("Diagnostic"));
}

TEST(FinalFrameComparison, ComparesWhatCanBeComparedAndWarnsOtherwise) {
    const std::string unavailable = "Retained and decoded final-frame signatures are missing or incompatible. "
                                    "Readable footage is preserved; inspect visually.";
    const auto none = FinalFrameComparison::compare(std::nullopt, Signature(576, 0));
    EXPECT_EQ(none, (FinalFrameComparison{std::nullopt, std::nullopt, 8.0, {}}));

    for (const auto& [expected, actual] : std::vector<std::pair<Signature, Signature>>{
             {{}, {}}, {{}, {1}}, {{1, 2}, {1, 2, 3}}}) {
        const auto comparison = FinalFrameComparison::compare(expected, actual);
        EXPECT_EQ(comparison, (FinalFrameComparison{std::nullopt, std::nullopt, 8.0,
                                                    {{"final_frame_comparison_unavailable", unavailable, std::nullopt}}}));
    }

    Signature retained(576);
    for (std::size_t i = 0; i < retained.size(); ++i)
        retained[i] = static_cast<std::uint8_t>(i % 200);
    EXPECT_EQ(FinalFrameComparison::compare(retained, retained), (FinalFrameComparison{true, 0.0, 8.0, {}}));

    const auto shifted = [&](int by) {
        Signature other = retained;
        for (auto& sample : other)
            sample = static_cast<std::uint8_t>(sample + by);
        return other;
    };
    EXPECT_EQ(FinalFrameComparison::compare(retained, shifted(8)), (FinalFrameComparison{true, 8.0, 8.0, {}}));

    Signature halfway = shifted(12);
    for (std::size_t i = 0; i < halfway.size(); i += 2)
        halfway[i] = static_cast<std::uint8_t>(retained[i] + 13); // mean 12.5
    EXPECT_EQ(FinalFrameComparison::compare(retained, halfway).warnings,
              (std::vector<RecordingWarning>{
                  {"final_frame_difference",
                   "Final-frame mean grayscale difference 12.5 exceeds the advisory threshold 8.0. This does not "
                   "establish damaged footage. The scene is preserved; inspect visually before excluding or retaking "
                   "it.",
                   std::nullopt}}));
    const auto nine = FinalFrameComparison::compare(retained, shifted(9));
    EXPECT_EQ(nine.matched, false);
    EXPECT_THAT(nine.warnings.at(0).message, testing::StartsWith("Final-frame mean grayscale difference 9.0 exceeds"));
}

TEST(FinalFrameComparison, JSONLeavesOutWhatWasNotCompared) {
    const auto unavailable = FinalFrameComparison::compare(Signature{}, Signature{});
    EXPECT_THAT(unavailable.json().description(),
                testing::StartsWith(R"({"maximumMeanDifference":8,"warnings":[{"code":"final_frame_comparison_unavailable")"));
    EXPECT_EQ(FinalFrameComparison::compare(std::nullopt, {}).json().description(),
              R"({"maximumMeanDifference":8,"warnings":[]})");
    const FinalFrameComparison compared{false, 9.5, 8, {{"final_frame_difference", "m", "scene-0001.mov"}}};
    const std::string text = compared.json().description();
    EXPECT_EQ(text, R"({"matched":false,"meanDifference":9.5,"maximumMeanDifference":8,"warnings":[{"code":"final_frame_difference","message":"m","file":"scene-0001.mov"}]})");
    EXPECT_EQ(FinalFrameComparison::fromJSON(DodedaZid::JSONParser::parse(text), "comparison"), compared);
    EXPECT_THAT([] { FinalFrameComparison::fromJSON(DodedaZid::JSONParser::parse(R"({"maximumMeanDifference":8})"), "comparison"); },
                ThrowsMessage<RecordingError>(StrEq("comparison.warnings: is required.")));
}

RecordedScene scene(std::int64_t index, const std::function<void(RecordedScene&)>& change = {}) {
    RecordedScene result(index, "Scene " + std::to_string(index), 0);
    result.durationNanoseconds = 2000000000;
    result.completed = true;
    result.accepted = true;
    if (change)
        change(result);
    return result;
}

TEST(SceneExportSelection, KeepsFinishedScenesAndRefusesToShortenTheTutorial) {
    const std::string failure = "Segment 2 (Scene 2) has a capture failure. Raw footage is preserved. Inspect/repair it "
                                "or explicitly exclude it; export will not silently shorten the tutorial.";
    const std::string unfinished =
        "Segment 2 (Scene 2) is not finalized. Finish recording before exporting; no scene was silently omitted.";
    struct Case {
        std::string name;
        std::function<void(RecordedScene&)> change;
        // Kept, left out quietly, or the refusal.
        std::variant<bool, std::pair<RecordingError::Kind, std::string>> outcome;
        bool explicitlyExcluded;
    };
    using Kind = RecordingError::Kind;
    const auto left = [](RecordedScene& s) { s.failure = "The capture stream stopped."; };
    const std::vector<Case> cases = {
        {"finished", {}, true, false},
        {"superseded with a failure", [&](auto& s) { left(s); s.supersededByRewind = "rewind-1"; }, false, true},
        {"excluded with a failure", [&](auto& s) { left(s); s.excludedByUser = true; }, false, true},
        {"excluded false", [](auto& s) { s.excludedByUser = false; }, true, false},
        {"failed without review", left, std::pair{Kind::io, failure}, false},
        {"never accepted", [](auto& s) { s.accepted = false; }, false, true},
        {"rejected", [](auto& s) { s.review = ReviewDisposition::rejected; }, false, true},
        {"capture failed review", [](auto& s) { s.review = ReviewDisposition::captureFailed; },
         std::pair{Kind::io, failure}, false},
        {"included with a failure", [&](auto& s) { left(s); s.review = ReviewDisposition::included; },
         std::pair{Kind::io, failure}, false},
        {"accepted review of an unaccepted scene",
         [](auto& s) { s.review = ReviewDisposition::accepted; s.accepted = false; }, true, false},
        {"included review of an unaccepted scene",
         [](auto& s) { s.review = ReviewDisposition::included; s.accepted = false; }, true, false},
        {"unfinished with footage", [](auto& s) { s.completed = false; }, std::pair{Kind::io, unfinished}, false},
        {"unfinished negative", [](auto& s) { s.completed = false; s.durationNanoseconds = -1; },
         std::pair{Kind::io, unfinished}, false},
        {"negative", [](auto& s) { s.durationNanoseconds = -1; }, std::pair{Kind::invalid, std::string("Negative scene duration.")},
         false},
        {"unfinished and empty", [](auto& s) { s.completed = false; s.durationNanoseconds = 0; }, false, false},
        {"finished and empty", [](auto& s) { s.durationNanoseconds = 0; }, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<RecordedScene> scenes = {scene(1), scene(2, c.change), scene(3)};
        EXPECT_EQ(SceneExportSelection::isExplicitlyExcluded(scenes[1]), c.explicitlyExcluded);
        if (const bool* kept = std::get_if<bool>(&c.outcome)) {
            const auto selected = SceneExportSelection::selected(scenes);
            std::vector<std::int64_t> indexes;
            for (const auto& s : selected)
                indexes.push_back(s.index());
            const std::vector<std::int64_t> expected = *kept ? std::vector<std::int64_t>{1, 2, 3}
                                                             : std::vector<std::int64_t>{1, 3};
            EXPECT_EQ(indexes, expected);
            if (*kept) {
                EXPECT_EQ(selected[1], scenes[1]) << "whole scene values";
            }
        } else {
            const auto& [kind, message] = std::get<std::pair<RecordingError::Kind, std::string>>(c.outcome);
            try {
                SceneExportSelection::selected(scenes);
                ADD_FAILURE() << "the export must be refused";
            } catch (const RecordingError& error) {
                EXPECT_EQ(error.kind(), kind);
                EXPECT_EQ(error.description(), message);
            }
        }
    }
    EXPECT_TRUE(SceneExportSelection::selected({}).empty());
}

} // namespace
