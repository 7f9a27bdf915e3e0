#pragma once
// The microphones around the clip recorder: whether the program may record from them (the
// session's sound server answers), the sound server's sources that record sound (monitors
// of outputs left out), the default one first, and a live level of a chosen one while the
// person prepares a clip.
#include "PlatformKit/System/SerialQueue.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace PlatformKit {
class AppSoundTap;
}

namespace RecordingKit {

enum class MicrophoneAccess { notAsked, granted, denied };
std::string_view toString(MicrophoneAccess);
std::optional<MicrophoneAccess> parseMicrophoneAccess(std::string_view);

namespace MicrophoneAccessState {

// Granted when the session's sound server answers, denied when it cannot be reached (there
// is no one to ask).
MicrophoneAccess current();
// Whether the microphones can be used now; nobody is asked.
bool request();
// Opens the sound settings (PulseAudio Volume Control on its input devices) when they are
// installed; whether they opened is not reported.
void openSystemSettings();

} // namespace MicrophoneAccessState

struct Microphone {
    // The sound server's name of the source, by which a clip records it.
    std::string id;
    std::string name;

    bool operator==(const Microphone&) const = default;

    // The default source first, the others by name; empty without a server.
    static std::vector<Microphone> all();
    static std::optional<Microphone> preferred();
};

class MicrophoneMeter {
public:
    MicrophoneMeter();
    ~MicrophoneMeter();
    MicrophoneMeter(const MicrophoneMeter&) = delete;
    MicrophoneMeter& operator=(const MicrophoneMeter&) = delete;

    // Meters the microphone; nothing when it is metered already, when access is not granted
    // or when no source has the id. Opening the source runs on the meter's queue.
    void start(const std::string& deviceID);
    void stop();
    const std::optional<std::string>& deviceID() const { return deviceID_; }
    // (average power in dB + 50) / 50 within 0 to 1; 0 when stopped.
    float level() const;

    // The level of an average power in dB relative to full scale.
    static float levelOfPower(double decibels);

private:
    std::optional<std::string> deviceID_;
    // The open source, shared with the queue's work.
    std::shared_ptr<std::shared_ptr<PlatformKit::AppSoundTap>> tap_;
    std::shared_ptr<std::atomic<float>> power_;
    PlatformKit::SerialQueue queue_{"wendlorin.microphone.meter"};
};

} // namespace RecordingKit
