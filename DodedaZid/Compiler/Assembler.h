#pragma once
// Lookups between the output clock of a compiled schedule and the recorded source.
#include "DodedaZid/Compiler/Plan.h"

namespace DodedaZid::Assembler {

// The picture shown at an output time: the first shot that ends after it, else the last
// shot; a time that is not a number counts as 0 and the time is held within the length.
// Throws StudioError "No output picture is available." for a schedule without shots.
OutputPoint outputAt(const OutputTimeline& timeline, double seconds);

} // namespace DodedaZid::Assembler
