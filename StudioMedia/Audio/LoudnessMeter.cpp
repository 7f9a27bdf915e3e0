#include "StudioMedia/Audio/LoudnessMeter.h"

#include <limits>

namespace StudioMedia {

double KWeighting::process(double x) {
    const double y =
        (((x * 1.53512485958697 + x1 * -2.69169618940638) + x2 * 1.19839281085285) + y1 * 1.69065929318241) +
        y2 * -0.73248077421585;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    const double w = (((y - 2 * u1) + u2) + w1 * 1.99004745483398) - w2 * 0.99007225036621;
    u2 = u1;
    u1 = y;
    w2 = w1;
    w1 = w;
    return w;
}

LoudnessMeter::LoudnessMeter(std::size_t channels, JSMath::Contraction contraction)
    : state_(channels), contraction_(contraction) {}

void LoudnessMeter::push(std::span<const std::span<const float>> channels) {
    if (channels.empty() || channels.size() > state_.size())
        return;
    const std::size_t frames = channels[0].size();
    for (const auto& channel : channels)
        if (channel.size() < frames)
            return;
    for (std::size_t i = 0; i < frames; ++i) {
        double energy = 0;
        for (std::size_t j = 0; j < channels.size(); ++j) {
            const double w = state_[j].process(static_cast<double>(channels[j][i]));
            energy = energy + w * w;
        }
        acc_ = energy + acc_;
        if (++n_ == hop) {
            hops_.push_back(acc_ / static_cast<double>(hop));
            acc_ = 0;
            n_ = 0;
        }
    }
}

void LoudnessMeter::push(const std::vector<float>& left, const std::vector<float>& right) {
    const std::span<const float> both[2] = {left, right};
    push(std::span<const std::span<const float>>(both, 2));
}

double LoudnessMeter::integrated() const {
    const auto loudness = [&](double power) { return 10 * JSMath::log10(power, contraction_) - 0.691; };
    std::vector<double> kept;
    for (std::size_t r = 0; r + 4 <= hops_.size(); ++r) {
        const double p = (((hops_[r] + hops_[r + 1]) + hops_[r + 2]) + hops_[r + 3]) * 0.25;
        if (p > 0 && loudness(p) > -70)
            kept.push_back(p);
    }
    if (kept.empty())
        return -std::numeric_limits<double>::infinity();
    double sum = 0;
    for (double p : kept)
        sum += p;
    const double threshold = loudness(sum / static_cast<double>(kept.size())) - 10;
    double gated = 0;
    std::size_t count = 0;
    for (double p : kept)
        if (loudness(p) > threshold) {
            gated += p;
            ++count;
        }
    return loudness(gated / static_cast<double>(count));
}

} // namespace StudioMedia
