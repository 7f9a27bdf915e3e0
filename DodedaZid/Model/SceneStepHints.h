#pragma once
// The step reader's guesses at what the agent meant: one sentence, beginning with a blank,
// that follows a refusal and says what to write instead; empty when nothing fits.
#include "DodedaZid/Model/SceneStep.h"

#include <string>
#include <string_view>

namespace DodedaZid::SceneStepReader {

// After ""<key>" is not a field of ...".
std::string unknownKeyHint(std::string_view key, SceneStep::Action action, SceneStep::Place in);
// After ""do" must be one of <words>, not "<do>".".
std::string actionHint(std::string_view word, SceneStep::Place in);
// After ""tool" must be one of the recorder's ...".
std::string toolHint(std::string_view tool);

} // namespace DodedaZid::SceneStepReader
