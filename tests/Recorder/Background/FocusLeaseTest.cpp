// The synthetic focus lease: its states, owner checks, JSON in both date forms, and the
// focus records built byte for byte.
#include "Recorder/RecordingCore/BackgroundFocusLease.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <cctype>

namespace {

using namespace RecordingCore;
using State = BackgroundFocusLeaseState;
using Kind = RecordingError::Kind;

constexpr std::int64_t deadline = 5'000'000'000'123;
// 2026-03-04T05:06:07Z in seconds since 2001.
constexpr double launched = 794293567;

BackgroundFocusLease newLease() {
    return {"take-1", "action-7", 4242, launched, 0x01020304u, NativeFocusRecipe::targetActivationAndKey, deadline,
            9};
}

// The lease brought into a state through its own operations.
BackgroundFocusLease leaseIn(State state) {
    auto lease = newLease();
    switch (state) {
    case State::preparing:
        break;
    case State::prepared:
        lease.didPrepare();
        break;
    case State::releasing:
        lease.beginRelease(false);
        break;
    case State::released:
        lease.didRelease();
        break;
    case State::recoveryRequired:
        lease.requireRecovery("Could not give focus back.");
        break;
    }
    return lease;
}

std::optional<Kind> failureOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const RecordingError& error) {
        return error.kind();
    }
    return std::nullopt;
}

TEST(BackgroundFocusLease, MovesThroughItsStatesAndRefusesOutOfOrderWithoutChange) {
    struct Case {
        const char* name;
        State from;
        std::function<void(BackgroundFocusLease&)> operation;
        std::optional<Kind> failure;
        State to;
    };
    const auto willMutate = [](BackgroundFocusLease& l) { l.willMutate(); };
    const auto didPrepare = [](BackgroundFocusLease& l) { l.didPrepare(); };
    const auto release = [](BackgroundFocusLease& l) { l.beginRelease(false); };
    const auto releaseHeld = [](BackgroundFocusLease& l) { l.beginRelease(true); };
    const auto retain = [](BackgroundFocusLease& l) { l.retainForDrag("drag-1"); };
    const std::vector<Case> cases = {
        {"mutate while preparing", State::preparing, willMutate, std::nullopt, State::preparing},
        {"mutate while releasing", State::releasing, willMutate, std::nullopt, State::releasing},
        {"mutate when prepared", State::prepared, willMutate, Kind::staleOperation, State::prepared},
        {"mutate when released", State::released, willMutate, Kind::staleOperation, State::released},
        {"mutate in recovery", State::recoveryRequired, willMutate, Kind::staleOperation, State::recoveryRequired},
        {"prepare", State::preparing, didPrepare, std::nullopt, State::prepared},
        {"prepare twice", State::prepared, didPrepare, Kind::staleOperation, State::prepared},
        {"retain while preparing", State::preparing, retain, Kind::staleOperation, State::preparing},
        {"retain when prepared", State::prepared, retain, std::nullopt, State::prepared},
        {"release from preparing", State::preparing, release, std::nullopt, State::releasing},
        {"release from prepared", State::prepared, release, std::nullopt, State::releasing},
        {"release again", State::releasing, release, std::nullopt, State::releasing},
        {"retry release from recovery", State::recoveryRequired, release, std::nullopt, State::releasing},
        {"release after released", State::released, release, Kind::busy, State::released},
        {"release with held input", State::prepared, releaseHeld, Kind::busy, State::prepared},
        {"release with held input in recovery", State::recoveryRequired, releaseHeld, Kind::busy,
         State::recoveryRequired},
        {"released from anywhere", State::preparing, [](auto& l) { l.didRelease(); }, std::nullopt, State::released},
        {"recovery from released", State::released, [](auto& l) { l.requireRecovery("x"); }, std::nullopt,
         State::recoveryRequired},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto lease = leaseIn(c.from);
        const auto before = lease;
        EXPECT_EQ(failureOf([&] { c.operation(lease); }), c.failure);
        EXPECT_EQ(lease.state(), c.to);
        if (c.failure) {
            EXPECT_EQ(lease, before) << "a refused operation changes nothing";
        }
    }
}

TEST(BackgroundFocusLease, RemembersMutationsAndTheDragItWasRetainedFor) {
    auto lease = newLease();
    EXPECT_FALSE(lease.mutationsAttempted());
    lease.willMutate();
    lease.didPrepare();
    EXPECT_TRUE(lease.mutationsAttempted());
    EXPECT_THROW(lease.willMutate(), RecordingError);
    EXPECT_TRUE(lease.mutationsAttempted());

    lease.retainForDrag("drag-1");
    lease.retainForDrag("drag-1");
    EXPECT_EQ(failureOf([&] { lease.retainForDrag("drag-2"); }), Kind::staleOperation);
    EXPECT_EQ(lease.dragID(), "drag-1");

    lease.requireRecovery("The focus record was refused.");
    EXPECT_EQ(lease.cleanupFailure(), "The focus record was refused.");
    lease.beginRelease(false);
    lease.didRelease();
    EXPECT_EQ(lease.cleanupFailure(), std::nullopt);
    EXPECT_FALSE(lease.json(DateForm::referenceSeconds).objectValue()->has("cleanupFailure"));
}

TEST(BackgroundFocusLease, AdmitsOnlyItsOwnerUntilTheDeadline) {
    constexpr const char* refusal = "Synthetic focus lease is expired, unresolved or owned by another interaction.";
    auto prepared = leaseIn(State::prepared);
    auto retained = prepared;
    retained.retainForDrag("drag-1");
    struct Case {
        const char* name;
        const BackgroundFocusLease* lease;
        std::string action;
        std::optional<std::string> drag;
        std::int64_t now;
        bool admitted;
    };
    const auto preparing = leaseIn(State::preparing);
    const auto released = leaseIn(State::released);
    const std::vector<Case> cases = {
        {"owner at the deadline", &prepared, "action-7", std::nullopt, deadline, true},
        {"owner one nanosecond late", &prepared, "action-7", std::nullopt, deadline + 1, false},
        {"another action", &prepared, "action-8", std::nullopt, 0, false},
        {"another action with a drag the lease never kept", &prepared, "action-8", "drag-1", 0, false},
        {"another action with the retained drag", &retained, "action-8", "drag-1", 0, true},
        {"another action with another drag", &retained, "action-8", "drag-2", 0, false},
        {"another action without a drag", &retained, "action-8", std::nullopt, 0, false},
        {"owner before preparation", &preparing, "action-7", std::nullopt, 0, false},
        {"owner after release", &released, "action-7", std::nullopt, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.admitted) {
            EXPECT_NO_THROW(c.lease->validateOwner(c.action, c.drag, c.now));
        } else {
            try {
                c.lease->validateOwner(c.action, c.drag, c.now);
                ADD_FAILURE() << "admitted";
            } catch (const RecordingError& error) {
                EXPECT_EQ(error.kind(), Kind::interrupted);
                EXPECT_EQ(error.description(), refusal);
            }
        }
    }
}

TEST(BackgroundFocusLease, KeepsItsIdInBothDateForms) {
    const auto lease = newLease();
    ASSERT_EQ(lease.id().size(), 36u);
    for (std::size_t i = 0; i < lease.id().size(); ++i) {
        const char c = lease.id()[i];
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(c, '-');
        else
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F')) << lease.id();
    }
    EXPECT_NE(newLease().id(), lease.id());

    const auto ticket = lease.json(DateForm::referenceSeconds);
    EXPECT_EQ(ticket.description(),
              R"({"id":")" + lease.id() +
                  R"(","sessionID":"take-1","actionID":"action-7","processID":4242,"receiverStart":794293567,)"
                  R"("windowID":16909060,"recipe":"target_activation_key_v1","deadline":5000000000123,)"
                  R"("foregroundGeneration":9,"state":"preparing","mutationsAttempted":false})");
    const auto manifest = lease.json(DateForm::iso8601);
    EXPECT_EQ(*manifest["receiverStart"]->stringValue(), "2026-03-04T05:06:07Z");
    EXPECT_EQ(BackgroundFocusLease::fromJSON(ticket, "lease", DateForm::referenceSeconds), lease);
    EXPECT_EQ(BackgroundFocusLease::fromJSON(manifest, "backgroundFocusLease", DateForm::iso8601), lease);
}

TEST(BackgroundFocusLease, ReadsOnlyWellFormedLeases) {
    auto recovering = leaseIn(State::recoveryRequired);
    const auto json = recovering.json(DateForm::referenceSeconds);
    EXPECT_EQ(*json["state"]->stringValue(), "recovery_required");
    EXPECT_EQ(*json["cleanupFailure"]->stringValue(), "Could not give focus back.");
    EXPECT_EQ(BackgroundFocusLease::fromJSON(json, "lease", DateForm::referenceSeconds), recovering);

    struct Case {
        const char* key;
        DodedaZid::JSONValue value;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"state", "expired", "lease.state: \"expired\" is not one of its words."},
        {"recipe", "target_activation_v3", "lease.recipe: \"target_activation_v3\" is not one of its words."},
        {"windowID", 4294967296.0, "lease.windowID: must be an integer that fits 32 bits without a sign."},
        {"processID", 2147483648.0, "lease.processID: must be an integer that fits 32 bits."},
        {"foregroundGeneration", -1, "lease.foregroundGeneration: must be an integer that fits 64 bits without a sign."},
        {"receiverStart", DodedaZid::JSONValue(), "lease.receiverStart: is required."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        auto broken = *json.objectValue();
        broken.set(c.key, c.value);
        EXPECT_THAT([&] { BackgroundFocusLease::fromJSON(broken, "lease", DateForm::referenceSeconds); },
                    testing::ThrowsMessage<RecordingError>(testing::StrEq(c.message)));
    }
}

TEST(NativeFocusRecord, BuildsTheRecordsByteForByte) {
    std::vector<std::uint8_t> expected(248, 0);
    expected[4] = 0xF8;
    expected[8] = 0x0D;
    expected[60] = 0x04;
    expected[61] = 0x03;
    expected[62] = 0x02;
    expected[63] = 0x01;
    expected[138] = 2;
    EXPECT_EQ(NativeFocusRecord::activation(0x01020304u, false), expected);
    expected[138] = 1;
    EXPECT_EQ(NativeFocusRecord::activation(0x01020304u, true), expected);

    std::vector<std::uint8_t> key(248, 0);
    key[4] = 0xF8;
    key[8] = 2;
    for (int i = 32; i < 48; ++i)
        key[i] = 0xFF;
    key[58] = 0x10;
    key[60] = 0x04;
    key[61] = 0x03;
    key[62] = 0x02;
    key[63] = 0x01;
    EXPECT_EQ(NativeFocusRecord::keyWindow(0x01020304u, 2), key);
    key[8] = 1;
    EXPECT_EQ(NativeFocusRecord::keyWindow(0x01020304u, 1), key);

    const auto refusal = [](const std::function<void()>& build, const char* message) {
        try {
            build();
            ADD_FAILURE() << "built";
        } catch (const RecordingError& error) {
            EXPECT_EQ(error.kind(), Kind::invalid);
            EXPECT_EQ(error.description(), message);
        }
    };
    refusal([] { NativeFocusRecord::keyWindow(0, 5); }, "Invalid key-window record kind.");
    refusal([] { NativeFocusRecord::keyWindow(7, 0); }, "Invalid key-window record kind.");
    refusal([] { NativeFocusRecord::keyWindow(0, 1); }, "Focus records require an exact nonzero window ID.");
    refusal([] { NativeFocusRecord::activation(0, true); }, "Focus records require an exact nonzero window ID.");
}

} // namespace
