#include "DodedaZid/Compiler/SceneCompiler.h"

#include "DodedaZid/Compiler/MediaMath.h"
#include "DodedaZid/JSON/JSNumbers.h"

namespace DodedaZid {

std::int64_t SceneCompiler::spedFrames(double seconds, double speed, const FrameRate& rate) {
    const double sourceFrames = seconds * rate.value;
    std::int64_t n = MediaMath::roundedCount(sourceFrames / speed, "A sped passage of " + jsNumberString(seconds) +
                                                                       " seconds at speed " + jsNumberString(speed) +
                                                                       " has no frame count.");
    if (n < 1)
        n = 1;
    if (sourceFrames / static_cast<double>(n) > speed + 0.000000001)
        n += 1;
    return n;
}

} // namespace DodedaZid
