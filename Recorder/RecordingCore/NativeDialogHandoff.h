#pragma once
// A browser take lends its input, for a bounded interval, to the physical pointer and
// keyboard on one exact native dialog of the browser (an open, save or print dialog that
// the page route cannot reach), and then returns to the page. The handoff is the pure
// state machine of that exchange: which route may send input, which dialog is the target,
// how the dialog is filmed and why the last attempt failed. It performs nothing itself;
// the session asks it before each step and tells it the outcome. Also here: how the
// dialog is filmed, and where a dialog filmed by its own stream lies in the take's frame.
#include "Recorder/RecordingCore/CaptureTransform.h"
#include "Recorder/RecordingCore/RecordJSON.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace RecordingCore {

// One exact dialog window: its process, window and the process's start (seconds since
// 2001-01-01T00:00:00Z), so that a reused process ID is not taken for the same process.
struct NativeDialogIdentity {
    std::int32_t processID = 0;
    std::uint32_t windowID = 0;
    double processStart = 0;

    static NativeDialogIdentity fromJSON(const JSONValue& json, const std::string& path, DateForm dates);
    JSONValue json(DateForm dates) const;

    bool operator==(const NativeDialogIdentity&) const = default;
};

// Why the dialog could not be brought to the front for physical input.
struct NativeDialogRejection {
    std::string code;
    std::string detail;
    std::optional<std::string> selectedRole;
    std::optional<std::uint32_t> sheetOf;
    std::optional<std::int32_t> frontmostProcessID;
    std::optional<std::uint32_t> focusedWindowID;
    std::optional<std::string> focusedRole;

    // The detail cut to its first 1,024 characters; the optional fields empty.
    static NativeDialogRejection make(std::string code, std::string_view detail);

    static NativeDialogRejection fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const NativeDialogRejection&) const = default;
};

enum class NativeDialogPhase { cdp, entering, native, returning, recoveryRequired };
std::string_view toString(NativeDialogPhase);
std::optional<NativeDialogPhase> parseNativeDialogPhase(std::string_view);

// How the dialog is filmed: by the take's own stream (it lies inside the filmed window),
// or by a stream of its own laid into the take's frame.
enum class NativeDialogCapture { take, dialog };
std::string_view toString(NativeDialogCapture);
std::optional<NativeDialogCapture> parseNativeDialogCapture(std::string_view);

// The take's stream films the dialog when it is the take's window, or a sheet of it that
// lies inside the filmed area with a point of tolerance; otherwise the dialog gets its own.
NativeDialogCapture chooseNativeDialogCapture(std::uint32_t selectedWindow, std::optional<std::uint32_t> sheetOf,
                                              const CoordinateRect& selectedFrame, std::uint32_t takeWindow,
                                              const CoordinateRect& takeArea);

class NativeDialogHandoff {
public:
    // Enabled exactly for a browser take in hybrid input mode; a disabled handoff stays in
    // the page route.
    explicit NativeDialogHandoff(bool enabled);

    bool enabled() const { return enabled_; }
    NativeDialogPhase phase() const { return phase_; }
    const std::optional<NativeDialogIdentity>& target() const { return target_; }
    std::uint64_t epoch() const { return epoch_; }
    const std::optional<std::string>& failure() const { return failure_; }
    const std::optional<NativeDialogRejection>& rejection() const { return rejection_; }
    const std::optional<NativeDialogCapture>& capture() const { return capture_; }

    // The page route is armed (no handoff under way).
    bool permitsCDP() const;
    // The physical route is armed on the target dialog.
    bool permitsNative() const;

    // Every refused operation throws RecordingError and leaves the value unchanged:
    // invalid for a begin or return the agent can change, staleOperation for a step that
    // another transition overtook.
    void begin(const NativeDialogIdentity& target, bool confirmed, bool heldInput);
    void didEnterNative(NativeDialogCapture capture);
    void beginReturn(bool confirmed, bool heldInput);
    void didReturnToCDP();
    // Never refuses: the reason is cut to its first 4,096 characters.
    void fail(std::string_view reason, std::optional<NativeDialogRejection> rejection);

    // The take's status label while the physical route is armed, before the take ends.
    std::optional<std::string> statusLabelOverride(bool isFinished, bool isFinalizing,
                                                   const std::optional<std::string>& captureIssue) const;

    // Reading checks types and required keys only, not the transition rules.
    static NativeDialogHandoff fromJSON(const JSONValue& json, const std::string& path, DateForm dates);
    JSONValue json(DateForm dates) const;

    bool operator==(const NativeDialogHandoff&) const = default;

private:
    bool enabled_;
    NativeDialogPhase phase_ = NativeDialogPhase::cdp;
    std::optional<NativeDialogIdentity> target_;
    std::uint64_t epoch_ = 0;
    std::optional<std::string> failure_;
    std::optional<NativeDialogRejection> rejection_;
    std::optional<NativeDialogCapture> capture_;
};

// Where a dialog filmed by its own stream lies in the take's frame: shrunk to fit but
// never enlarged, centred, and how screen points map to the frame's pixels meanwhile.
struct NativeDialogCaptureLayout {
    CaptureTransform source;
    CoordinateRect destination;
    double pixelScale = 1;
    CaptureTransform cursorTransform;

    // Throws RecordingError invalid for an output outside 16 to 16,384 pixels a side or
    // above 80,000,000 pixels, or a source without pixels ("Invalid native-dialog output
    // canvas."), a source whose point size gives no mapping ("Invalid dialog cursor
    // mapping.") and a pointer mapping that is not finite ("Invalid capture geometry.").
    static NativeDialogCaptureLayout make(const CaptureTransform& source, std::int64_t outputWidth,
                                          std::int64_t outputHeight);

    static NativeDialogCaptureLayout fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const NativeDialogCaptureLayout&) const = default;
};

} // namespace RecordingCore
