#include "Recorder/RecordingKit/ClipMicrophone.h"

#include "PlatformKit/Sound/AppSoundTap.h"

#include <algorithm>
#include <cmath>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace RecordingKit {

std::string_view toString(MicrophoneAccess access) {
    switch (access) {
    case MicrophoneAccess::notAsked:
        return "notAsked";
    case MicrophoneAccess::granted:
        return "granted";
    case MicrophoneAccess::denied:
        return "denied";
    }
    return "";
}

std::optional<MicrophoneAccess> parseMicrophoneAccess(std::string_view word) {
    for (auto access : {MicrophoneAccess::notAsked, MicrophoneAccess::granted, MicrophoneAccess::denied})
        if (toString(access) == word)
            return access;
    return std::nullopt;
}

namespace MicrophoneAccessState {

MicrophoneAccess current() {
    return PlatformKit::soundSources() ? MicrophoneAccess::granted : MicrophoneAccess::denied;
}

bool request() {
    return current() == MicrophoneAccess::granted;
}

void openSystemSettings() {
    char program[] = "pavucontrol";
    char tab[] = "--tab=4";
    char* arguments[] = {program, tab, nullptr};
    pid_t child = 0;
    if (::posix_spawnp(&child, program, nullptr, nullptr, arguments, environ) != 0)
        return;
    // Reaped when it ends, so that it never lingers as a zombie.
    std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
}

} // namespace MicrophoneAccessState

std::vector<Microphone> Microphone::all() {
    const auto server = PlatformKit::soundSources();
    if (!server)
        return {};
    std::vector<Microphone> list;
    for (const auto& source : server->sources)
        list.push_back({source.name, source.description.empty() ? "Microphone" : source.description});
    std::stable_sort(list.begin(), list.end(), [&](const Microphone& a, const Microphone& b) {
        const bool aDefault = server->defaultSource && a.id == *server->defaultSource;
        const bool bDefault = server->defaultSource && b.id == *server->defaultSource;
        if (aDefault != bDefault)
            return aDefault;
        return a.name < b.name;
    });
    return list;
}

std::optional<Microphone> Microphone::preferred() {
    auto list = all();
    if (list.empty())
        return std::nullopt;
    return list.front();
}

MicrophoneMeter::MicrophoneMeter() = default;

MicrophoneMeter::~MicrophoneMeter() {
    stop();
}

float MicrophoneMeter::levelOfPower(double decibels) {
    if (std::isnan(decibels))
        return 0;
    return static_cast<float>(std::clamp((decibels + 50) / 50, 0.0, 1.0));
}

void MicrophoneMeter::start(const std::string& deviceID) {
    if (deviceID_ == deviceID && tap_)
        return;
    stop();
    if (MicrophoneAccessState::current() != MicrophoneAccess::granted)
        return;
    const auto list = Microphone::all();
    if (std::none_of(list.begin(), list.end(), [&](const Microphone& microphone) { return microphone.id == deviceID; }))
        return;
    auto tap = std::make_shared<std::shared_ptr<PlatformKit::AppSoundTap>>();
    auto power = std::make_shared<std::atomic<float>>(-INFINITY);
    tap_ = tap;
    power_ = power;
    deviceID_ = deviceID;
    queue_.async([tap, power, deviceID] {
        try {
            *tap = std::make_shared<PlatformKit::AppSoundTap>(
                deviceID,
                [power](PlatformKit::SoundFragment fragment) {
                    double squares = 0;
                    for (float sample : fragment.samples)
                        squares += static_cast<double>(sample) * sample;
                    const double mean = fragment.samples.empty() ? 0 : squares / fragment.samples.size();
                    power->store(mean > 0 ? static_cast<float>(10 * std::log10(mean)) : -INFINITY);
                },
                [](const std::string&) {});
        } catch (const std::exception&) {
            // The meter stays at 0.
        }
    });
}

void MicrophoneMeter::stop() {
    if (!tap_)
        return;
    // Closed on the queue, after the opening before it.
    queue_.async([tap = tap_] { tap->reset(); });
    tap_.reset();
    power_.reset();
    deviceID_.reset();
}

float MicrophoneMeter::level() const {
    if (!power_)
        return 0;
    return levelOfPower(power_->load());
}

} // namespace RecordingKit
