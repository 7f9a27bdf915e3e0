#include "Recorder/RecordingCore/CDP/CDPPageChange.h"

#include "Recorder/RecordingCore/RecorderText.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <charconv>

namespace RecordingCore {

std::string shownAddress(std::string_view address) {
    // Counting stops early: a page can set an address of megabytes.
    std::string prefix = characterPrefix(address, maximumShownAddressCharacters + 1);
    if (prefix.size() == address.size() && characterCount(prefix) <= maximumShownAddressCharacters)
        return prefix;
    return characterPrefix(prefix, maximumShownAddressCharacters) + "\u2026";
}

std::string decimalText(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".en") == std::string::npos)
        text += ".0";
    return text;
}

std::string_view toString(CDPTabChange change) {
    switch (change) {
    case CDPTabChange::opened:
        return "opened";
    case CDPTabChange::closed:
        return "closed";
    case CDPTabChange::left:
        return "left";
    }
    return "opened";
}

std::optional<CDPTabChange> parseCDPTabChange(std::string_view text) {
    if (text == "opened")
        return CDPTabChange::opened;
    if (text == "closed")
        return CDPTabChange::closed;
    if (text == "left")
        return CDPTabChange::left;
    return std::nullopt;
}

CDPPageChange CDPPageChange::merged(const CDPPageChange& later) const {
    CDPPageChange result;
    result.from = from;
    result.to = later.to;
    result.loaded = later.loaded;
    result.waitedMilliseconds = waitedMilliseconds + later.waitedMilliseconds;
    result.inputCutShort = inputCutShort ? inputCutShort : later.inputCutShort;
    result.note = later.note ? later.note : note;
    result.tab = later.tab ? later.tab : tab;
    result.targetID = later.targetID ? later.targetID : targetID;
    return result;
}

std::string CDPPageChange::sentence() const {
    static const std::string loadEnding =
        " The take follows it; pictures, coordinates and located elements from before the load no longer apply.";
    static const std::string tabEnding = " pictures, coordinates and located elements from before no longer apply.";
    std::string text;
    if (!tab) {
        if (from == to)
            text = "The page loaded again (" + shownAddress(to) + ")." + loadEnding;
        else
            text = "The page changed: from " + shownAddress(from) + " to " + shownAddress(to) + "." + loadEnding;
    } else {
        switch (*tab) {
        case CDPTabChange::opened:
            text = "The page opened a new tab (" + shownAddress(to) +
                   "). The take follows it: input and page reads are on the new tab now;" + tabEnding;
            break;
        case CDPTabChange::closed:
            text = "The tab was closed. The take is back on the tab it came from (" + shownAddress(to) + ");" + tabEnding;
            break;
        case CDPTabChange::left:
            text = "The take is back on the tab it came from (" + shownAddress(to) +
                   "); the other tab stays open behind it. Before going on:" + tabEnding;
            break;
        }
    }
    if (note)
        text += " " + *note;
    return text;
}

CDPPageChange CDPPageChange::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    CDPPageChange change;
    change.from = reader.requiredString("from");
    change.to = reader.requiredString("to");
    change.loaded = reader.requiredBool("loaded");
    change.waitedMilliseconds = reader.requiredInt64("waitedMilliseconds");
    change.inputCutShort = reader.optionalBool("inputCutShort");
    change.note = reader.optionalString("note");
    if (const auto tab = reader.optionalString("tab")) {
        change.tab = parseCDPTabChange(*tab);
        if (!change.tab)
            throw RecordingError::invalid(reader.pathOf("tab") + ": \"opened\", \"closed\" or \"left\".");
    }
    change.targetID = reader.optionalString("targetID");
    return change;
}

JSONValue CDPPageChange::json() const {
    RecordWriter writer;
    writer.set("from", JSONValue(from));
    writer.set("to", JSONValue(to));
    writer.set("loaded", JSONValue(loaded));
    writer.set("waitedMilliseconds", JSONValue(waitedMilliseconds));
    writer.setIfPresent("inputCutShort", inputCutShort);
    writer.setIfPresent("note", note);
    if (tab)
        writer.set("tab", JSONValue(std::string(toString(*tab))));
    return writer.setIfPresent("targetID", targetID);
}

namespace {

std::string addressPart(const std::string& address) {
    return address.empty() ? std::string() : " (" + shownAddress(address) + ")";
}

} // namespace

CDPPageLoaded::CDPPageLoaded(std::string address, std::optional<CDPTabChange> tab) : address_(std::move(address)) {
    setTab(tab);
}

void CDPPageLoaded::setTab(std::optional<CDPTabChange> tab) {
    tab_ = tab;
    if (!tab_)
        description_ = "The page loaded a new document" + addressPart(address_);
    else if (*tab_ == CDPTabChange::opened)
        description_ = "The page opened a new tab" + addressPart(address_);
    else
        description_ = "The tab the take was on closed";
    description_ += " before this action's input was complete. What was still to come was not sent, so nothing "
                    "aimed at the old page reached the new one. Look at the page before going on.";
}

} // namespace RecordingCore
