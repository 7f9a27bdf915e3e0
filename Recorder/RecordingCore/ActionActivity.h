#pragma once
// What a recorded action is for, as the agent described it. Its constructor holds the
// agent's texts to their limits; a record read back from a document is taken as it is.
#include "Recorder/RecordingCore/RecordJSON.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace RecordingCore {

class ActionActivity {
public:
    static constexpr std::size_t maximumTextBytes = 4096;
    static constexpr std::size_t maximumStepIDBytes = 256;

    ActionActivity(std::string description, std::optional<std::string> purpose = std::nullopt,
                   std::optional<std::string> stepID = std::nullopt, std::optional<std::int64_t> sceneStep = std::nullopt);

    // Refuses a text that is blank or longer than maximum UTF-8 bytes.
    static void validate(std::string_view text, std::size_t maximum);

    const std::string& description() const { return description_; }
    const std::optional<std::string>& purpose() const { return purpose_; }
    const std::optional<std::string>& stepID() const { return stepID_; }
    const std::optional<std::int64_t>& sceneStep() const { return sceneStep_; }

    static ActionActivity fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const ActionActivity&) const = default;

private:
    struct Unchecked {};
    ActionActivity(Unchecked) {}

    std::string description_;
    std::optional<std::string> purpose_;
    std::optional<std::string> stepID_;
    std::optional<std::int64_t> sceneStep_;
};

} // namespace RecordingCore
