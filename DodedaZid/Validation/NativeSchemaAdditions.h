#pragma once
// The members of the built-in schemas that are made in code rather than held in the schema
// texts: the newer tutorial members, and the scene's recording plan ("steps", "start",
// "take") with the step, target and condition shapes written for the agent that makes
// scenes. Each is applied once per process, when ProjectSchema first makes the schema.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/SceneStep.h"

#include <string_view>

namespace DodedaZid::NativeSchemaAdditions {

// The tutorial schema with "madeFrom", "brand", "language" and "audio" set in its root
// properties, "beatGrid" in the music's properties (whose "gainDb" and "duckDb" are marked
// as ignored), and "cutsOnBeats", "madeWithMark", "keyPresses" and "keyPressesOff" in the
// output's properties. A value that is not an object, or has no "properties" object, comes
// back unchanged. The required lists are not changed.
JSONValue tutorial(JSONValue schema);

// The scene schema with "steps", "start" and "take" set in its root properties, in this
// order: an existing member is replaced where it stands, a new one is appended. A value
// that is not an object, or has no "properties" object, comes back unchanged.
JSONValue scene(JSONValue schema);

// The schema of a scene's take settings.
JSONValue take();

// The schema of one step where it stands: the actions and members the place allows. The
// steps of a filmed or setup dialog are dialog steps, which have no steps of their own.
JSONValue step(SceneStep::Place in);

// The schema of a step target (the control a step acts on), carrying the description.
JSONValue target(std::string_view description);

// The schema of a step condition (what shows that a step worked), carrying the
// description. step adds "event" and "newTab", which only an on-camera step's "then" has.
JSONValue condition(std::string_view description, bool step);

} // namespace DodedaZid::NativeSchemaAdditions
