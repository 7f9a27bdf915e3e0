#pragma once
// What the recorded window's Accessibility elements say after an action: a bounded read
// of the window (roots, one item per element, children, a breadth-first walk of at most
// 1500 elements, 40 levels and one second) and the answer to the agent's completion
// conditions on it: satisfied, unsatisfied, or unknown when the read cannot tell.
#include "Recorder/RecordingCore/CompletionEvidence.h"
#include "Recorder/RecordingCore/CursorGeometry.h"
#include "Recorder/RecordingKit/AXElement.h"

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace RecordingKit {

class CaptureTarget;

// One element as the agent is shown it.
struct AXObservationItem {
    std::optional<std::string> identifier;
    // Its title, else its description; at most 512 characters.
    std::optional<std::string> label;
    std::optional<std::string> role;
    // At most 4096 characters; never read for a secure text field.
    std::optional<std::string> value;
    std::optional<bool> enabled;
    // Global screen points, top-left origin.
    std::optional<RecordingCore::CoordinateRect> frame;

    static AXObservationItem fromJSON(const RecordingCore::JSONValue& json, const std::string& path);
    RecordingCore::JSONValue json() const;
    bool operator==(const AXObservationItem&) const = default;
};

namespace NativeCompletionProbe {

inline constexpr std::size_t walkLimit = 1500;
inline constexpr std::int64_t walkDepth = 40;
inline constexpr std::size_t labelLimit = 512;
inline constexpr std::size_t valueLimit = 4096;

struct Node {
    AXElement element;
    AXObservationItem item;
};

struct Discovery {
    std::vector<Node> nodes;
    bool complete = false;
};

struct Reading {
    std::vector<AXObservationItem> items;
    bool complete = false;
};

struct Children {
    AXCode code = AXCode::success;
    std::optional<std::vector<AXElement>> list;
};

// The conditions' answer; unknown when the recorded process has gone. Never throws.
RecordingCore::CompletionEvidence evaluate(const RecordingCore::CompletionRequest& request, CaptureTarget& target);
// The conditions' answer on a reading that is already made (element conditions only;
// window conditions need the target).
RecordingCore::CompletionEvidence evaluateElement(const RecordingCore::CompletionPredicate& predicate,
                                                  const Reading& reading);

Reading read(CaptureTarget& target);
Discovery discover(CaptureTarget& target);
// The walk from given roots.
Discovery discover(const AXReader& reader, const std::vector<AXElement>& roots);
std::vector<AXElement> roots(CaptureTarget& target);
std::optional<AXElement> selectedWindow(CaptureTarget& target);

// One element's item; none when its role cannot be read.
std::optional<AXObservationItem> item(const AXReader& reader, const AXElement& element, std::chrono::milliseconds timeout);
// The same for many elements in one round.
std::vector<std::optional<AXObservationItem>> items(const AXReader& reader, const std::vector<AXElement>& elements,
                                                    std::chrono::milliseconds timeout);
// The item of attributes already read.
std::optional<AXObservationItem> item(const AXAttributes& attributes);

// The children to follow: a table, outline or list of more than 100 children by its
// visible rows; else every child.
Children searchChildren(const AXReader& reader, const AXElement& element, const std::optional<std::string>& role,
                        std::chrono::milliseconds timeout);
std::vector<Children> searchChildren(const AXReader& reader, const std::vector<AXElement>& elements,
                                     const std::vector<std::optional<std::string>>& roles,
                                     std::chrono::milliseconds timeout);

// Exact comparison of canonically equivalent texts.
bool sameText(const std::string& a, const std::string& b);

} // namespace NativeCompletionProbe

} // namespace RecordingKit
