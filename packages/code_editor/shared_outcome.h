#pragma once

// SharedOutcome moved to the async library; this header stays for the code that includes it here.

#include "async/shared_outcome.h"
