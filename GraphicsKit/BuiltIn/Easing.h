#pragma once
// The easing curves of the built-in graphics and transitions, on top of the engine-exact
// maths, each evaluated in one fixed order of operations so that a drawing's numbers equal
// those of its script version bit for bit.
#include "StudioMedia/Support/JSMath.h"

namespace GraphicsKit {

// The engine-exact Math functions are the media module's, shared.
namespace JSMath = StudioMedia::JSMath;

namespace Easing {

// lo when v < lo, then hi when hi < that; NaN when any argument is NaN.
double clamp(double value, double lower, double upper);
// The progress of t through [start, start + duration], 0 to 1; durations below 0.000001
// count as 0.000001.
double prog(double t, double start, double duration);
// 1 − (1 − c)³.
double ease(double x);
// c³.
double easeIn(double x);
// 4c³ below one half, else 1 − (2 − 2c)³ / 2.
double easeIO(double x);
// JavaScript's Math.round: halves go towards positive infinity.
double jsRound(double x);

} // namespace Easing

} // namespace GraphicsKit
