#pragma once
// One control of the recorded window found by its Accessibility identifier and/or label,
// proven unique, and remembered so that the next lookup of the same identifier costs one
// short read instead of a walk. On top of it: pressing a control through its own press
// action (never a substitute pointer click), checking that a control holds the keyboard
// focus, completion conditions on single controls, and the small summary of the controls
// around the pointer that an inspection sends. One inspector belongs to each session.
#include "Recorder/RecordingCore/CompletionEvidence.h"
#include "Recorder/RecordingCore/CursorGeometry.h"
#include "Recorder/RecordingKit/AXElement.h"
#include "Recorder/RecordingKit/NativeCompletionProbe.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace RecordingKit {

class CaptureTarget;

class TargetedAXInspector {
public:
    static constexpr std::size_t handleLimit = 32;

    struct Target {
        AXElement element;
        // The identifier the element carried when it was resolved.
        std::optional<std::string> identifier;
    };

    struct Summary {
        std::vector<AXObservationItem> items;
        std::string scope;
        bool complete = false;
        std::int64_t visited = 0;
        bool cacheHit = false;
        std::optional<RecordingCore::CoordinateRect> primaryFrame;
        std::string focusToken;
    };

    std::map<std::string, Target> handles;
    std::optional<Target> lastTarget;
    std::int64_t lastVisited = 0;
    bool lastCacheHit = false;

    // The one control that matches. Throws RecordingError invalid with the selector's problem.
    std::pair<AXElement, AXObservationItem> resolveElement(const std::optional<std::string>& identifier,
                                                           const std::optional<std::string>& label,
                                                           CaptureTarget& target, bool requireEnabled);
    // Presses the control through its press action; willInvoke runs just before the press.
    void press(const std::string& identifier, const std::optional<std::string>& label, CaptureTarget& target,
               const std::function<void()>& willInvoke);
    bool focusMatches(const std::string& identifier, CaptureTarget& target);
    RecordingCore::CompletionEvidence evaluate(const RecordingCore::CompletionRequest& request, CaptureTarget& target);
    Summary summary(CaptureTarget& target, const RecordingCore::CursorPoint& cursor);

    // Forgets every remembered control (a new baseline).
    void reset() {
        handles.clear();
        lastTarget.reset();
    }

    static std::string selectorProblem(const std::optional<std::string>& identifier,
                                       const std::optional<std::string>& label,
                                       const std::vector<AXObservationItem>& matches, bool complete,
                                       bool requireEnabled);

private:
    bool valid(const AXReader& reader, const AXElement& element, CaptureTarget& target);
    std::optional<AXObservationItem> current(const AXReader& reader, const Target& remembered, CaptureTarget& target);
    static bool isInside(const AXReader& reader, const AXElement& inner, const AXElement& outer);
};

} // namespace RecordingKit
