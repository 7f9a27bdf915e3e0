#pragma once
// Confirms that a held drag's cancellation really happened after it was asked for: the
// cancellation check must have been unsatisfied before the request and the cancel input
// must have gone out, and then the check must hold in consecutive samples.
#include "Recorder/RecordingCore/CompletionEvidence.h"

namespace RecordingCore {

class CancellationEvidenceGate {
public:
    // The required samples are held to 1 to 10.
    CancellationEvidenceGate(CompletionEvidence beforeRequest, std::int64_t requiredSamples)
        : before_(beforeRequest), tracker_(requiredSamples) {}

    void didSendEscape() { sent_ = true; }
    // Whether the cancellation counts as confirmed with this sample; nothing counts before
    // the cancel input went out or when the check was not unsatisfied before the request.
    bool add(CompletionEvidence sample) {
        if (!sent_ || before_ != CompletionEvidence::unsatisfied)
            return false;
        return tracker_.add(sample);
    }

    CompletionEvidence before() const { return before_; }
    bool sent() const { return sent_; }
    const CompletionEvidenceTracker& tracker() const { return tracker_; }

private:
    CompletionEvidence before_;
    bool sent_ = false;
    CompletionEvidenceTracker tracker_;
};

} // namespace RecordingCore
