#pragma once
// The finished stereo program: narration (with app sound when the caller adds it) plus the
// music bed, raised or lowered by the program gain, held under a peak ceiling by a
// look-ahead limiter, metered on the way out, with statistics of how much limiting took
// place. Read strictly in order from sample 0: the limiter and the meter carry state.
#include "StudioMedia/Audio/AudioMix.h"
#include "StudioMedia/Audio/LoudnessMeter.h"

#include <exception>
#include <functional>
#include <memory>

namespace StudioMedia {

class ProgramMix {
public:
    struct Limiting {
        std::int64_t stretches = 0;
        std::int64_t limited = 0;
        double maxReductionDb = 0;
        double limitedPercent() const {
            return stretches == 0 ? 0 : static_cast<double>(limited) / static_cast<double>(stretches) * 100;
        }
        bool operator==(const Limiting&) const = default;
    };

    class OrderError : public std::exception {
    public:
        const char* what() const noexcept override { return "Program audio must be rendered in order."; }
        std::string description() const { return what(); }
    };

    static constexpr std::int64_t look = 240;

    ProgramMix(std::int64_t totalSamples, AudioMix::NarrationReader readNarration, std::shared_ptr<MusicBed> bed,
               double gainDb, double ceilingDb, JSMath::Contraction contraction);

    // The unlimited, un-gained mix; silence outside the program.
    StereoSamples raw(std::int64_t start, std::int64_t count);
    // The integrated loudness of the whole raw mix.
    double measure();
    // The next range of the finished program; start must be where the last read ended.
    StereoSamples read(std::int64_t start, std::int64_t count);

    const Limiting& limiting() const { return limiting_; }
    double outputLufs() const { return outputMeter_.integrated(); }
    double gainDb() const { return gainDb_; }

private:
    void closeStretch(std::int64_t n);

    std::int64_t totalSamples_;
    AudioMix::NarrationReader readNarration_;
    std::shared_ptr<MusicBed> bed_;
    double gainDb_;
    double gain_;
    double ceiling_;
    double releaseCoef_;
    double state_ = 1;
    std::int64_t next_ = 0;
    JSMath::Contraction contraction_;
    Limiting limiting_;
    LoudnessMeter outputMeter_;
    double stretchBefore_ = 0;
    double stretchAfter_ = 0;
};

} // namespace StudioMedia
