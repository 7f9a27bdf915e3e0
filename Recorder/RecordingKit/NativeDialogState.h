#pragma once
// What the agent sees of a native dialog handed over to physical input: whether the keys
// reach its app, the focused element (with a text field's value, never a secure one's),
// whether the focus sits in a sheet inside the dialog, the selected and named files, and
// whether the reading covered the whole dialog.
#include "Recorder/RecordingCore/RecordJSON.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace RecordingKit {

struct NativeDialogState {
    bool keyboardInApp = false;
    std::optional<std::string> focusedRole;
    std::optional<std::string> focusedSubrole;
    std::optional<std::string> focusedValue;
    bool focusInInnerSheet = false;
    std::vector<std::string> selectedFiles;
    // Present only when a file name was asked for.
    std::optional<std::vector<std::string>> namedFiles;
    bool complete = false;

    // The roles whose value may be reported.
    static const std::set<std::string, std::less<>>& textRoles();

    static NativeDialogState fromJSON(const RecordingCore::JSONValue& json, const std::string& path);
    RecordingCore::JSONValue json() const;
    bool operator==(const NativeDialogState&) const = default;
};

} // namespace RecordingKit
