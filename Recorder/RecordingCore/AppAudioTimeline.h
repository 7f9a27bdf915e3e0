#pragma once
// The recorded applications' sound on the exported take movie's time line. The sound is
// captured as one stream of mono samples on the host clock, while the movie shows only
// some stretches of the recording, in another order and at other times: placement puts
// each captured sample where its picture is shown, with short fades at the seams, finds
// the audible stretches, and encodes the result as a 48 kHz mono 16-bit WAVE file.
#include "Recorder/RecordingCore/CursorExportMap.h"
#include "Recorder/RecordingCore/RecordJSON.h"
#include "Recorder/RecordingCore/RecordingTimeline.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace RecordingCore {

// What became of a take's application sound.
struct AppAudioReport {
    // The sound file's name in the take folder, when one was written.
    std::optional<std::string> file;
    std::vector<std::string> apps;
    // The captured sound's peak in dB relative to full scale, to 0.1; absent when silent.
    std::optional<double> peakDb;
    std::optional<std::string> error;

    static AppAudioReport fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const AppAudioReport&) const = default;
};

namespace AppAudioTimeline {

inline constexpr std::int64_t sampleRate = 48000;
// The most samples a WAVE file can hold: its 32-bit size fields must hold 36 + twice the
// count (about 12.4 hours).
inline constexpr std::int64_t maximumWAVSamples = (4294967295LL - 36) / 2;

// The captured samples placed on the export time line at 48000 per second, index 0 at
// export time 0. source(i) gives captured sample i for 0 <= i < sourceCount. Samples that
// cannot be placed (gaps between intervals, before the first or after the last captured
// sample, spans starting before 0) stay silent. Never fails.
std::vector<float> place(const std::vector<CursorExportSpan>& spans, const std::vector<RecordingInterval>& intervals,
                         std::int64_t startHostNs, double sourceRate, std::int64_t sourceCount,
                         const std::function<float(std::int64_t)>& source);

// [start, end] in seconds of the export time line, to three decimals: 20 ms blocks above
// -45 dBFS, joined across silences of at most 0.25 s.
std::vector<std::array<double, 2>> audible(const std::vector<float>& samples);

// The 44-byte header of a WAVE file of sampleCount 16-bit mono samples at 48 kHz. Throws
// RecordingError io when the count does not fit the file's 32-bit sizes.
std::vector<std::uint8_t> wavHeader(std::int64_t sampleCount);
// The whole WAVE file. Throws RecordingError io when the sound is too long for one.
std::vector<std::uint8_t> wav(const std::vector<float>& samples);

} // namespace AppAudioTimeline

} // namespace RecordingCore
