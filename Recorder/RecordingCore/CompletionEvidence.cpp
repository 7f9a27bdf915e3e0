#include "Recorder/RecordingCore/CompletionEvidence.h"

#include "Recorder/RecordingCore/CDP/CDPAppEvent.h"
#include "Recorder/RecordingCore/RecorderText.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace RecordingCore {

namespace {
constexpr std::array<std::string_view, 3> evidenceWords = {"satisfied", "unsatisfied", "unknown"};
constexpr std::array<std::string_view, 5> kindWords = {"element_value", "element_exists", "element_enabled",
                                                       "window_exists", "app_event"};

constexpr const char* selectorsMessage = "Completion conditions need bounded exact selectors.";
constexpr const char* expectedMessage = "This condition requires expected: true/false.";
constexpr const char* elementValueMessage = "element_value requires expected_value only.";
} // namespace

std::string_view toString(CompletionEvidence evidence) { return evidenceWords[static_cast<std::size_t>(evidence)]; }
std::optional<CompletionEvidence> parseCompletionEvidence(std::string_view word) {
    return caseOfWord<CompletionEvidence>(evidenceWords, word);
}
std::string_view toString(CompletionPredicate::Kind kind) { return kindWords[static_cast<std::size_t>(kind)]; }
std::optional<CompletionPredicate::Kind> parseCompletionPredicateKind(std::string_view word) {
    return caseOfWord<CompletionPredicate::Kind>(kindWords, word);
}

void CompletionPredicate::validate() const {
    if (kind == Kind::appEvent) {
        if (!event || !CDPAppEvent::validType(*event) || identifier || label || role || expectedValue || expected)
            throw RecordingError::invalid("app_event needs only event: an exact type matching ^[a-z][a-z0-9._-]{0,63}$.");
        return;
    }
    if (event)
        throw RecordingError::invalid("event applies only to app_event completion predicates.");
    std::vector<const std::string*> selectors;
    for (const auto* selector : {&identifier, &label, &role})
        if (*selector)
            selectors.push_back(&**selector);
    const bool allBlank = std::all_of(selectors.begin(), selectors.end(), [](const std::string* s) { return isBlank(*s); });
    const bool unbounded = std::any_of(selectors.begin(), selectors.end(),
                                       [](const std::string* s) { return s->empty() || characterCount(*s) > 512; });
    if (selectors.empty() || allBlank || unbounded)
        throw RecordingError::invalid(selectorsMessage);
    if (expectedValue) {
        if (characterCount(*expectedValue) > 4096)
            throw RecordingError::invalid(selectorsMessage);
        if (kind != Kind::elementValue)
            throw RecordingError::invalid(expectedMessage);
        if (expected)
            throw RecordingError::invalid(elementValueMessage);
        return;
    }
    if (kind == Kind::elementValue)
        throw RecordingError::invalid(elementValueMessage);
    if (!expected)
        throw RecordingError::invalid(expectedMessage);
    if (kind == Kind::windowExists && !label)
        throw RecordingError::invalid("window_exists needs an exact window title in label.");
}

std::string CompletionPredicate::summary() const {
    if (kind == Kind::appEvent)
        return "app_event " + event.value_or("");
    std::vector<std::string> pieces = {std::string(toString(kind))};
    if (identifier)
        pieces.push_back("identifier=" + characterPrefix(*identifier, 80));
    if (label)
        pieces.push_back("label=\"" + characterPrefix(*label, 80) + "\"");
    if (role)
        pieces.push_back("role=" + characterPrefix(*role, 40));
    if (expectedValue)
        pieces.push_back("= \"" + characterPrefix(*expectedValue, 80) + "\"");
    if (expected)
        pieces.push_back(*expected ? "is true" : "is false");
    std::string text;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        text += (i ? " " : "") + pieces[i];
    return text;
}

CompletionPredicate CompletionPredicate::fromJSON(const JSONValue& json, const std::string& path) {
    RecordReader reader(json, path);
    CompletionPredicate predicate;
    predicate.kind = reader.requiredWord<Kind>("kind", parseCompletionPredicateKind);
    predicate.identifier = reader.optionalString("identifier");
    predicate.label = reader.optionalString("label");
    predicate.role = reader.optionalString("role");
    predicate.expectedValue = reader.optionalString("expected_value");
    predicate.expected = reader.optionalBool("expected");
    predicate.event = reader.optionalString("event");
    return predicate;
}

JSONValue CompletionPredicate::json() const {
    RecordWriter writer;
    writer.set("kind", std::string(toString(kind)));
    writer.setIfPresent("identifier", identifier);
    writer.setIfPresent("label", label);
    writer.setIfPresent("role", role);
    writer.setIfPresent("expected_value", expectedValue);
    writer.setIfPresent("expected", expected);
    writer.setIfPresent("event", event);
    return writer;
}

CompletionRequest::CompletionRequest(std::vector<CompletionPredicate> predicates, std::int64_t timeoutMilliseconds,
                                     std::int64_t stableSamples)
    : predicates_(std::move(predicates)), timeoutMilliseconds_(timeoutMilliseconds), stableSamples_(stableSamples) {
    const std::int64_t limit = onlyAppEvents() ? maximumAppEventTimeoutMilliseconds : maximumTimeoutMilliseconds;
    if (predicates_.empty() || predicates_.size() > 8 || timeoutMilliseconds < 100 || timeoutMilliseconds > limit ||
        stableSamples < 1 || stableSamples > 10)
        throw RecordingError::invalid("Completion waits need 1–8 predicates, 100–30000 ms (up to 300000 ms when every "
                                      "predicate is app_event) and 1–10 stable samples.");
    for (const auto& predicate : predicates_)
        predicate.validate();
}

bool CompletionRequest::onlyAppEvents() const {
    return std::all_of(predicates_.begin(), predicates_.end(),
                       [](const auto& p) { return p.kind == CompletionPredicate::Kind::appEvent; });
}

bool CompletionRequest::hasVerifiablePredicates() const {
    return std::any_of(predicates_.begin(), predicates_.end(),
                       [](const auto& p) { return p.kind != CompletionPredicate::Kind::appEvent; });
}

CompletionRequest CompletionRequest::fromJSON(const JSONValue& json, const std::string& path) {
    RecordReader reader(json, path);
    auto predicates = reader.requiredRecords<CompletionPredicate>("predicates");
    return CompletionRequest(std::move(predicates), reader.optionalInt64("timeout_ms").value_or(10000),
                             reader.optionalInt64("stable_samples").value_or(2));
}

JSONValue CompletionRequest::json() const {
    return RecordWriter()
        .set("predicates", DodedaZid::makeJSON(predicates_))
        .set("timeout_ms", jsonInteger(timeoutMilliseconds_))
        .set("stable_samples", jsonInteger(stableSamples_));
}

CompletionEvidenceTracker::CompletionEvidenceTracker(std::int64_t requiredSamples)
    : required_(std::clamp<std::int64_t>(requiredSamples, 1, 10)) {}

bool CompletionEvidenceTracker::add(CompletionEvidence sample) {
    consecutive_ = sample == CompletionEvidence::satisfied ? consecutive_ + 1 : 0;
    return consecutive_ >= required_;
}

ActionCompletion ActionCompletion::make(CompletionEvidence result, std::vector<std::string> conditions,
                                        std::int64_t timeoutMilliseconds, std::int64_t waitedMilliseconds, bool timedOut) {
    return {result, std::move(conditions), timeoutMilliseconds, std::max<std::int64_t>(waitedMilliseconds, 0), timedOut};
}

ActionCompletion ActionCompletion::make(const CompletionRequest& request, CompletionEvidence result,
                                        std::int64_t waitedMilliseconds) {
    std::vector<std::string> conditions;
    for (const auto& predicate : request.predicates())
        conditions.push_back(predicate.summary());
    const bool timedOut = result != CompletionEvidence::satisfied && waitedMilliseconds >= request.timeoutMilliseconds() - 50;
    return make(result, std::move(conditions), request.timeoutMilliseconds(), waitedMilliseconds, timedOut);
}

ActionCompletion ActionCompletion::with(CompletionEvidence newResult) const {
    ActionCompletion copy = *this;
    copy.result = newResult;
    return copy;
}

std::optional<std::string> ActionCompletion::note() const {
    if (result == CompletionEvidence::satisfied)
        return std::nullopt;
    // One decimal whatever the process locale: to_chars never reads it.
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(waitedMilliseconds) / 1000.0,
                                   std::chars_format::fixed, 1).ptr;
    const std::string seconds = std::string(buffer, end) + " s";
    std::string joined;
    for (std::size_t i = 0; i < conditions.size(); ++i)
        joined += (i ? ", " : "") + conditions[i];
    std::string sentence;
    if (result == CompletionEvidence::unsatisfied) {
        sentence = "The completion condition (" + joined + ") was not met within " + seconds + ".";
    } else if (std::all_of(conditions.begin(), conditions.end(),
                           [](const std::string& c) { return c.rfind("app_event ", 0) == 0; })) {
        const bool one = conditions.size() == 1;
        sentence = std::string("The app event") + (one ? "" : "s") + " waited for (" + joined + ") did not arrive within " +
                   seconds + "; the app may not send " + (one ? "it" : "them") + " for this action.";
    } else {
        sentence = "Completion (" + joined + ") could not be confirmed within " + seconds + ".";
    }
    return sentence + " Footage is included with an unverified result; inspect it before repeating input.";
}

ActionCompletion ActionCompletion::fromJSON(const JSONValue& json, const std::string& path) {
    RecordReader reader(json, path);
    return {reader.requiredWord<CompletionEvidence>("result", parseCompletionEvidence), reader.requiredStrings("conditions"),
            reader.requiredInt64("timeoutMilliseconds"), reader.requiredInt64("waitedMilliseconds"),
            reader.requiredBool("timedOut")};
}

JSONValue ActionCompletion::json() const {
    return RecordWriter()
        .set("result", std::string(toString(result)))
        .set("conditions", DodedaZid::makeJSON(conditions))
        .set("timeoutMilliseconds", jsonInteger(timeoutMilliseconds))
        .set("waitedMilliseconds", jsonInteger(waitedMilliseconds))
        .set("timedOut", timedOut);
}

} // namespace RecordingCore
