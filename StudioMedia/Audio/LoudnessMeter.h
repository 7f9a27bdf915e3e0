#pragma once
// Integrated loudness in LUFS after ITU-R BS.1770 at 48 kHz: K-weighting, mean square per
// channel summed with equal weights, 400 ms blocks every 100 ms, an absolute gate at -70
// LUFS and a relative gate 10 LU under the blocks that pass it. Samples may be pushed in
// pieces of any size; only the 100 ms hop means are kept.
#include "StudioMedia/Support/JSMath.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace StudioMedia {

// The K-weighting filter pair of one channel, in direct form I, with every product and
// sum rounded in the order written.
struct KWeighting {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double u1 = 0, u2 = 0, w1 = 0, w2 = 0;

    // Out of line, so that the order of operations is always that of this module's build
    // (no contraction), whoever calls it.
    double process(double x);
};

class LoudnessMeter {
public:
    static constexpr std::int64_t hop = 4800;

    LoudnessMeter(std::size_t channels, JSMath::Contraction contraction);

    // Adds frames: the count is the length of the first channel; every channel must be at
    // least as long, and there may be no more channels than the meter was made for.
    void push(std::span<const std::span<const float>> channels);
    void push(const std::vector<float>& left, const std::vector<float>& right);

    // Minus infinity when nothing passes the gates.
    double integrated() const;
    const std::vector<double>& hops() const { return hops_; }

private:
    std::vector<KWeighting> state_;
    std::vector<double> hops_;
    double acc_ = 0;
    std::int64_t n_ = 0;
    JSMath::Contraction contraction_;
};

} // namespace StudioMedia
