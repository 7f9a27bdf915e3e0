#include "PlatformKit/Sound/AppSoundTap.h"

#include "PlatformKit/System/ProcessInfo.h"

#include <pulse/pulseaudio.h>

#include <atomic>
#include <charconv>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <random>
#include <string_view>
#include <unistd.h>
#include <cstdlib>

namespace PlatformKit {

namespace {

std::int64_t monotonicNow() {
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::optional<pid_t> processOf(const pa_proplist* properties) {
    const char* text = pa_proplist_gets(properties, PA_PROP_APPLICATION_PROCESS_ID);
    if (!text)
        return std::nullopt;
    pid_t pid = 0;
    const std::string_view digits(text);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (error != std::errc() || end != digits.data() + digits.size() || pid < 1)
        return std::nullopt;
    return pid;
}

} // namespace

struct AppSoundTap::State {
    std::set<pid_t> processes;
    FragmentHandler onFragment;
    EndHandler onEnd;
    std::string sinkName;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* record = nullptr;
    std::uint32_t sinkModule = PA_INVALID_INDEX;
    std::uint32_t loopbackModule = PA_INVALID_INDEX;
    std::uint32_t sinkIndex = PA_INVALID_INDEX;
    std::string previousSink;
    // Streams taken over, with the sink each came from.
    std::map<std::uint32_t, std::uint32_t> moved;
    bool stopped = false;
    bool ended = false;
    // The sample clock of the record stream: the recording time of the sample counted 0.
    bool anchored = false;
    std::int64_t anchor = 0;
    std::int64_t counted_ = 0;
    static constexpr std::int64_t reanchorLimit = 30'000'000;
    bool warming = true;
    bool locked = false;
    int settled = 0;
    static constexpr std::int64_t settledLatency = 30'000'000;

    // Whether a process is one of the chosen ones or started by one of them.
    bool wanted(pid_t pid) const {
        for (int depth = 0; depth < 64 && pid > 1; ++depth) {
            if (processes.count(pid))
                return true;
            const auto parent = parentProcessID(pid);
            if (!parent)
                return false;
            pid = *parent;
        }
        return false;
    }

    std::string reason() const {
        return pa_strerror(pa_context_errno(context));
    }

    // Runs with the loop's lock held: waits until a connection or stream is ready, and
    // throws with the server's reason once it can no longer become ready.
    template <class Ready, class Good>
    void awaitReady(Ready ready, Good good, const std::string& failure) {
        while (!ready()) {
            if (!good())
                throw SoundServerError(failure + reason() + ".");
            pa_threaded_mainloop_wait(loop);
        }
    }

    // Runs with the loop's lock held; waits for the operation.
    void wait(pa_operation* operation) {
        if (!operation)
            return;
        while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(loop);
        pa_operation_unref(operation);
    }

    void end(const std::string& why) {
        if (stopped || ended)
            return;
        ended = true;
        if (onEnd)
            onEnd(why);
    }

    // A playback stream to take over, when it is one of the wanted processes'.
    void consider(const pa_sink_input_info* info) {
        if (stopped || !info || info->sink == sinkIndex || info->owner_module == loopbackModule)
            return;
        const auto pid = processOf(info->proplist);
        if (!pid || !wanted(*pid))
            return;
        moved.emplace(info->index, info->sink);
        if (pa_operation* operation = pa_context_move_sink_input_by_index(context, info->index, sinkIndex, nullptr, nullptr))
            pa_operation_unref(operation);
    }

    void connect();
    void shutDown();
    void makeSink();
    void recordFrom(const std::string& source);
    void takeOver();
    void warmUp();

    void read(pa_stream* stream) {
        while (!stopped && pa_stream_readable_size(stream) > 0) {
            const void* data = nullptr;
            std::size_t bytes = 0;
            if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
                return;
            // The first sample of what is waiting was recorded `latency` ago. That reading
            // jitters by milliseconds, while the samples themselves come at an even rate:
            // chunks are timed by counting samples from an anchor, which is set again only
            // when the reading moves away from the count (samples lost in an overrun).
            pa_usec_t latency = 0;
            int negative = 0;
            std::int64_t delay = 0;
            if (pa_stream_get_latency(stream, &latency, &negative) == 0)
                delay = static_cast<std::int64_t>(latency) * 1000 * (negative ? -1 : 1);
            const std::int64_t stamped = monotonicNow() - delay;
            if (warming) {
                // A new sink renders long blocks until the record stream's short latency
                // reaches it, and its chunks then come in bursts with no useful timing.
                // They are dropped until a few in a row arrive as they are recorded.
                settled = std::abs(delay) < settledLatency ? settled + 1 : 0;
                warming = settled < 5;
                pa_stream_drop(stream);
                continue;
            }
            const std::int64_t counted = anchor + counted_ * 1'000'000'000 / 48000;
            if (!anchored || stamped - counted > reanchorLimit || counted - stamped > reanchorLimit) {
                anchored = true;
                anchor = stamped;
                counted_ = 0;
            }
            const std::int64_t time = anchor + counted_ * 1'000'000'000 / 48000;
            counted_ += static_cast<std::int64_t>(bytes / sizeof(float));
            if (data) {
                SoundFragment fragment;
                fragment.hostTime = time;
                fragment.sampleRate = sampleRate;
                fragment.samples.resize(bytes / sizeof(float));
                std::memcpy(fragment.samples.data(), data, fragment.samples.size() * sizeof(float));
                if (onFragment)
                    onFragment(std::move(fragment));
            }
            pa_stream_drop(stream);
        }
    }
};

// Connects to the sound server; the loop runs and its lock is held when this returns.
void AppSoundTap::State::connect() {
    State& s = *this;
    s.loop = pa_threaded_mainloop_new();
    if (!s.loop)
        throw SoundServerError("Cannot start the sound server connection.");
    s.context = pa_context_new(pa_threaded_mainloop_get_api(s.loop), "Wendlorin app sound");
    if (!s.context) {
        pa_threaded_mainloop_free(s.loop);
        s.loop = nullptr;
        throw SoundServerError("Cannot start the sound server connection.");
    }
    pa_context_set_state_callback(
        s.context,
        [](pa_context* context, void* data) {
            auto& state = *static_cast<State*>(data);
            const pa_context_state_t now = pa_context_get_state(context);
            if (now == PA_CONTEXT_FAILED || now == PA_CONTEXT_TERMINATED)
                state.end("The sound server connection ended: " + state.reason() + ".");
            pa_threaded_mainloop_signal(state.loop, 0);
        },
        &s);
    if (pa_context_connect(s.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        throw SoundServerError("Cannot reach the sound server: " + s.reason() + ".");
    pa_threaded_mainloop_lock(s.loop);
    locked = true;
    if (pa_threaded_mainloop_start(s.loop) < 0)
        throw SoundServerError("Cannot start the sound server connection.");
    s.awaitReady([&] { return pa_context_get_state(s.context) == PA_CONTEXT_READY; },
                 [&] { return PA_CONTEXT_IS_GOOD(pa_context_get_state(s.context)) != 0; },
                 "Cannot reach the sound server: ");
}

// The sink of the tap and its loopback; with the loop's lock held.
void AppSoundTap::State::makeSink() {
    State& s = *this;
    s.wait(pa_context_get_server_info(
        s.context,
        [](pa_context*, const pa_server_info* info, void* data) {
            auto& state = *static_cast<State*>(data);
            if (info && info->default_sink_name)
                state.previousSink = info->default_sink_name;
            pa_threaded_mainloop_signal(state.loop, 0);
        },
        &s));

    auto load = [&](const std::string& module, const std::string& arguments) {
        struct Result {
            State* state;
            std::uint32_t index = PA_INVALID_INDEX;
        } result{&s};
        s.wait(pa_context_load_module(
            s.context, module.c_str(), arguments.c_str(),
            [](pa_context*, std::uint32_t index, void* data) {
                auto& loaded = *static_cast<Result*>(data);
                loaded.index = index;
                pa_threaded_mainloop_signal(loaded.state->loop, 0);
            },
            &result));
        if (result.index == PA_INVALID_INDEX)
            throw SoundServerError("The sound server refused " + module + ": " + s.reason() + ".");
        return result.index;
    };
    s.sinkModule = load("module-null-sink", "sink_name=" + s.sinkName +
                                                " format=float32le rate=48000 channels=1"
                                                " sink_properties=device.description=Wendlorin-app-sound");
    s.wait(pa_context_get_sink_info_by_name(
        s.context, s.sinkName.c_str(),
        [](pa_context*, const pa_sink_info* info, int, void* data) {
            auto& state = *static_cast<State*>(data);
            if (info)
                state.sinkIndex = info->index;
            pa_threaded_mainloop_signal(state.loop, 0);
        },
        &s));
    if (s.sinkIndex == PA_INVALID_INDEX)
        throw SoundServerError("The sound server did not make the app sound sink.");
    // The person keeps hearing the apps on the sink they played to.
    if (!s.previousSink.empty() && s.previousSink != s.sinkName)
        s.loopbackModule = load("module-loopback", "source=" + s.sinkName + ".monitor sink=" + s.previousSink +
                                                       " latency_msec=20 source_dont_move=true sink_dont_move=true");
}

// The record stream on a source; with the loop's lock held.
void AppSoundTap::State::recordFrom(const std::string& source) {
    State& s = *this;
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, 48000, 1};
    s.record = pa_stream_new(s.context, "Wendlorin app sound", &spec, nullptr);
    if (!s.record)
        throw SoundServerError("Cannot record from the sound server: " + s.reason() + ".");
    pa_stream_set_read_callback(
        s.record, [](pa_stream* stream, std::size_t, void* data) { static_cast<State*>(data)->read(stream); }, &s);
    pa_stream_set_state_callback(
        s.record,
        [](pa_stream* stream, void* data) {
            auto& state = *static_cast<State*>(data);
            if (pa_stream_get_state(stream) == PA_STREAM_FAILED)
                state.end("The sound recording failed: " + state.reason() + ".");
            pa_threaded_mainloop_signal(state.loop, 0);
        },
        &s);
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(20000, &spec));
    if (pa_stream_connect_record(s.record, source.c_str(), &buffer,
                                 static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                                                PA_STREAM_INTERPOLATE_TIMING)) < 0)
        throw SoundServerError("Cannot record from the sound server: " + s.reason() + ".");
    s.awaitReady([&] { return pa_stream_get_state(s.record) == PA_STREAM_READY; },
                 [&] { return PA_STREAM_IS_GOOD(pa_stream_get_state(s.record)) != 0; },
                 "Cannot record from the sound server: ");
}

// The wanted processes' streams, those opened from now on and those already playing; with
// the loop's lock held.
void AppSoundTap::State::takeOver() {
    State& s = *this;
    pa_context_set_subscribe_callback(
        s.context,
        [](pa_context* context, pa_subscription_event_type_t type, std::uint32_t index, void* data) {
            auto& state = *static_cast<State*>(data);
            if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SINK_INPUT ||
                (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) != PA_SUBSCRIPTION_EVENT_NEW || state.stopped)
                return;
            if (pa_operation* operation = pa_context_get_sink_input_info(
                    context, index,
                    [](pa_context*, const pa_sink_input_info* info, int, void* inner) {
                        static_cast<State*>(inner)->consider(info);
                    },
                    &state))
                pa_operation_unref(operation);
        },
        &s);
    s.wait(pa_context_subscribe(
        s.context, PA_SUBSCRIPTION_MASK_SINK_INPUT,
        [](pa_context*, int, void* data) { pa_threaded_mainloop_signal(static_cast<State*>(data)->loop, 0); }, &s));
    s.wait(pa_context_get_sink_input_info_list(
        s.context,
        [](pa_context*, const pa_sink_input_info* info, int last, void* data) {
            auto& state = *static_cast<State*>(data);
            if (last)
                pa_threaded_mainloop_signal(state.loop, 0);
            else
                state.consider(info);
        },
        &s));
}

// Waits, without the loop's lock, until the source delivers in real time (see read()),
// within 5 s.
void AppSoundTap::State::warmUp() {
    State& s = *this;
    pa_threaded_mainloop_unlock(s.loop);
    locked = false;
    for (int waited = 0; waited < 500; ++waited) {
        pa_threaded_mainloop_lock(s.loop);
        const bool ready = !s.warming || s.ended;
        pa_threaded_mainloop_unlock(s.loop);
        if (ready)
            break;
        ::usleep(10'000);
    }
    pa_threaded_mainloop_lock(s.loop);
    s.warming = false;
    pa_threaded_mainloop_unlock(s.loop);
}

AppSoundTap::AppSoundTap(std::set<pid_t> processes, FragmentHandler onFragment, EndHandler onEnd)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.processes = std::move(processes);
    s.onFragment = std::move(onFragment);
    s.onEnd = std::move(onEnd);
    std::random_device random;
    s.sinkName = "wendlorin-app-sound-" + std::to_string(::getpid()) + "-" + std::to_string(random() % 1000000);
    try {
        s.connect();
        s.makeSink();
        // The record stream first, so that no sound of a stream taken over is missed.
        s.recordFrom(s.sinkName + ".monitor");
        s.takeOver();
        s.warmUp();
    } catch (...) {
        if (s.locked)
            pa_threaded_mainloop_unlock(s.loop);
        s.locked = false;
        stop();
        throw;
    }
}

AppSoundTap::AppSoundTap(const std::string& source, FragmentHandler onFragment, EndHandler onEnd)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.onFragment = std::move(onFragment);
    s.onEnd = std::move(onEnd);
    try {
        s.connect();
        s.recordFrom(source);
        s.warmUp();
    } catch (...) {
        if (s.locked)
            pa_threaded_mainloop_unlock(s.loop);
        s.locked = false;
        stop();
        throw;
    }
}

AppSoundTap::~AppSoundTap() {
    stop();
}

std::optional<SoundSources> soundSources() {
    struct Listing {
        AppSoundTap::State* state;
        SoundSources result;
    };
    auto state = std::make_unique<AppSoundTap::State>();
    AppSoundTap::State& s = *state;
    Listing listing{&s, {}};
    bool reached = false;
    try {
        s.connect();
        s.wait(pa_context_get_server_info(
            s.context,
            [](pa_context*, const pa_server_info* info, void* data) {
                auto& list = *static_cast<Listing*>(data);
                if (info && info->default_source_name)
                    list.result.defaultSource = info->default_source_name;
                pa_threaded_mainloop_signal(list.state->loop, 0);
            },
            &listing));
        s.wait(pa_context_get_source_info_list(
            s.context,
            [](pa_context*, const pa_source_info* info, int last, void* data) {
                auto& list = *static_cast<Listing*>(data);
                if (last) {
                    pa_threaded_mainloop_signal(list.state->loop, 0);
                    return;
                }
                if (info && info->name && info->monitor_of_sink == PA_INVALID_INDEX)
                    list.result.sources.push_back({info->name, info->description ? info->description : ""});
            },
            &listing));
        reached = true;
    } catch (const SoundServerError&) {
    }
    if (s.locked)
        pa_threaded_mainloop_unlock(s.loop);
    s.locked = false;
    s.shutDown();
    if (!reached)
        return std::nullopt;
    return listing.result;
}

const std::string& AppSoundTap::sinkName() const {
    return state_->sinkName;
}

void AppSoundTap::State::shutDown() {
    State& s = *this;
    if (!s.loop)
        return;
    pa_threaded_mainloop_lock(s.loop);
    s.stopped = true;
    if (s.record) {
        pa_stream_set_read_callback(s.record, nullptr, nullptr);
        pa_stream_set_state_callback(s.record, nullptr, nullptr);
        pa_stream_disconnect(s.record);
        pa_stream_unref(s.record);
        s.record = nullptr;
    }
    if (s.context && pa_context_get_state(s.context) == PA_CONTEXT_READY) {
        pa_context_set_subscribe_callback(s.context, nullptr, nullptr);
        for (const auto& taken : s.moved) {
            const std::uint32_t stream = taken.first;
            const std::uint32_t sink = taken.second;
            s.wait(pa_context_move_sink_input_by_index(
                s.context, stream, sink,
                [](pa_context*, int, void* data) { pa_threaded_mainloop_signal(static_cast<State*>(data)->loop, 0); },
                &s));
        }
        for (std::uint32_t module : {s.loopbackModule, s.sinkModule})
            if (module != PA_INVALID_INDEX)
                s.wait(pa_context_unload_module(
                    s.context, module,
                    [](pa_context*, int, void* data) { pa_threaded_mainloop_signal(static_cast<State*>(data)->loop, 0); },
                    &s));
    }
    if (s.context) {
        pa_context_set_state_callback(s.context, nullptr, nullptr);
        pa_context_disconnect(s.context);
    }
    pa_threaded_mainloop_unlock(s.loop);
    pa_threaded_mainloop_stop(s.loop);
    if (s.context)
        pa_context_unref(s.context);
    pa_threaded_mainloop_free(s.loop);
    s.context = nullptr;
    s.loop = nullptr;
}

void AppSoundTap::stop() {
    state_->shutDown();
}

} // namespace PlatformKit
