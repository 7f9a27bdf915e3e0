#pragma once
// The keys and mouse buttons that synthetic input pressed and has not released yet, so
// that an interrupted action, a failure or the end of a take releases them, newest first.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace RecordingCore {

struct PairedInput {
    enum class Kind { key, button };
    Kind kind = Kind::key;
    std::int64_t number = 0;

    static PairedInput key(std::int64_t code) { return {Kind::key, code}; }
    static PairedInput button(std::int64_t number) { return {Kind::button, number}; }

    bool operator==(const PairedInput&) const = default;
};

class PairedInputLedger {
public:
    bool isEmpty() const { return order_.empty(); }
    // Oldest first; never two equal entries.
    const std::vector<PairedInput>& order() const { return order_; }

    void pressed(const PairedInput& input);
    void released(const PairedInput& input);
    // The receiving application exited: nothing is left to release.
    void discardForExitedReceiver() { order_.clear(); }
    // Releases every held entry outside preserving, newest first, through post; an entry
    // whose post throws stays held and its description is returned. Never throws itself.
    std::vector<std::string> releaseAll(const std::vector<PairedInput>& preserving,
                                        const std::function<void(const PairedInput&)>& post);

private:
    std::vector<PairedInput> order_;
};

} // namespace RecordingCore
