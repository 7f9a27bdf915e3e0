#pragma once
// The keyboard focus of one take whose input goes to a window whose application is not in
// front. With a lease strategy (validated, experimental) it prepares a focus lease before
// each action or held drag, checks before every dispatched event that the lease still
// belongs to the action and that the receiver has not come to the front, and gives the
// focus back after the action; with the window strategy it holds the focus on the recorded
// window for the whole take. While a lease exists its recovery ticket is on disk. Every
// step is journalled; the preparation evidence goes into receipts and the status report.
//
// One coordinator per take, used on the recorder's executor only.
#include "Recorder/RecordingCore/BackgroundFocusLease.h"
#include "Recorder/RecordingCore/JournalEvent.h"
#include "Recorder/RecordingCore/PointerActionEvidence.h"
#include "Recorder/RecordingCore/RecorderExecutor.h"
#include "Recorder/RecordingKit/NativeFocusAdapter.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace RecordingKit {

class CaptureTarget;

class BackgroundFocusCoordinator {
public:
    using Record = std::function<void(RecordingCore::JournalEvent)>;

    BackgroundFocusCoordinator(CaptureTarget& target, std::string sessionID, NativeFocusAdapting& adapter,
                               Record record);

    // The take can prepare focus: always for none and window, else only with every entry point.
    bool available();
    // A lease waits for recovery: background input is unavailable meanwhile.
    bool recoveryRequired() const;

    // Notes a change of the frontmost application.
    void sampleForeground();
    // Prepares focus before an action's background input (with the id of a held drag that continues).
    RecordingCore::Task<void> prepare(std::string actionID, std::optional<std::string> dragID);
    // Window strategy: gives the recorded window the keyboard focus for the take; never fails.
    RecordingCore::Task<void> holdWindowFocus();
    // Window strategy: gives the focus back; never fails.
    void releaseWindowFocus();
    // Keeps the lease for a held drag.
    void retainForDrag(const std::string& dragID);
    // The check before each dispatched event.
    void validate(const std::string& actionID, const std::optional<std::string>& dragID);
    // Gives the focus back after an action: none, or the text of a cleanup that failed.
    std::optional<std::string> release(bool heldInput);
    // Forgets a lease in recovery after the person reset the target by hand.
    void acknowledgeManualReset(bool heldInput);

    const std::optional<RecordingCore::BackgroundFocusLease>& lease() const { return lease_; }
    const RecordingCore::FocusPreparationEvidence& preparationEvidence() const { return preparationEvidence_; }
    std::uint64_t preparationRevision() const { return preparationRevision_; }
    std::uint64_t foregroundGeneration() const { return foregroundGeneration_; }
    const RecordingCore::BackgroundConfiguration& configuration() const { return configuration_; }
    bool windowFocusHeld() const { return windowFocusHeld_; }
    const std::optional<std::uint32_t>& recordsWindow() const { return recordsWindow_; }
    // The session may preset the window adopted when the take opened.
    void setRecordsWindow(std::optional<std::uint32_t> window) { recordsWindow_ = window; }

private:
    void willPost();
    void log(const std::string& kind);
    void logWindow(const std::string& kind, const std::optional<std::string>& details);
    void evidence(RecordingCore::FocusPreparationSequenceState state, bool timed);
    void writeTicket();
    std::optional<std::int32_t> frontmost() const;
    bool strategyUsesLease() const;

    CaptureTarget& target_;
    NativeFocusAdapting& adapter_;
    std::string sessionID_;
    Record record_;
    std::optional<RecordingCore::BackgroundFocusLease> lease_;
    std::uint64_t foregroundGeneration_ = 0;
    std::optional<std::int32_t> lastForegroundPID_;
    std::uint64_t preparationRevision_ = 0;
    RecordingCore::FocusPreparationEvidence preparationEvidence_;
    bool preparedWhileTargetInactive_ = false;
    RecordingCore::BackgroundConfiguration configuration_;
    bool windowFocusHeld_ = false;
    std::optional<std::uint32_t> recordsWindow_;
    bool windowFocusUnavailableNoted_ = false;
};

} // namespace RecordingKit
