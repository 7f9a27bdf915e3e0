#include "StudioMedia/Audio/MusicBeats.h"

#include "StudioMedia/Audio/ProjectVoiceFiles.h"

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/tx.h>
}

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <stdexcept>

namespace StudioMedia::MusicBeats {

namespace {

constexpr double pi = 3.141592653589793;

struct Flux {
    std::vector<float> envelope;
    double hopSeconds = 0;
};

struct Peak {
    double lag;
    double strength;
};

// The real FFT of FFmpeg, with its buffers, for one window size.
class RealFFT {
public:
    explicit RealFFT(int size) : size_(size) {
        float scale = 1.0f;
        if (av_tx_init(&context_, &transform_, AV_TX_FLOAT_RDFT, 0, size, &scale, 0) < 0)
            throw std::runtime_error("Could not set up the FFT.");
        input_ = static_cast<float*>(av_malloc(sizeof(float) * static_cast<std::size_t>(size + 2)));
        output_ = static_cast<AVComplexFloat*>(av_malloc(sizeof(AVComplexFloat) * static_cast<std::size_t>(size / 2 + 1)));
        if (!input_ || !output_) {
            release();
            throw std::bad_alloc();
        }
    }
    ~RealFFT() { release(); }
    RealFFT(const RealFFT&) = delete;
    RealFFT& operator=(const RealFFT&) = delete;

    float* input() { return input_; }
    // Twice the modulus of the plain DFT for bins 1 ... N/2 - 1; bin 0 is 0.
    void magnitudes(std::vector<float>& out) {
        transform_(context_, output_, input_, sizeof(float));
        out.assign(static_cast<std::size_t>(size_ / 2), 0.0f);
        for (int k = 1; k < size_ / 2; ++k)
            out[k] = 2.0f * std::sqrt(output_[k].re * output_[k].re + output_[k].im * output_[k].im);
    }

private:
    void release() {
        av_tx_uninit(&context_);
        av_freep(&input_);
        av_freep(&output_);
    }
    int size_;
    AVTXContext* context_ = nullptr;
    av_tx_fn transform_ = nullptr;
    float* input_ = nullptr;
    AVComplexFloat* output_ = nullptr;
};

std::optional<Flux> spectralFlux(const std::vector<float>& x, double rate, double rms) {
    const auto length = static_cast<std::int64_t>(x.size());
    const auto hop = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::round(rate * 0.01)));
    const int bits = std::clamp(static_cast<int>(std::round(std::log2(rate * 0.043))), 7, 12);
    const int N = 1 << bits;
    if (N >= length)
        return std::nullopt;
    std::vector<float> window(static_cast<std::size_t>(N));
    double energy = 0;
    for (int n = 0; n < N; ++n) {
        window[n] = static_cast<float>(0.5 * (1 - std::cos(2 * pi * n / N)));
        energy += static_cast<double>(window[n]) * window[n];
    }
    std::vector<int> edges = {1};
    if (rate / 2 > 35.67621345008163) {
        for (double frequency = 35.67621345008163; frequency < rate / 2; frequency *= 1.189207115002721) {
            const int edge = static_cast<int>(std::round(frequency / (rate / N)));
            if (edge < N / 2 && edge > edges.back())
                edges.push_back(edge);
        }
    }
    edges.push_back(N / 2);
    const std::size_t bands = edges.size() - 1;
    const float scale = static_cast<float>(10 / ((rms + rms) * std::sqrt(energy)));

    RealFFT fft(N);
    std::vector<float> magnitude, previous(bands), current(bands);
    Flux flux;
    flux.hopSeconds = static_cast<double>(hop) / rate;
    const std::int64_t frames = (length - 1) / hop + 1;
    flux.envelope.reserve(static_cast<std::size_t>(frames));
    for (std::int64_t j = 0; j < frames; ++j) {
        float* in = fft.input();
        const std::int64_t first = j * hop - N / 2;
        for (int n = 0; n < N; ++n) {
            const std::int64_t at = first + n;
            in[n] = at >= 0 && at < length ? x[at] * window[n] : 0.0f;
        }
        fft.magnitudes(magnitude);
        for (std::size_t b = 0; b < bands; ++b) {
            float sum = 0;
            for (int k = edges[b]; k < edges[b + 1]; ++k)
                sum += magnitude[k];
            current[b] = std::log(1.0f + scale * sum / static_cast<float>(edges[b + 1] - edges[b]));
        }
        if (j == 0) {
            flux.envelope.push_back(0.0f);
        } else {
            float sum = 0, absolute = 0;
            for (std::size_t b = 0; b < bands; ++b) {
                const float d = current[b] - previous[b];
                sum += d;
                absolute += std::fabs(d);
            }
            flux.envelope.push_back((sum + absolute) * 0.5f);
        }
        std::swap(previous, current);
    }
    return flux;
}

std::vector<float> aboveRunningMean(const std::vector<float>& values, std::int64_t radius) {
    const auto n = static_cast<std::int64_t>(values.size());
    std::vector<double> prefix(values.size() + 1, 0.0);
    for (std::int64_t i = 0; i < n; ++i)
        prefix[i + 1] = prefix[i] + values[i];
    std::vector<float> out(values.size());
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int64_t lo = std::max<std::int64_t>(0, i - radius), hi = std::min(n, i + radius + 1);
        const auto mean = static_cast<float>((prefix[hi] - prefix[lo]) / static_cast<double>(hi - lo));
        out[i] = std::max(0.0f, values[i] - mean);
    }
    return out;
}

std::vector<float> smoothed(const std::vector<float>& values) {
    const auto n = static_cast<std::int64_t>(values.size());
    if (n < 5)
        return values;
    constexpr float kernel[5] = {1, 4, 6, 4, 1};
    std::vector<float> out(values.size());
    for (std::int64_t i = 0; i < n; ++i) {
        float sum = 0;
        for (int k = -2; k <= 2; ++k)
            sum += values[std::clamp<std::int64_t>(i + k, 0, n - 1)] * kernel[k + 2];
        out[i] = sum * 0.0625f;
    }
    return out;
}

class Autocorrelation {
public:
    explicit Autocorrelation(const std::vector<float>& envelope) {
        const double mean = envelope.empty() ? 0
                                             : std::accumulate(envelope.begin(), envelope.end(), 0.0) /
                                                   static_cast<double>(envelope.size());
        centred_.reserve(envelope.size());
        double sum = 0;
        for (float v : envelope) {
            centred_.push_back(v - static_cast<float>(mean));
            sum += static_cast<double>(centred_.back()) * centred_.back();
        }
        energy_ = sum / std::max<double>(1, static_cast<double>(centred_.size()));
    }
    double energy() const { return energy_; }
    std::int64_t length() const { return static_cast<std::int64_t>(centred_.size()); }

    double operator()(std::int64_t lag) const {
        if (lag < 0 || lag >= length() || energy_ <= 0)
            return 0;
        float sum = 0;
        for (std::int64_t n = 0; n + lag < length(); ++n)
            sum += centred_[n] * centred_[n + lag];
        return static_cast<double>(sum) / static_cast<double>(length() - lag) / energy_;
    }

    std::optional<Peak> peak(double near, std::int64_t radius) const {
        const auto centre = static_cast<std::int64_t>(std::round(near));
        const std::int64_t lo = std::max<std::int64_t>(1, centre - radius), hi = std::min(centre + radius, length() - 2);
        if (lo > hi)
            return std::nullopt;
        std::int64_t best = lo;
        double m = (*this)(lo);
        for (std::int64_t lag = lo + 1; lag <= hi; ++lag)
            if (const double c = (*this)(lag); c > m) {
                m = c;
                best = lag;
            }
        const double l = (*this)(best - 1), r = (*this)(best + 1);
        if (l - 2 * m + r < 0) {
            const double delta = std::clamp(((l - r) * 0.5) / (l - 2 * m + r), -0.5, 0.5);
            return Peak{static_cast<double>(best) + delta, m + ((l - r) * -0.25) * delta};
        }
        return Peak{static_cast<double>(best), m};
    }

private:
    std::vector<float> centred_;
    double energy_ = 0;
};

// The mean of the envelope on the grid phase, phase + period, ... below length - 1.
double gridMean(const std::vector<float>& e, double phase, double period) {
    const double last = static_cast<double>(e.size()) - 1;
    double sum = 0;
    std::int64_t count = 0;
    for (double p = phase; p < last; p += period) {
        const auto i = static_cast<std::size_t>(p);
        const double frac = p - static_cast<double>(i);
        sum += (1 - frac) * e[i] + frac * e[i + 1];
        ++count;
    }
    return count ? sum / static_cast<double>(count) : 0;
}

std::optional<double> attackShift(const std::vector<float>& mono, double rate, double beat, double beatSeconds) {
    const auto g = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::round(rate / 1000)));
    const double dt = static_cast<double>(g) / rate;
    std::vector<double> envelope(mono.size() / static_cast<std::size_t>(g));
    for (std::size_t b = 0; b < envelope.size(); ++b)
        for (std::int64_t q = 0; q < g; ++q) {
            const double v = mono[b * static_cast<std::size_t>(g) + static_cast<std::size_t>(q)];
            envelope[b] += v * v;
        }
    const auto W = static_cast<std::int64_t>(std::round(0.03 / dt));
    const auto A = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::round(0.008 / dt)));
    const std::int64_t n = W + A;
    const auto length = static_cast<std::int64_t>(envelope.size());
    if (2 * n + 1 >= length)
        return std::nullopt;
    const double mean = std::accumulate(envelope.begin(), envelope.end(), 0.0) / static_cast<double>(length);
    if (!(mean > 0))
        return std::nullopt;
    std::vector<double> profile(static_cast<std::size_t>(2 * n + 1), 0.0);
    std::int64_t beats = 0;
    double time = std::fmod(beat, beatSeconds);
    if (time < 0)
        time += beatSeconds;
    for (const double duration = static_cast<double>(length) * dt; time <= duration; time += beatSeconds) {
        const auto c = static_cast<std::int64_t>(std::round(time / dt));
        if (c - n < 0 || c + n >= length)
            continue;
        double windowMean = 0;
        for (std::int64_t k = c - n; k <= c + n; ++k)
            windowMean += envelope[k];
        windowMean /= static_cast<double>(2 * n + 1);
        if (!(windowMean > 0.001 * mean))
            continue;
        for (std::int64_t k = 0; k <= 2 * n; ++k)
            profile[k] += envelope[c - n + k] / windowMean;
        ++beats;
    }
    if (beats <= 3)
        return std::nullopt;
    double bestScore = -INFINITY;
    std::int64_t bestShift = 0;
    for (std::int64_t j = -W; j <= W; ++j) {
        double after = 0, before = 0;
        for (std::int64_t q = 0; q < A; ++q) {
            after += profile[n + j + q];
            before += profile[n + j - 1 - q];
        }
        const double k = static_cast<double>(beats * A) * 0.02;
        const double score = std::log((k + after) / (k + before));
        if (score > bestScore) {
            bestScore = score;
            bestShift = j;
        }
    }
    if (bestScore > 0.28517894223366247)
        return static_cast<double>(bestShift) * dt;
    return std::nullopt;
}

std::optional<BeatGrid> measure(const std::vector<float>& mono, double inputRate, std::int64_t factor) {
    const double rate = inputRate / static_cast<double>(factor);
    if (rate * minimumSeconds > static_cast<double>(mono.size()))
        return std::nullopt;
    double squares = 0;
    for (float v : mono)
        squares += static_cast<double>(v) * v;
    const double meanSquare = squares / static_cast<double>(mono.size());
    if (!(meanSquare > 1e-10))
        return std::nullopt;
    const auto flux = spectralFlux(mono, rate, std::sqrt(meanSquare));
    if (!flux)
        return std::nullopt;
    const double hop = flux->hopSeconds;
    const auto radius = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::round(0.5 / hop)));
    const auto envelope = smoothed(aboveRunningMean(flux->envelope, radius));
    const Autocorrelation correlation(envelope);
    if (!(correlation.energy() > 0))
        return std::nullopt;
    const auto length = correlation.length();

    const auto shortest = static_cast<std::int64_t>(std::ceil(0.3 / hop));
    const auto longest = static_cast<std::int64_t>(std::floor(1 / hop));
    if (!(2 * longest + 2 < length))
        return std::nullopt;
    std::int64_t bestLag = 0;
    double bestScore = 0;
    for (std::int64_t lag = shortest; lag <= longest; ++lag) {
        const double tempo = 60 / (hop * static_cast<double>(lag));
        const double a = std::log2(tempo / 120);
        const double prior = std::exp(a * (a * -0.5));
        const double twice = std::max({0.0, correlation(2 * lag - 1), correlation(2 * lag), correlation(2 * lag + 1)});
        const double score = prior * (std::max(0.0, correlation(lag)) + 0.5 * twice);
        if (score > bestScore) {
            bestScore = score;
            bestLag = lag;
        }
    }
    if (bestLag == 0)
        return std::nullopt;

    auto found = correlation.peak(static_cast<double>(bestLag), 2);
    if (!found)
        return std::nullopt;
    double P = found->lag, S = found->strength;
    const auto tempoOf = [&](double period) { return 60 / (hop * period); };
    const auto octave = [&](double near) {
        const auto candidate = correlation.peak(near, 2);
        if (candidate && candidate->strength >= S * 0.5 && tempoOf(candidate->lag) >= 60 && tempoOf(candidate->lag) <= 200) {
            P = candidate->lag;
            S = candidate->strength;
        }
    };
    if (tempoOf(P) > 160)
        octave(2 * P);
    else if (tempoOf(P) < 80)
        octave(P / 2);
    if (!(S > 0))
        return std::nullopt;

    const double half = static_cast<double>(length) * 0.5, threshold = 0.3 * S;
    for (const double k : {4.0, 16.0, 64.0, 256.0}) {
        if (!(k * P <= half))
            break;
        const auto refined = correlation.peak(k * P, 3);
        if (!refined || std::fabs(refined->lag - k * P) > 3 || refined->strength < threshold)
            break;
        P = refined->lag / k;
    }

    double phase = 0, best = -1;
    for (double phi = 0; phi < P; phi += 0.25) {
        const double mean = gridMean(envelope, phi, P);
        if (mean > best) {
            best = mean;
            phase = phi;
        }
    }
    phase += P * std::round((static_cast<double>(length) * 0.5 - phase) / P);

    const auto reduced = [](double phi, double period) {
        double start = std::fmod(phi, period);
        return start < 0 ? start + period : start;
    };
    double bestMean = gridMean(envelope, reduced(phase, P), P);
    double phaseStep = 0.2, periodStep = 0.02;
    for (int round = 0; round < 4; ++round) {
        const double phase0 = phase, period0 = P;
        for (int l = -5; l <= 5; ++l)
            for (int m = -5; m <= 5; ++m) {
                const double period = period0 + l * periodStep, phi = phase0 + m * phaseStep;
                if (!(period > 0))
                    continue;
                const double start = reduced(phi, period);
                if (start >= static_cast<double>(length) - 1)
                    continue;
                const double mean = gridMean(envelope, start, period);
                if (mean > bestMean) {
                    bestMean = mean;
                    phase = phi;
                    P = period;
                }
            }
        phaseStep /= 2;
        periodStep /= 4;
    }

    const double overall = std::accumulate(envelope.begin(), envelope.end(), 0.0) / static_cast<double>(length);
    const double ratio = overall > 0 ? bestMean / overall : 0;
    const double confidence =
        std::sqrt(std::clamp((S - 0.2) / 0.4, 0.0, 1.0) * std::clamp((ratio - 1.5) / 3, 0.0, 1.0));
    if (confidence < 0.15)
        return std::nullopt;

    const double periodSeconds = P * hop;
    const double phaseSeconds = std::fmod(phase, P) * hop;
    const double shift = attackShift(mono, rate, phaseSeconds, periodSeconds).value_or(0.007);
    double first = std::fmod(static_cast<double>(factor - 1) / (2 * inputRate) + (phaseSeconds + shift), periodSeconds);
    if (first < 0)
        first += periodSeconds;
    return BeatGrid{60 / periodSeconds, first, confidence};
}

std::int64_t decimation(double rate) { return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::round(rate / 12000))); }

} // namespace

std::optional<BeatGrid> analyze(const PCMAudio& pcm) {
    const auto rate = static_cast<double>(pcm.sampleRate);
    if (pcm.channels.empty() || rate < 4000 || static_cast<double>(pcm.frames) < rate * minimumSeconds)
        return std::nullopt;
    const std::int64_t f = decimation(rate);
    const std::int64_t length = pcm.frames / f;
    const float w = 1.0f / static_cast<float>(static_cast<std::int64_t>(pcm.channels.size()) * f);
    std::vector<float> mono(static_cast<std::size_t>(length), 0.0f);
    for (const auto& channel : pcm.channels) {
        if (static_cast<std::int64_t>(channel.size()) < f * length)
            continue;
        for (std::int64_t k = 0; k < length; ++k) {
            float sum = 0;
            for (std::int64_t p = 0; p < f; ++p)
                sum += channel[k * f + p] * w;
            mono[k] += sum;
        }
    }
    return measure(mono, rate, f);
}

std::optional<BeatGrid> analyze(const std::vector<float>& samples, int channels, double sampleRate) {
    if (channels < 1 || !std::isfinite(sampleRate) || sampleRate < 4000)
        return std::nullopt;
    const auto frames = static_cast<std::int64_t>(samples.size()) / channels;
    if (static_cast<double>(frames) < sampleRate * minimumSeconds)
        return std::nullopt;
    const std::int64_t f = decimation(sampleRate);
    const std::int64_t length = frames / f, group = channels * f;
    const float w = 1.0f / static_cast<float>(group);
    std::vector<float> mono(static_cast<std::size_t>(length));
    for (std::int64_t k = 0; k < length; ++k) {
        float sum = 0;
        for (std::int64_t q = 0; q < group; ++q)
            sum += samples[k * group + q];
        mono[k] = sum * w;
    }
    return measure(mono, sampleRate, f);
}

std::optional<BeatGrid> analyze(const std::filesystem::path& file) { return analyze(WAV::readPCM(readWAVFile(file))); }

} // namespace StudioMedia::MusicBeats
