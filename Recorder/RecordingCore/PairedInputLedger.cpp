#include "Recorder/RecordingCore/PairedInputLedger.h"

#include <algorithm>
#include <exception>

namespace RecordingCore {

void PairedInputLedger::pressed(const PairedInput& input) {
    if (std::find(order_.begin(), order_.end(), input) == order_.end())
        order_.push_back(input);
}

void PairedInputLedger::released(const PairedInput& input) { std::erase(order_, input); }

std::vector<std::string> PairedInputLedger::releaseAll(const std::vector<PairedInput>& preserving,
                                                       const std::function<void(const PairedInput&)>& post) {
    std::vector<std::string> failures;
    const std::vector<PairedInput> held = order_;
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        if (std::find(preserving.begin(), preserving.end(), *it) != preserving.end())
            continue;
        try {
            post(*it);
            released(*it);
        } catch (const std::exception& error) {
            failures.emplace_back(error.what());
        } catch (...) {
            failures.emplace_back("The release could not be posted.");
        }
    }
    return failures;
}

} // namespace RecordingCore
