#include "StudioMedia/Audio/ProgramMix.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

namespace StudioMedia {

ProgramMix::ProgramMix(std::int64_t totalSamples, AudioMix::NarrationReader readNarration,
                       std::shared_ptr<MusicBed> bed, double gainDb, double ceilingDb, JSMath::Contraction contraction)
    : totalSamples_(totalSamples), readNarration_(std::move(readNarration)), bed_(std::move(bed)), gainDb_(gainDb),
      gain_(JSMath::pow(10, gainDb / 20, contraction)), ceiling_(JSMath::pow(10, ceilingDb / 20, contraction)),
      releaseCoef_(1 - JSMath::exp(-1.0 / 3840, contraction)), contraction_(contraction),
      outputMeter_(2, contraction) {}

StereoSamples ProgramMix::raw(std::int64_t start, std::int64_t count) {
    StereoSamples out{std::vector<float>(static_cast<std::size_t>(count)), std::vector<float>(static_cast<std::size_t>(count))};
    const std::int64_t lo = std::max<std::int64_t>(start, 0), hi = std::min(start + count, totalSamples_);
    if (lo >= hi)
        return out;
    const auto narration = readNarration_(lo, hi - lo);
    if (static_cast<std::int64_t>(narration.size()) < hi - lo)
        throw std::logic_error("The narration source gave fewer samples than asked.");
    StereoSamples bed;
    if (bed_)
        bed = bed_->read(lo, hi - lo);
    for (std::int64_t i = 0; i < hi - lo; ++i) {
        const double voice = static_cast<double>(narration[i]);
        const auto at = static_cast<std::size_t>(lo - start + i);
        out.first[at] = static_cast<float>((bed_ ? static_cast<double>(bed.first[i]) : 0.0) + voice);
        out.second[at] = static_cast<float>((bed_ ? static_cast<double>(bed.second[i]) : 0.0) + voice);
    }
    return out;
}

double ProgramMix::measure() {
    LoudnessMeter meter(2, contraction_);
    for (std::int64_t start = 0; start < totalSamples_; start += 48000) {
        const auto mix = raw(start, std::min<std::int64_t>(48000, totalSamples_ - start));
        meter.push(mix.first, mix.second);
    }
    return meter.integrated();
}

void ProgramMix::closeStretch(std::int64_t n) {
    if (stretchBefore_ / static_cast<double>(2 * n) > 1e-5) {
        const double reduction = stretchAfter_ == 0 ? 120 : 10 * std::log10(stretchBefore_ / stretchAfter_);
        limiting_.stretches += 1;
        if (reduction > 1)
            limiting_.limited += 1;
        limiting_.maxReductionDb = std::max(reduction, limiting_.maxReductionDb);
    }
    stretchBefore_ = 0;
    stretchAfter_ = 0;
}

StereoSamples ProgramMix::read(std::int64_t start, std::int64_t count) {
    if (start != next_)
        throw OrderError();
    next_ = start + count;
    constexpr std::int64_t h = look;
    const auto [L, R] = raw(start - h, count + 3 * h);
    const std::int64_t size = count + 3 * h;
    std::vector<float> g(static_cast<std::size_t>(size));
    for (std::int64_t k = 0; k < size; ++k) {
        const double peak = gain_ * static_cast<double>(std::max(std::fabs(L[k]), std::fabs(R[k])));
        g[k] = ceiling_ < peak ? static_cast<float>(ceiling_ / peak) : 1.0f;
    }
    // The minimum of each window of 2h values, by a queue of indices with rising values.
    std::vector<float> m(static_cast<std::size_t>(size));
    std::deque<std::int64_t> queue;
    for (std::int64_t k = size - 1; k >= 0; --k) {
        while (!queue.empty() && g[queue.back()] >= g[k])
            queue.pop_back();
        queue.push_back(k);
        while (queue.front() > k + 2 * h - 1)
            queue.pop_front();
        m[k] = g[queue.front()];
    }
    double s = 0;
    for (std::int64_t k = 0; k < h; ++k)
        s += static_cast<double>(m[k]);
    StereoSamples out{std::vector<float>(static_cast<std::size_t>(count)), std::vector<float>(static_cast<std::size_t>(count))};
    for (std::int64_t j = 0; j < count; ++j) {
        s = s + (static_cast<double>(m[h + j]) - static_cast<double>(m[j]));
        double c = s / static_cast<double>(h);
        if (c >= state_)
            c = state_ + (c - state_) * releaseCoef_;
        state_ = c;
        const double l = static_cast<double>(L[h + j]), r = static_cast<double>(R[h + j]);
        const float outL = static_cast<float>(JSNumber::clampUnit((gain_ * c) * l));
        const float outR = static_cast<float>(JSNumber::clampUnit((gain_ * c) * r));
        out.first[j] = outL;
        out.second[j] = outR;
        const double gl = gain_ * l, gr = gain_ * r;
        stretchBefore_ += gl * gl + gr * gr;
        stretchAfter_ += static_cast<double>(outL) * outL + static_cast<double>(outR) * outR;
        const std::int64_t p = start + j;
        if ((p + 1) % 4800 == 0 || p + 1 == totalSamples_)
            closeStretch((p % 4800) + 1);
    }
    outputMeter_.push(out.first, out.second);
    return out;
}

} // namespace StudioMedia
