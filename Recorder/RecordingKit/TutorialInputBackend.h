#pragma once
// The input backend of a take: how the recording session sends pointer and keyboard input
// to the recorded application, whichever way it is delivered (synthetic X events, or a
// browser page driven through its debugging protocol). Every member runs on the recorder's
// executor; the suspending ones take the running task's context, whose transaction id the
// backend writes into the journal lines of the input it sends.
#include "Recorder/RecordingCore/CursorGeometry.h"
#include "Recorder/RecordingCore/CursorPath.h"
#include "Recorder/RecordingCore/RecorderExecutor.h"
#include "Recorder/RecordingCore/ScrollMotion.h"
#include "Recorder/RecordingCore/TutorialPacing.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace RecordingKit {

// Called with the dispatch name of each input just before it is sent: "pointer.down",
// "pointer.up", "pointer.move", "pointer.drag", "pointer.scroll", "key.down", "key.up" or
// "input".
using DispatchCallback = std::function<void(const std::string&)>;

class TutorialInputBackend {
public:
    using TaskContext = RecordingCore::TaskContext;
    using CursorPoint = RecordingCore::CursorPoint;
    using CursorShape = RecordingCore::CursorShape;
    template <class T = void>
    using Task = RecordingCore::Task<T>;

    virtual ~TutorialInputBackend() = default;

    virtual std::uint64_t emittedEventCount() const = 0;
    virtual bool hasOwnedInput() const = 0;
    virtual bool hasStagedButton() const = 0;
    virtual std::optional<std::string> cleanupFailure() const = 0;
    virtual CursorPoint position() const = 0;
    virtual CursorShape shape() const = 0;
    virtual const RecordingCore::TutorialPacing& pacing() const = 0;
    virtual void setPacing(const RecordingCore::TutorialPacing& pacing) = 0;
    virtual std::optional<std::string> focusLeaseID() const = 0;
    virtual void setFocusLeaseID(std::optional<std::string> id) = 0;
    virtual DispatchCallback willDispatch() const = 0;
    virtual void setWillDispatch(DispatchCallback callback) = 0;

    // Journals the pointer's position and shape ("cursor.snapshot").
    virtual void snapshot(const TaskContext& context) = 0;
    // Sets the shape hint (none clears it) and shows the shape it gives.
    virtual void setShape(const TaskContext& context, std::optional<CursorShape> hint) = 0;
    virtual void restoreCheckpointCursor(const CursorPoint& point, CursorShape shape) = 0;

    virtual Task<> move(const TaskContext& context, CursorPoint point, std::optional<std::int64_t> requestedMilliseconds) = 0;
    virtual Task<> hover(const TaskContext& context, std::vector<RecordingCore::CursorSample> samples) = 0;
    // Button 0 left, 1 right, 2 middle.
    virtual Task<> click(const TaskContext& context, CursorPoint point, std::int64_t button, std::int64_t count,
                         std::vector<std::string> modifierNames, std::optional<std::int64_t> preClickDelay) = 0;
    virtual Task<> type(const TaskContext& context, std::string text, bool clear, bool append) = 0;
    virtual Task<> press(const TaskContext& context, std::vector<std::string> chords, std::int64_t count,
                         std::optional<std::int64_t> delayMilliseconds, std::optional<std::int64_t> holdMilliseconds) = 0;
    virtual Task<> scroll(const TaskContext& context, std::string direction, RecordingCore::ScrollDistance distance,
                          std::optional<std::int64_t> durationMilliseconds) = 0;
    virtual Task<> beginHeldDrag(const TaskContext& context, CursorPoint point, bool right,
                                 std::vector<std::string> modifierNames) = 0;
    virtual Task<> moveHeldDrag(const TaskContext& context, CursorPoint point,
                                std::optional<std::int64_t> requestedMilliseconds) = 0;
    virtual Task<> dropHeldDrag(const TaskContext& context) = 0;
    virtual Task<> requestEscapeCancellation(const TaskContext& context) = 0;
    virtual Task<> releaseVerifiedCancelledDrag(const TaskContext& context) = 0;
    // Never fail: the first release that could not be sent comes back as text.
    virtual Task<std::optional<std::string>> releaseOwnedInputs(const TaskContext& context) = 0;
    virtual Task<std::optional<std::string>> close(const TaskContext& context) = 0;

    // A move paced by its distance.
    Task<> move(const TaskContext& context, CursorPoint point) { return move(context, point, std::nullopt); }
};

} // namespace RecordingKit
