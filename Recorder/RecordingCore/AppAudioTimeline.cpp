#include "Recorder/RecordingCore/AppAudioTimeline.h"

#include "Recorder/RecordingCore/RecorderRounding.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace RecordingCore {

AppAudioReport AppAudioReport::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {reader.optionalString("file"), reader.requiredStrings("apps"), reader.optionalNumber("peakDb"),
            reader.optionalString("error")};
}

JSONValue AppAudioReport::json() const {
    JSONValue::Array names(apps.begin(), apps.end());
    return RecordWriter()
        .setIfPresent("file", file)
        .set("apps", std::move(names))
        .setIfPresent("peakDb", peakDb)
        .setIfPresent("error", error);
}

namespace AppAudioTimeline {

namespace {

std::int64_t indexOf(std::int64_t nanoseconds) {
    return roundedClampedInt64(static_cast<double>(nanoseconds) * static_cast<double>(sampleRate) / 1000000000.0);
}

std::int64_t timeOf(std::int64_t index) {
    return roundedClampedInt64(static_cast<double>(index) * 1000000000.0 / static_cast<double>(sampleRate));
}

// 5 ms on each side of a seam.
constexpr std::int64_t seamFade = 240;
constexpr double audibleLevel = 0.005623413251903491; // -45 dBFS
constexpr std::size_t audibleBlock = 960;             // 20 ms

void appendLittleEndian(std::vector<std::uint8_t>& bytes, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::int16_t pcm16(float sample) {
    const double x = sample;
    if (x >= 1.0)
        return 32767;
    if (x < -1.0)
        return -32768;
    if (x < 0)
        return static_cast<std::int16_t>(std::round(x * 32768));
    if (x >= 0)
        return static_cast<std::int16_t>(std::round(x * 32767));
    return 0; // not a number: silence
}

} // namespace

std::vector<float> place(const std::vector<CursorExportSpan>& spans, const std::vector<RecordingInterval>& intervals,
                         std::int64_t startHostNs, double sourceRate, std::int64_t sourceCount,
                         const std::function<float(std::int64_t)>& source) {
    if (spans.empty())
        return {};
    std::int64_t exportEnd = spans.front().exportStart + spans.front().duration;
    for (const auto& span : spans)
        exportEnd = std::max(exportEnd, span.exportStart + span.duration);
    const std::int64_t count = std::max<std::int64_t>(indexOf(exportEnd), 0);
    std::vector<float> samples(static_cast<std::size_t>(count), 0.0f);

    std::vector<RecordingInterval> byVideo = intervals;
    std::stable_sort(byVideo.begin(), byVideo.end(),
                     [](const auto& a, const auto& b) { return a.videoStart < b.videoStart; });
    std::vector<CursorExportSpan> byExport = spans;
    std::stable_sort(byExport.begin(), byExport.end(),
                     [](const auto& a, const auto& b) { return a.exportStart < b.exportStart; });

    std::vector<std::int64_t> seams;
    for (const CursorExportSpan& span : byExport) {
        const std::int64_t first = indexOf(span.exportStart);
        const std::int64_t end = std::min(indexOf(span.exportStart + span.duration), count);
        if (first > 0)
            seams.push_back(first);
        std::size_t interval = 0;
        std::optional<std::size_t> previousInterval;
        for (std::int64_t j = std::max<std::int64_t>(first, 0); j < end; ++j) {
            const std::int64_t recording = span.recordingStart + timeOf(j) - span.exportStart;
            while (interval < byVideo.size() &&
                   byVideo[interval].videoStart + byVideo[interval].sourceEnd - byVideo[interval].sourceStart <=
                       recording)
                ++interval;
            if (interval == byVideo.size() || recording < byVideo[interval].videoStart)
                continue;
            // A change of interval inside a span joins two stretches of capture.
            if (previousInterval && *previousInterval != interval)
                seams.push_back(j);
            previousInterval = interval;

            const RecordingInterval& stretch = byVideo[interval];
            const std::int64_t host = stretch.sourceStart + recording - stretch.videoStart;
            const double position = sourceRate * static_cast<double>(host - startHostNs) / 1000000000.0;
            const auto index = DodedaZid::checkedInt64(std::floor(position));
            if (!index || *index < 0 || *index >= sourceCount)
                continue;
            if (*index + 1 < sourceCount) {
                const float fraction = static_cast<float>(position - static_cast<double>(*index));
                samples[static_cast<std::size_t>(j)] =
                    (1 - fraction) * source(*index) + fraction * source(*index + 1);
            } else {
                samples[static_cast<std::size_t>(j)] = source(*index);
            }
        }
    }

    for (const std::int64_t seam : seams) {
        for (std::int64_t k = 0; k < seamFade; ++k) {
            const auto gain = static_cast<float>(
                0.5 - 0.5 * std::cos((static_cast<double>(k) + 0.5) * std::numbers::pi / static_cast<double>(seamFade)));
            if (const std::int64_t before = seam - 1 - k; before >= 0 && before < count)
                samples[static_cast<std::size_t>(before)] *= gain;
            if (const std::int64_t after = seam + k; after >= 0 && after < count)
                samples[static_cast<std::size_t>(after)] *= gain;
        }
    }
    return samples;
}

std::vector<std::array<double, 2>> audible(const std::vector<float>& samples) {
    std::vector<std::array<double, 2>> ranges;
    const double rate = static_cast<double>(sampleRate);
    for (std::size_t start = 0; start < samples.size(); start += audibleBlock) {
        const std::size_t end = std::min(start + audibleBlock, samples.size());
        double squares = 0;
        for (std::size_t i = start; i < end; ++i)
            squares += static_cast<double>(samples[i]) * static_cast<double>(samples[i]);
        if (!(std::sqrt(squares / static_cast<double>(end - start)) > audibleLevel))
            continue;
        const double from = static_cast<double>(start) / rate;
        const double to = static_cast<double>(end) / rate;
        if (!ranges.empty() && from <= ranges.back()[1] + 0.25)
            ranges.back()[1] = to;
        else
            ranges.push_back({from, to});
    }
    for (auto& range : ranges)
        for (double& bound : range)
            bound = std::round(bound * 1000) / 1000;
    return ranges;
}

std::vector<std::uint8_t> wavHeader(std::int64_t sampleCount) {
    if (sampleCount < 0 || sampleCount > maximumWAVSamples)
        throw RecordingError::io("The app audio is too long for a WAVE file: its 32-bit sizes hold at most " +
                                 std::to_string(maximumWAVSamples) + " samples (about 12.4 hours at 48 kHz).");
    const auto dataSize = static_cast<std::uint64_t>(sampleCount) * 2;
    std::vector<std::uint8_t> header;
    header.reserve(44);
    const auto text = [&](const char* word) { header.insert(header.end(), word, word + 4); };
    text("RIFF");
    appendLittleEndian(header, 36 + dataSize, 4);
    text("WAVE");
    text("fmt ");
    appendLittleEndian(header, 16, 4);
    appendLittleEndian(header, 1, 2); // integer PCM
    appendLittleEndian(header, 1, 2); // one channel
    appendLittleEndian(header, static_cast<std::uint64_t>(sampleRate), 4);
    appendLittleEndian(header, static_cast<std::uint64_t>(sampleRate) * 2, 4);
    appendLittleEndian(header, 2, 2);  // bytes per frame
    appendLittleEndian(header, 16, 2); // bits per sample
    text("data");
    appendLittleEndian(header, dataSize, 4);
    return header;
}

std::vector<std::uint8_t> wav(const std::vector<float>& samples) {
    std::vector<std::uint8_t> bytes = wavHeader(static_cast<std::int64_t>(samples.size()));
    bytes.reserve(bytes.size() + samples.size() * 2);
    for (const float sample : samples)
        appendLittleEndian(bytes, static_cast<std::uint16_t>(pcm16(sample)), 2);
    return bytes;
}

} // namespace AppAudioTimeline

} // namespace RecordingCore
