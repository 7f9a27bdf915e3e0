#pragma once
// How input sent into a bound browser page changed the page: a load not yet adopted, a
// followed load or tab move told to the agent, and the error that stops an action's input
// when the page changes under it.
#include "Recorder/RecordingCore/RecordJSON.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace RecordingCore {

// The longest page address shown whole in a message or a journal line; a page sets its
// own address, and a journal line has a size limit. Records and comparisons keep it whole.
inline constexpr std::size_t maximumShownAddressCharacters = 2048;

// The address as messages and journal details show it: its first 2,048 characters and
// "…" when it is longer.
std::string shownAddress(std::string_view address);

// A number in its shortest decimal form that reads back to the same value, with at least
// one digit after the point ("2.0", "1.25").
std::string decimalText(double value);

// A main-frame navigation to a new document that the take has not adopted yet.
struct CDPPendingPageLoad {
    std::string from;
    std::string to;
    std::string loaderID;
    bool finished = false;

    bool operator==(const CDPPendingPageLoad&) const = default;
};

// How a page change moved the take between tabs.
enum class CDPTabChange { opened, closed, left };
std::string_view toString(CDPTabChange);
std::optional<CDPTabChange> parseCDPTabChange(std::string_view);

// A page load or tab change followed after input, told to the agent.
struct CDPPageChange {
    std::string from;
    std::string to;
    bool loaded = false;
    std::int64_t waitedMilliseconds = 0;
    std::optional<bool> inputCutShort;
    std::optional<std::string> note;
    std::optional<CDPTabChange> tab;
    std::optional<std::string> targetID;

    // This change followed by a later one, as one change.
    CDPPageChange merged(const CDPPageChange& later) const;
    // The change in words, for the agent.
    std::string sentence() const;

    static CDPPageChange fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const CDPPageChange&) const = default;
};

// The page loaded another document, opened a tab or lost the take's tab while an action's
// input was still to come; what was left was not sent.
class CDPPageLoaded : public std::exception {
public:
    explicit CDPPageLoaded(std::string address, std::optional<CDPTabChange> tab = std::nullopt);

    const std::string& address() const { return address_; }
    const std::optional<CDPTabChange>& tab() const { return tab_; }
    void setTab(std::optional<CDPTabChange> tab);

    const std::string& errorDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const CDPPageLoaded& other) const { return address_ == other.address_ && tab_ == other.tab_; }

private:
    std::string address_;
    std::optional<CDPTabChange> tab_;
    std::string description_;
};

} // namespace RecordingCore
