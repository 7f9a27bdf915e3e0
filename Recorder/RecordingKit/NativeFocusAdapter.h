#pragma once
// Keyboard focus for a recorded window whose application is not in front, given through
// the X server: the window gets the X input focus without being raised, and gives it back
// to the window manager's active window. The focus records of a take (activation and key
// window) are posted here, each after the caller's hook, and each is one focus request:
// a focused record gives the window the focus, an unfocused one gives it back. The X
// server's refusal code is the record's status.
//
// The server's facilities are looked up once per process: synthetic input (XTEST) is the
// permission to post, X-Resource names the X client of a process (its serial number), and
// the server's own stacking (QueryTree) tells its front process. A missing one is
// reported, never replaced. While the recorded window holds the focus, the person's own
// keys reach it too.
#include "Recorder/RecordingCore/BackgroundConfiguration.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace RecordingKit {

class CaptureTarget;

// The focus operations the background focus coordinator needs.
class NativeFocusAdapting {
public:
    using WillPost = std::function<void()>;
    virtual ~NativeFocusAdapting() = default;

    // Whether posting, the process lookup and the front-process question are all there.
    virtual bool entryPointsAvailable() = 0;
    // Whether the X server's front process is this process.
    virtual bool isWindowServerFrontmost(std::int32_t processID) = 0;
    // Makes the window the focused one of the target's application, first taking the
    // focus records from the window that had the focus before and from `replacing`.
    virtual void focusWindow(CaptureTarget& target, std::uint32_t windowID, std::optional<std::uint32_t> replacing,
                             const WillPost& willPost) = 0;
    // Prepares the take's window for background input by the recipe.
    virtual void prepare(CaptureTarget& target, RecordingCore::NativeFocusRecipe recipe, const WillPost& willPost) = 0;
    // Gives the focus back after window focus; never to a process that has ended.
    virtual void releaseWindow(CaptureTarget& target, const WillPost& willPost) = 0;
    // Gives the focus back after a focus lease (the caller checks that the receiver runs).
    virtual void release(CaptureTarget& target, const WillPost& willPost) = 0;
};

class NativeFocusAdapter final : public NativeFocusAdapting {
public:
    // The X client of a process, as two words (the client's resource base in `low`).
    struct SerialNumber {
        std::uint32_t high = 0;
        std::uint32_t low = 0;
        bool operator==(const SerialNumber&) const = default;
    };

    SerialNumber psn(std::int32_t processID);
    bool isWindowServerFrontmost(std::int32_t processID) override;
    // Posts one focus record (NativeFocusRecord) to the process, after the hook.
    void post(const std::vector<std::uint8_t>& record, std::int32_t processID, const WillPost& willPost);

    bool entryPointsAvailable() override;
    void focusWindow(CaptureTarget& target, std::uint32_t windowID, std::optional<std::uint32_t> replacing,
                     const WillPost& willPost) override;
    void prepare(CaptureTarget& target, RecordingCore::NativeFocusRecipe recipe, const WillPost& willPost) override;
    void releaseWindow(CaptureTarget& target, const WillPost& willPost) override;
    void release(CaptureTarget& target, const WillPost& willPost) override;
};

} // namespace RecordingKit
