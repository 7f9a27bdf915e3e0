#include "Recorder/RecordingKit/AppAudioCapture.h"

#include "DodedaZid/JSON/JSNumbers.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Sound/AppSoundTap.h"
#include "PlatformKit/X11/RunningApplications.h"
#include "PlatformKit/X11/X11WindowSystem.h"
#include "PlatformKit/System/SystemError.h"
#include "Recorder/RecordingCore/RecorderText.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RecordingKit {

using namespace RecordingCore;

namespace {

constexpr std::int64_t second = 1'000'000'000;
// An info file is a few lines; anything larger is not one.
constexpr std::uint64_t maximumInfoBytes = 1 << 20;
constexpr std::uint64_t maximumMapBytes = 64 << 20;

std::string systemText(int error) {
    return std::strerror(error);
}

// The mono mixdown of a chunk of 32-bit float samples.
std::vector<float> mixdown(const SoundChunk& chunk) {
    const std::size_t channels = static_cast<std::size_t>(std::max(chunk.channels, 1));
    std::vector<float> samples;
    auto valueAt = [](const std::vector<std::uint8_t>& buffer, std::size_t i) {
        float value;
        std::memcpy(&value, buffer.data() + 4 * i, 4);
        return value;
    };
    if (chunk.interleaved && !chunk.buffers.empty() && !chunk.buffers.front().empty()) {
        const auto& buffer = chunk.buffers.front();
        const std::size_t frames = buffer.size() / 4 / channels;
        samples.resize(frames);
        for (std::size_t i = 0; i < frames; ++i) {
            float sum = 0;
            for (std::size_t c = 0; c < channels; ++c)
                sum += valueAt(buffer, i * channels + c);
            samples[i] = sum / static_cast<float>(channels);
        }
        return samples;
    }
    std::size_t count = 0;
    for (std::size_t b = 0; b < chunk.buffers.size(); ++b)
        count = b == 0 ? chunk.buffers[b].size() / 4 : std::min(count, chunk.buffers[b].size() / 4);
    samples.assign(count, 0.0f);
    const auto share = static_cast<float>(chunk.buffers.size());
    for (const auto& buffer : chunk.buffers)
        if (!buffer.empty())
            for (std::size_t i = 0; i < count; ++i)
                samples[i] += valueAt(buffer, i) / share;
    return samples;
}

// Rounds half away from zero; none beyond 64 bits or for a value that is not a number.
std::optional<std::int64_t> rounded(double value) {
    return DodedaZid::checkedInt64(std::round(value));
}

} // namespace

AppAudioCapture::Info AppAudioCapture::Info::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    Info info;
    info.startHostNs = reader.optionalInt64("startHostNs");
    info.sampleRate = reader.requiredNumber("sampleRate");
    info.samples = reader.requiredInt64("samples");
    info.peak = static_cast<float>(reader.requiredNumber("peak"));
    info.apps = reader.requiredStrings("apps");
    info.error = reader.optionalString("error");
    return info;
}

JSONValue AppAudioCapture::Info::json() const {
    RecordWriter writer;
    if (startHostNs)
        writer.set("startHostNs", jsonInteger(*startHostNs));
    writer.set("sampleRate", JSONValue(sampleRate))
        .set("samples", jsonInteger(samples))
        .set("peak", JSONValue(static_cast<double>(peak)));
    JSONValue::Array list;
    for (const auto& app : apps)
        list.emplace_back(app);
    writer.set("apps", JSONValue(std::move(list)));
    writer.setIfPresent("error", error);
    return writer;
}

AppAudioCapture::AppAudioCapture(std::filesystem::path directory, std::vector<std::string> apps)
    : directory_(std::move(directory)) {
    const std::filesystem::path file = directory_ / samplesName;
    // A new file, never an earlier one or whatever a link points at.
    if (::unlink(file.c_str()) != 0 && errno != ENOENT)
        throw RecordingError::io("Cannot create the app sound file.");
    handle_ = PlatformKit::FileDescriptor(
        ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!handle_.isOpen())
        throw RecordingError::io("Cannot create the app sound file.");
    std::sort(apps.begin(), apps.end());
    info_.apps = std::move(apps);
}

std::unique_ptr<AppAudioCapture> AppAudioCapture::start(const std::set<std::int32_t>& processIDs, std::uint32_t,
                                                        const std::filesystem::path& directory) {
    // The identifiers of the wanted processes' applications, as the window system names
    // them; a process without a window adds none but is still captured.
    std::set<std::string> identifiers;
    try {
        PlatformKit::X11WindowSystem windows;
        for (const auto& application : PlatformKit::runningApplications(windows.windows()))
            if (processIDs.count(application.processID) && !application.bundleID.empty())
                identifiers.insert(application.bundleID);
    } catch (const std::exception&) {
        // No window system: the capture names no application.
    }
    auto capture = std::make_unique<AppAudioCapture>(directory,
                                                     std::vector<std::string>(identifiers.begin(), identifiers.end()));
    AppAudioCapture* target = capture.get();
    try {
        auto tap = std::make_shared<PlatformKit::AppSoundTap>(
            std::set<pid_t>(processIDs.begin(), processIDs.end()),
            [target](PlatformKit::SoundFragment fragment) {
                SoundChunk chunk;
                chunk.hostTime = fragment.hostTime;
                chunk.sampleRate = fragment.sampleRate;
                chunk.buffers.emplace_back(fragment.samples.size() * sizeof(float));
                std::memcpy(chunk.buffers.back().data(), fragment.samples.data(), chunk.buffers.back().size());
                target->take(std::move(chunk));
            },
            [target](const std::string& why) { target->sourceStopped(why); });
        capture->stopSource_ = [tap] { tap->stop(); };
    } catch (const PlatformKit::SoundServerError& error) {
        capture->handle_.reset();
        ::unlink((directory / samplesName).c_str());
        throw RecordingError::io(error.what());
    }
    return capture;
}

AppAudioCapture::~AppAudioCapture() {
    if (stopSource_)
        std::exchange(stopSource_, nullptr)();
}

void AppAudioCapture::take(SoundChunk chunk) {
    queue_.async([this, chunk = std::move(chunk)] { intake(chunk); });
}

void AppAudioCapture::sourceStopped(const std::string& description) {
    queue_.async([this, description] {
        if (!info_.error)
            info_.error = "The app's sound stopped: " + description;
    });
}

void AppAudioCapture::intake(const SoundChunk& chunk) {
    if (info_.error || !handle_.isOpen())
        return;
    if (!chunk.floatSamples || chunk.bitsPerChannel != 32) {
        info_.error = "The app's sound arrived in a format the recorder cannot read.";
        return;
    }
    const std::vector<float> samples = mixdown(chunk);
    if (samples.empty())
        return;
    if (!info_.startHostNs) {
        info_.startHostNs = chunk.hostTime;
        if (chunk.sampleRate > 0 && std::isfinite(chunk.sampleRate))
            info_.sampleRate = chunk.sampleRate;
        tolerance_ = DodedaZid::checkedInt64(std::trunc(info_.sampleRate * 0.002)).value_or(96);
    }
    const double offset = static_cast<double>(chunk.hostTime) - static_cast<double>(*info_.startHostNs);
    const std::int64_t expected = rounded(offset * info_.sampleRate / static_cast<double>(second)).value_or(0);
    const std::int64_t written = info_.samples;
    std::size_t skip = 0;
    if (expected > written + tolerance_) {
        // A gap: silence up to where this chunk belongs, in bounded pieces.
        const std::vector<float> silence(4800, 0.0f);
        for (std::int64_t left = expected - written; left > 0 && !info_.error;) {
            const std::size_t piece = static_cast<std::size_t>(std::min<std::int64_t>(left, 4800));
            write(silence.data(), piece);
            left -= static_cast<std::int64_t>(piece);
        }
    } else if (expected < written - tolerance_) {
        skip = static_cast<std::size_t>(std::min<std::int64_t>(written - expected, static_cast<std::int64_t>(samples.size())));
    }
    if (info_.error || skip == samples.size())
        return;
    for (std::size_t i = skip; i < samples.size(); ++i)
        // Not-a-number and infinite samples leave the peak alone: an infinite peak could not
        // be written to the info file, and the take's sound would be lost with it.
        if (std::isfinite(samples[i]))
            info_.peak = std::max(info_.peak, std::fabs(samples[i]));
    write(samples.data() + skip, samples.size() - skip);
}

void AppAudioCapture::write(const float* samples, std::size_t count) {
    if (count == 0)
        return;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(samples);
    std::size_t left = count * sizeof(float);
    while (left > 0) {
        const ssize_t done = ::write(handle_.get(), bytes, left);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            info_.error = "The app's sound could not be written: " + systemText(errno);
            return;
        }
        bytes += done;
        left -= static_cast<std::size_t>(done);
    }
    info_.samples += static_cast<std::int64_t>(count);
}

void AppAudioCapture::close() {
    handle_.reset();
    try {
        PlatformKit::writeFileAtomically(directory_ / infoName, encodePretty(info_.json()), 0600);
    } catch (...) {
        // The capture's outcome is in the returned info; a missing info file means the
        // take's export finds no app sound.
    }
}

AppAudioCapture::Info AppAudioCapture::stop() {
    if (stopSource_)
        std::exchange(stopSource_, nullptr)();
    Info copy;
    queue_.sync([&] {
        close();
        copy = info_;
    });
    return copy;
}

std::optional<AppAudioReport> AppAudioCapture::exportSound(const std::filesystem::path& directory,
                                                           const std::vector<RecordingInterval>& intervals) {
    std::string infoText;
    try {
        infoText = PlatformKit::readRegularFile(directory / infoName, maximumInfoBytes);
    } catch (...) {
        return std::nullopt;
    }
    const Info info = Info::fromJSON(parseRecordText(infoText, std::string(infoName)), std::string(infoName));
    AppAudioReport report;
    report.file = std::string(soundName);
    report.apps = info.apps;
    report.error = info.error;
    if (info.peak > 0 && std::isfinite(info.peak))
        report.peakDb = std::round(20 * std::log10(static_cast<double>(info.peak)) * 10) / 10;

    const std::filesystem::path wave = directory / soundName;
    std::error_code missing;
    if (std::filesystem::exists(std::filesystem::symlink_status(wave, missing)))
        return report;

    const JSONValue map = parseRecordText(PlatformKit::readRegularFile(directory / "export-map.json", maximumMapBytes),
                                          "export-map.json");
    const JSONValue::Array* rows = map.arrayValue();
    if (!rows)
        throw RecordingError::invalid("export-map.json: must be an array of objects whose values are strings.");
    std::vector<CursorExportSpan> spans;
    std::int64_t end = 0;
    for (std::size_t i = 0; i < rows->size(); ++i) {
        const std::string path = "export-map.json[" + std::to_string(i) + "]";
        const JSONObject& row = objectOf((*rows)[i], path);
        for (const auto& key : row.keys())
            if (!row.get(key)->isString())
                throw RecordingError::invalid(path + "." + key + ": must be a string.");
        auto integer = [&](std::string_view key) {
            const JSONValue* value = row.get(key);
            const auto number = value ? decimalInteger(*value->stringValue()) : std::nullopt;
            if (!number)
                throw RecordingError::invalid("Malformed video export map.");
            return *number;
        };
        CursorExportSpan span{integer("scene"), integer("recordingStartNs"), integer("exportStartNs"),
                              integer("durationNs")};
        // Times that overflow when added are no map of a real movie: the span's end, and
        // the recording times of its first and last sample.
        std::int64_t spanEnd = 0;
        if (__builtin_add_overflow(span.exportStart, span.duration, &spanEnd))
            throw RecordingError::invalid("Malformed video export map.");
        const __int128 shift = static_cast<__int128>(span.recordingStart) - span.exportStart;
        for (const __int128 time : {shift, shift + std::max<std::int64_t>(spanEnd, 0)})
            if (time < INT64_MIN || time > INT64_MAX)
                throw RecordingError::invalid("Malformed video export map.");
        end = std::max(end, spanEnd);
        spans.push_back(span);
    }
    // The sound is refused before anything is allocated for it when no WAVE file could hold it.
    const std::int64_t count = rounded(static_cast<double>(end) * 48000.0 / static_cast<double>(second)).value_or(-1);
    if (count < 0 || count > AppAudioTimeline::maximumWAVSamples)
        (void)AppAudioTimeline::wavHeader(count < 0 ? -1 : count);

    // The raw samples, mapped; unreadable ones count as none.
    const float* source = nullptr;
    std::int64_t sourceCount = 0;
    void* mapped = MAP_FAILED;
    std::size_t mappedSize = 0;
    {
        PlatformKit::FileDescriptor raw(::open((directory / samplesName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        struct stat status {};
        if (raw.isOpen() && ::fstat(raw.get(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size >= 4) {
            mappedSize = static_cast<std::size_t>(status.st_size);
            mapped = ::mmap(nullptr, mappedSize, PROT_READ, MAP_PRIVATE, raw.get(), 0);
            if (mapped != MAP_FAILED) {
                source = static_cast<const float*>(mapped);
                sourceCount = static_cast<std::int64_t>(mappedSize / 4);
            }
        }
    }
    std::vector<float> placed;
    try {
        std::vector<float> samples;
        if (source && info.startHostNs)
            samples.assign(source, source + sourceCount);
        if (mapped != MAP_FAILED)
            ::munmap(mapped, mappedSize);
        mapped = MAP_FAILED;
        placed = AppAudioTimeline::place(
            spans, intervals, info.startHostNs.value_or(0), info.sampleRate,
            info.startHostNs ? static_cast<std::int64_t>(samples.size()) : 0,
            [&](std::int64_t i) { return samples[static_cast<std::size_t>(i)]; });
    } catch (...) {
        if (mapped != MAP_FAILED)
            ::munmap(mapped, mappedSize);
        throw;
    }

    JSONValue::Array audible;
    for (const auto& range : AppAudioTimeline::audible(placed))
        audible.push_back(JSONValue(JSONValue::Array{JSONValue(range[0]), JSONValue(range[1])}));
    JSONObject summary;
    summary.set("audible", JSONValue(std::move(audible)));
    summary.set("sampleRate", jsonInteger(AppAudioTimeline::sampleRate));
    summary.set("samples", jsonInteger(static_cast<std::int64_t>(placed.size())));
    summary.set("version", jsonInteger(std::int64_t{1}));
    PlatformKit::writeFileAtomically(directory / summaryName, encodePretty(JSONValue(std::move(summary))), 0600);

    const std::vector<std::uint8_t> bytes = AppAudioTimeline::wav(placed);
    PlatformKit::writeFileAtomically(wave, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                     0600);
    ::unlink((directory / samplesName).c_str());
    return report;
}

} // namespace RecordingKit
