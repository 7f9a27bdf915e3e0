// Background capabilities: the environment's identification, the qualification of host
// evidence, the newest-evidence verdicts and the refusal of unvalidated capabilities.
#include "DodedaZid/JSON/JSONParser.h"
#include "Recorder/RecordingCore/BackgroundCapabilities.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace RecordingCore;
using testing::StrEq;
using testing::ThrowsMessage;
using Capability = BackgroundCapability;
using Status = BackgroundCapabilityStatus;

BackgroundEnvironment takeEnvironment() {
    return {"24.04-6.8.0", "x86_64", "org.gnome.TextEditor", "46.3", "sha256:9f2c x86_64 gtk4", "public",
            NativeFocusRecipe::targetActivationAndKey};
}

BackgroundValidationEvidence qualifying(std::string id, Capability capability, double testedAt) {
    BackgroundValidationEvidence evidence{.id = std::move(id),
                                          .environment = takeEnvironment(),
                                          .capability = capability,
                                          .trials = 100,
                                          .successfulTrials = 100,
                                          .safetyFailures = 0,
                                          .coexistenceSeconds = 600,
                                          .conditions = {BackgroundTestCondition::inactive,
                                                         BackgroundTestCondition::covered,
                                                         BackgroundTestCondition::concurrentInput},
                                          .physicalInputIndependent = true,
                                          .tutorialVisualsVerified = true,
                                          .cancellationVerified = false,
                                          .operatorApproval = "Reviewed by the host operator",
                                          .evidenceFiles = {"trials/left-click/run-1.json"},
                                          .testedAt = testedAt};
    return evidence;
}

TEST(BackgroundEnvironment, IsSufficientlyIdentifiedOnlyWhenExactlyDescribed) {
    struct Case {
        const char* name;
        std::function<BackgroundEnvironment()> make;
        bool identified;
    };
    const auto with = [](std::function<void(std::array<std::string, 6>&)> change) {
        return [change] {
            std::array<std::string, 6> f = {"24.04-6.8.0", "x86_64", "org.gnome.TextEditor", "46.3", "sha256:9f2c",
                                            "public"};
            change(f);
            return BackgroundEnvironment(f[0], f[1], f[2], f[3], f[4], f[5], NativeFocusRecipe::none);
        };
    };
    const std::vector<Case> cases = {
        {"exactly described", with([](auto&) {}), true},
        {"arm64 and skylight", with([](auto& f) { f[1] = "arm64"; f[5] = "skylight"; }), true},
        {"version UNKNOWN", with([](auto& f) { f[3] = "UNKNOWN"; }), false},
        {"version with an unknown build note", with([](auto& f) { f[3] = "46.3 (Unknown build)"; }), false},
        {"application of white space only", with([](auto& f) { f[2] = " \t\n\u2028"; }), false},
        {"runtime Unidentified", with([](auto& f) { f[4] = "Unidentified runtime"; }), false},
        {"empty build", with([](auto& f) { f[0] = ""; }), false},
        {"architecture in capitals", with([](auto& f) { f[1] = "X86_64"; }), false},
        {"architecture with a trailing space", with([](auto& f) { f[1] = "x86_64 "; }), false},
        {"browser protocol backend", with([](auto& f) { f[5] = "cdp"; }), false},
        {"older implementation", [] {
             auto e = takeEnvironment();
             e.implementationRevision = "native-background-hover-v1";
             return e;
         }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.make().sufficientlyIdentified(), c.identified);
    }
    EXPECT_EQ(takeEnvironment().implementationRevision, "native-background-hover-v2");
}

TEST(BackgroundEnvironment, ComparesTextsUpToCanonicalEquivalenceOnly) {
    const BackgroundEnvironment composed("b", "x86_64", "caf\u00e9", "1", "r", "public", NativeFocusRecipe::none);
    const BackgroundEnvironment decomposed("b", "x86_64", "cafe\u0301", "1", "r", "public", NativeFocusRecipe::none);
    const BackgroundEnvironment capital("b", "x86_64", "Caf\u00e9", "1", "r", "public", NativeFocusRecipe::none);
    EXPECT_EQ(composed, decomposed);
    EXPECT_NE(composed, capital);
    const auto json = takeEnvironment().json();
    EXPECT_EQ(json.description(),
              R"({"osBuild":"24.04-6.8.0","architecture":"x86_64","applicationID":"org.gnome.TextEditor",)"
              R"("applicationVersion":"46.3","runtimeIdentity":"sha256:9f2c x86_64 gtk4","backend":"public",)"
              R"("recipe":"target_activation_key_v1","implementationRevision":"native-background-hover-v2"})");
    EXPECT_EQ(BackgroundEnvironment::fromJSON(json, "environment"), takeEnvironment());
}

TEST(BackgroundCapability, ListsFifteenCapabilitiesAndReadsConditionsExactly) {
    const auto& all = allBackgroundCapabilities();
    ASSERT_EQ(all.size(), 15u);
    EXPECT_EQ(toString(all.front()), "pointer_hover");
    EXPECT_EQ(toString(all[6]), "unicode_typing");
    EXPECT_EQ(toString(all.back()), "focus_preparation");
    EXPECT_EQ(parseBackgroundTestCondition("concurrent_input"), BackgroundTestCondition::concurrentInput);
    EXPECT_EQ(parseBackgroundTestCondition("concurrent-input"), std::nullopt);
    EXPECT_EQ(parseBackgroundCapability("Left_click"), std::nullopt);
}

TEST(BackgroundValidationEvidence, QualifiesOnlyWhenEveryRuleHolds) {
    struct Case {
        const char* name;
        std::function<void(BackgroundValidationEvidence&)> change;
        bool qualifies;
    };
    const std::vector<Case> cases = {
        {"as approved", [](auto&) {}, true},
        {"empty id", [](auto& e) { e.id.clear(); }, false},
        {"99 trials", [](auto& e) { e.trials = e.successfulTrials = 99; }, false},
        {"99 of 100 succeeded", [](auto& e) { e.successfulTrials = 99; }, false},
        {"a safety failure", [](auto& e) { e.safetyFailures = 1; }, false},
        {"599 seconds alongside the person", [](auto& e) { e.coexistenceSeconds = 599; }, false},
        {"input not shown independent", [](auto& e) { e.physicalInputIndependent = false; }, false},
        {"visuals not reviewed", [](auto& e) { e.tutorialVisualsVerified = false; }, false},
        {"without concurrent input",
         [](auto& e) { e.conditions.erase(BackgroundTestCondition::concurrentInput); }, false},
        {"blank approval", [](auto& e) { e.operatorApproval = " \n "; }, false},
        {"no evidence files", [](auto& e) { e.evidenceFiles.clear(); }, false},
        {"an empty evidence file", [](auto& e) { e.evidenceFiles.push_back(""); }, false},
        {"an absolute evidence file", [](auto& e) { e.evidenceFiles = {"/trials/run.json"}; }, false},
        {"a parent folder in a file name", [](auto& e) { e.evidenceFiles = {"trials/run..json"}; }, false},
        {"an unidentified environment",
         [](auto& e) { e.environment.implementationRevision = "native-background-hover-v1"; }, false},
        {"staged drag without verified cancellation", [](auto& e) { e.capability = Capability::stagedDrag; }, false},
        {"staged drag with verified cancellation",
         [](auto& e) { e.capability = Capability::stagedDrag; e.cancellationVerified = true; }, true},
        {"left click ignores cancellation", [](auto& e) { e.cancellationVerified = false; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto evidence = qualifying("e1", Capability::leftClick, 1000);
        c.change(evidence);
        EXPECT_EQ(evidence.qualifies(), c.qualifies);
    }
}

TEST(BackgroundCapabilityPolicy, JudgesTheNewestExactEnvironmentEvidence) {
    constexpr const char* none = "No qualifying exact-environment evidence. Dispatch is not proof of receipt or independence.";
    constexpr const char* validated =
        "Host-approved exact-environment evidence; runtime availability is checked separately.";
    constexpr const char* revoked =
        "The latest exact-environment evidence reports a safety failure; prior approval is revoked.";
    const auto older = qualifying("old", Capability::leftClick, 1000);
    auto otherVersion = qualifying("version", Capability::leftClick, 3000);
    otherVersion.environment = BackgroundEnvironment("24.04-6.8.0", "x86_64", "org.gnome.TextEditor", "46.4",
                                                     "sha256:9f2c x86_64 gtk4", "public",
                                                     NativeFocusRecipe::targetActivationAndKey);
    auto olderRevision = qualifying("revision", Capability::leftClick, 3000);
    olderRevision.environment.implementationRevision = "native-background-hover-v1";
    auto shortRun = qualifying("short", Capability::leftClick, 2000);
    shortRun.trials = shortRun.successfulTrials = 99;
    auto unsafe = qualifying("unsafe", Capability::leftClick, 2000);
    unsafe.safetyFailures = 1;
    const auto newer = qualifying("new", Capability::leftClick, 3000);
    const auto twin = qualifying("twin", Capability::leftClick, 2000);

    struct Case {
        const char* name;
        std::vector<BackgroundValidationEvidence> evidence;
        Status status;
        std::optional<std::string> evidenceID;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"no evidence", {}, Status::untested, std::nullopt, none},
        {"another capability only", {qualifying("scroll", Capability::scroll, 1000)}, Status::untested, std::nullopt,
         none},
        {"another application version", {otherVersion}, Status::untested, std::nullopt, none},
        {"an older implementation revision", {olderRevision}, Status::untested, std::nullopt, none},
        {"one qualifying record", {older}, Status::validated, "old", validated},
        {"a newer record of 99 trials", {older, shortRun}, Status::experimental, std::nullopt, none},
        {"a newer safety failure", {older, unsafe}, Status::unsupported, std::nullopt, revoked},
        {"a qualifying record after the failure", {older, unsafe, newer}, Status::validated, "new", validated},
        {"same date, one unqualified", {twin, shortRun}, Status::experimental, std::nullopt, none},
        {"same date, both qualify", {twin, qualifying("twin2", Capability::leftClick, 2000)},
         Status::validated, "twin", validated},
        {"same date, one unsafe", {twin, unsafe}, Status::unsupported, std::nullopt, revoked},
        {"newer record listed first", {newer, older}, Status::validated, "new", validated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BackgroundCapabilityPolicy policy(takeEnvironment(), c.evidence);
        const auto report = policy.report(Capability::leftClick);
        EXPECT_EQ(report.capability, Capability::leftClick);
        EXPECT_EQ(report.status, c.status);
        EXPECT_EQ(report.evidenceID, c.evidenceID);
        EXPECT_EQ(report.reason, c.reason);
    }
}

TEST(BackgroundCapabilityPolicy, ReportsEveryCapabilityInOrder) {
    const BackgroundCapabilityPolicy policy(takeEnvironment(), {qualifying("scroll", Capability::scroll, 10)});
    const auto reports = policy.reports();
    ASSERT_EQ(reports.size(), 15u);
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].capability, allBackgroundCapabilities()[i]);
        EXPECT_EQ(reports[i].status, reports[i].capability == Capability::scroll ? Status::validated : Status::untested);
    }
    EXPECT_EQ(reports[5].json().description(),
              R"({"capability":"scroll","status":"validated","evidenceID":"scroll","reason":"Host-approved )"
              R"(exact-environment evidence; runtime availability is checked separately."})");
    EXPECT_EQ(reports[0].json().description(),
              R"({"capability":"pointer_hover","status":"untested","reason":"No qualifying exact-environment )"
              R"(evidence. Dispatch is not proof of receipt or independence."})");
    for (const auto& report : reports)
        EXPECT_EQ(BackgroundCapabilityReport::fromJSON(report.json(), "report"), report);
}

TEST(BackgroundCapabilityPolicy, RefusesUnvalidatedCapabilitiesOnlyWhenTheTakeAsksForValidation) {
    using P = BackgroundPolicy;
    using F = BackgroundFocusStrategy;
    const BackgroundCapabilityPolicy policy(takeEnvironment(), {qualifying("click", Capability::leftClick, 10)});
    const std::set<Capability> asked = {Capability::scroll, Capability::leftClick, Capability::unicodeTyping};
    struct Case {
        P policy;
        F focus;
        std::set<Capability> capabilities;
        const char* message; // nullptr: accepted
    };
    const std::vector<Case> cases = {
        {P::legacy, F::none, asked, nullptr},
        {P::legacy, F::window, asked, nullptr},
        {P::diagnostic, F::none, asked, nullptr},
        {P::diagnostic, F::window, asked, nullptr},
        {P::strict, F::none, {}, nullptr},
        {P::strict, F::none, {Capability::leftClick}, nullptr},
        {P::strict, F::none, asked,
         "Background capability not validated for this setup: scroll, unicode_typing. No input or focus "
         "preparation attempted."},
        {P::diagnostic, F::validated, {Capability::scroll}, "Background capability not validated for this setup: "
                                                            "scroll. No input or focus preparation attempted."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(toString(c.policy)) + "/" + std::string(toString(c.focus)));
        const BackgroundConfiguration configuration{c.policy, c.focus, NativeFocusRecipe::targetActivation,
                                                    BackgroundDiagnostics::off};
        if (c.message)
            EXPECT_THAT([&] { policy.require(c.capabilities, configuration); },
                        ThrowsMessage<RecordingError>(StrEq(c.message)));
        else
            EXPECT_NO_THROW(policy.require(c.capabilities, configuration));
    }
    const BackgroundCapabilityPolicy empty(takeEnvironment(), {});
    EXPECT_THAT([&] {
        empty.require({Capability::scroll, Capability::leftClick},
                      {P::strict, F::none, NativeFocusRecipe::none, BackgroundDiagnostics::off});
    },
                ThrowsMessage<RecordingError>(StrEq("Background capability not validated for this setup: left_click, "
                                                    "scroll. No input or focus preparation attempted.")));
}

TEST(BackgroundValidationEvidence, ReadsTheHostFileFormBackEqual) {
    const auto evidence = qualifying("click-1", Capability::leftClick, 788918400); // 2026-01-01T00:00:00Z
    const auto json = evidence.json();
    EXPECT_EQ(*json["testedAt"]->stringValue(), "2026-01-01T00:00:00Z");
    EXPECT_EQ(json["conditions"]->description(), R"(["inactive","covered","concurrent_input"])");
    EXPECT_EQ(BackgroundValidationEvidence::fromJSON(json, "evidence[0]"), evidence);
    EXPECT_EQ(BackgroundValidationEvidence::fromJSON(evidence.json(DateForm::referenceSeconds), "evidence[0]",
                                                     DateForm::referenceSeconds),
              evidence);

    auto text = json.description();
    text.replace(text.find("\"covered\""), 9, "\"Covered\"");
    EXPECT_THAT([&] { BackgroundValidationEvidence::fromJSON(DodedaZid::JSONParser::parse(text), "evidence[0]"); },
                ThrowsMessage<RecordingError>(StrEq(
                    "evidence[0].conditions[1]: must be one of \"inactive\", \"covered\" and \"concurrent_input\".")));
}

} // namespace
