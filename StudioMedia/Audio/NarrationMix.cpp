#include "StudioMedia/Audio/NarrationMix.h"

#include "PlatformKit/Hashing/SHA256.h"
#include "StudioMedia/Audio/VoicePolish.h"
#include "StudioMedia/Audio/WAV.h"
#include "StudioMedia/Support/ProjectPath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace StudioMedia::NarrationMix {

namespace {

constexpr double pi = 3.141592653589793;

bool abrupt(std::int16_t v) { return std::abs(static_cast<int>(v)) > abruptEdgeLevel; }

} // namespace

EdgeFades EdgeFades::from(std::int64_t samples, const std::vector<std::int16_t>& head,
                          const std::vector<std::int16_t>& tail) {
    EdgeFades fades;
    fades.samples = samples;
    fades.length = samples >= 480 ? edgeFadeSamples : samples / 2;
    if (samples < 2)
        return fades;
    fades.fadesIn = !head.empty() && (abrupt(head[0]) || (head.size() > 1 && abrupt(head[1])));
    if (!tail.empty()) {
        const std::size_t n = tail.size();
        fades.fadesOut = abrupt(tail[n - 1]) || (n > 1 && abrupt(tail[n - 2]));
    }
    return fades;
}

double EdgeFades::gain(std::int64_t i) const {
    if (fadesIn && i < length)
        return 0.5 - 0.5 * std::cos((static_cast<double>(i) + 0.5) * pi / static_cast<double>(length));
    if (fadesOut) {
        if (i < samples - length)
            return 1;
        const double x = static_cast<double>(samples - 1 - i);
        return 0.5 - 0.5 * std::cos((x + 0.5) * pi / static_cast<double>(length));
    }
    return 1;
}

void validate(const AudioPlan& plan, const std::filesystem::path& root) {
    if (plan.totalSamples <= 0 || plan.sampleRate != 48000)
        throw WAVError("Invalid compiled frame/sample plan.");
    if (plan.totalSamples > maxTotalSamples)
        throw WAVError("This render exceeds the four-hour limit.");
    for (const auto& beat : plan.beats) {
        if (beat.estimated || !beat.path || beat.audioSamples < 1 || beat.audioStartSample < 0 ||
            beat.audioStartSample + beat.audioSamples > plan.totalSamples)
            throw WAVError("Invalid or unrecorded narration: " + beat.segmentId + ".");
        const auto file = ProjectPath::resolve(*beat.path, root);
        const std::string bytes = readWAVFile(file);
        if (static_cast<std::int64_t>(bytes.size()) != 2 * beat.audioSamples + 44)
            throw WAVError("Voice " + beat.segmentId + " length changed.");
        if (beat.sha && !beat.sha->empty() && PlatformKit::sha256Hex(bytes) != *beat.sha)
            throw WAVError("Voice " + beat.segmentId + " changed on disk.");
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
        if (!(b[22] == 1 && b[23] == 0 && b[24] == 0x80 && b[25] == 0xBB && b[26] == 0 && b[27] == 0 && b[34] == 16 &&
              b[35] == 0))
            throw WAVError("Narration must be canonical 48 kHz mono PCM16 WAV.");
    }
}

std::vector<float> mixRange(const AudioPlan& plan, VoiceSampleReader& voices, std::int64_t start, std::int64_t count,
                            const std::map<std::string, double>& beatGains, bool highPass) {
    if (start < 0 || count < 0 || start > plan.totalSamples - count)
        throw WAVError("Invalid audio sample range.");
    if (plan.sampleRate != 48000)
        throw WAVError("Canonical voices must use 48 kHz.");
    std::vector<float> buffer(static_cast<std::size_t>(count), 0.0f);
    const std::int64_t end = start + count;
    for (const auto& beat : plan.beats) {
        const std::int64_t S = beat.audioStartSample, L = beat.audioSamples;
        // A beat whose numbers leave the range of positions cannot overlap anything.
        std::int64_t beatEnd;
        if (__builtin_add_overflow(S, L, &beatEnd))
            continue;
        const std::int64_t lo = std::max(start, S), hi = std::min(beatEnd, end);
        if (lo >= hi)
            continue;
        const auto size = voices.size(beat);
        if (!size || *size != 2 * L + 44)
            throw WAVError("Voice " + beat.segmentId + " changed: its file length does not match the edit.");
        const std::int64_t d = lo - S, n = hi - lo;
        const std::int64_t w = highPass ? std::min<std::int64_t>(d, 2400) : 0;
        const auto samples = voices.samples(beat, d - w, n + w);
        EdgeFades fades;
        bool faded = false;
        if (L >= 2) {
            const std::int64_t c = L > 479 ? edgeFadeSamples : L / 2;
            std::vector<std::int16_t> head, tail;
            const bool readHead = d - w < c, readTail = hi - S > L - c;
            if (readHead)
                head = voices.samples(beat, 0, 2);
            if (readTail)
                tail = voices.samples(beat, L - 2, 2);
            if (readHead || readTail) {
                fades = EdgeFades::from(L, head, tail);
                faded = !fades.isEmpty();
            }
        }
        const auto found = beatGains.find(beat.segmentId);
        const double g = found == beatGains.end() ? 1.0 : found->second;
        VoicePolish::HighPass80Hz filter;
        for (std::int64_t j = 0; j < w; ++j) {
            double x = JSNumber::sampleValue(samples[j]);
            if (faded)
                x = x * fades.gain(d - w + j);
            filter.process(x);
        }
        float* out = buffer.data() + (lo - start);
        for (std::int64_t j = 0; j < n; ++j) {
            double x = JSNumber::sampleValue(samples[w + j]);
            if (faded)
                x = x * fades.gain(d + j);
            if (highPass)
                x = filter.process(x);
            if (g != 1)
                x = x * g;
            out[j] = static_cast<float>(x + static_cast<double>(out[j]));
        }
    }
    for (auto& v : buffer)
        v = static_cast<float>(JSNumber::clampUnit(v));
    return buffer;
}

} // namespace StudioMedia::NarrationMix
