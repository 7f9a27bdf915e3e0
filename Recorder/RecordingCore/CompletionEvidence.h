#pragma once
// The conditions an agent attaches to an action to show that its effect arrived (element
// values, existence and enablement, window titles, the page's own app events), the
// counting of consecutive satisfied samples, and the recorded outcome of the wait.
#include "Recorder/RecordingCore/RecordJSON.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RecordingCore {

// The answer of one completion sample, or of a whole wait.
enum class CompletionEvidence { satisfied, unsatisfied, unknown };
std::string_view toString(CompletionEvidence);
std::optional<CompletionEvidence> parseCompletionEvidence(std::string_view);

struct CompletionPredicate {
    enum class Kind { elementValue, elementExists, elementEnabled, windowExists, appEvent };

    Kind kind = Kind::elementExists;
    std::optional<std::string> identifier;
    std::optional<std::string> label;
    std::optional<std::string> role;
    std::optional<std::string> expectedValue;
    std::optional<bool> expected;
    std::optional<std::string> event;

    // Throws RecordingError invalid with the first rule the condition breaks.
    void validate() const;
    // The condition in one line, as outcomes and notes quote it.
    std::string summary() const;

    // Reading does not validate.
    static CompletionPredicate fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const CompletionPredicate&) const = default;
};
std::string_view toString(CompletionPredicate::Kind);
std::optional<CompletionPredicate::Kind> parseCompletionPredicateKind(std::string_view);

class CompletionRequest {
public:
    static constexpr std::int64_t maximumTimeoutMilliseconds = 30000;
    static constexpr std::int64_t maximumAppEventTimeoutMilliseconds = 300000;

    // 1 to 8 valid conditions, a time-out of 100 to 30000 ms (300000 when every condition
    // is an app event) and 1 to 10 stable samples; throws RecordingError invalid.
    CompletionRequest(std::vector<CompletionPredicate> predicates, std::int64_t timeoutMilliseconds,
                      std::int64_t stableSamples);

    const std::vector<CompletionPredicate>& predicates() const { return predicates_; }
    std::int64_t timeoutMilliseconds() const { return timeoutMilliseconds_; }
    std::int64_t stableSamples() const { return stableSamples_; }
    bool onlyAppEvents() const;
    bool hasVerifiablePredicates() const;

    // Absent time-out and stable samples read as 10000 ms and 2; the result is validated.
    static CompletionRequest fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

private:
    std::vector<CompletionPredicate> predicates_;
    std::int64_t timeoutMilliseconds_;
    std::int64_t stableSamples_;
};

// Consecutive satisfied samples of one wait; anything else starts the count again.
class CompletionEvidenceTracker {
public:
    // The required count held to 1 to 10.
    explicit CompletionEvidenceTracker(std::int64_t requiredSamples);

    // Whether the required count is reached with this sample.
    bool add(CompletionEvidence sample);

    std::int64_t required() const { return required_; }
    std::int64_t consecutive() const { return consecutive_; }

    bool operator==(const CompletionEvidenceTracker&) const = default;

private:
    std::int64_t required_;
    std::int64_t consecutive_ = 0;
};

struct ActionCompletion {
    CompletionEvidence result = CompletionEvidence::unknown;
    std::vector<std::string> conditions;
    std::int64_t timeoutMilliseconds = 0;
    std::int64_t waitedMilliseconds = 0;
    bool timedOut = false;

    // A negative waited time is stored as 0.
    static ActionCompletion make(CompletionEvidence result, std::vector<std::string> conditions,
                                 std::int64_t timeoutMilliseconds, std::int64_t waitedMilliseconds, bool timedOut);
    // The outcome of a wait: timed out when not satisfied and within 50 ms of the time-out.
    static ActionCompletion make(const CompletionRequest& request, CompletionEvidence result,
                                 std::int64_t waitedMilliseconds);
    ActionCompletion with(CompletionEvidence newResult) const;
    // The sentence for the agent; none when satisfied.
    std::optional<std::string> note() const;

    // Every key is required; reading applies no clamping.
    static ActionCompletion fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const ActionCompletion&) const = default;
};

} // namespace RecordingCore
