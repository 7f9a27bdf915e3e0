#pragma once
// The loopback test servers live in tests/Support/, shared with the recorder's tests.
#include "tests/Support/LocalServer.h"
