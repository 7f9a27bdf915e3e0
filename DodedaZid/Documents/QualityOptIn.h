#pragma once
// Turning on a tutorial's quality contract: the member "quality" with the default
// contract is added to tutorial.json when the tutorial has none, so that the compiler and
// the production report apply its rules from then on. An agent-facing entry point of the
// engine and the recorder; it writes tutorial.json itself under the project lock, with
// its own guard against writers that do not take the lock.
#include "DodedaZid/JSON/JSONValue.h"

#include <functional>
#include <string>

namespace DodedaZid::QualityOptIn {

// {status "present", quality} when the tutorial has a contract (nothing is written), else
// {status "enabled", quality, next}. Throws StudioError: the project check's require()
// message before and after the write, the lock's messages, "tutorial.json must be an
// object", "tutorial.json: <rule>", "tutorial.json changed while enabling quality; retry".
// afterRead, when given, runs between the read of tutorial.json and the check that it did
// not change since, where a writer that ignores the lock can come in.
JSONObject enable(const std::string& folder, const std::function<void()>& afterRead = {});

} // namespace DodedaZid::QualityOptIn
