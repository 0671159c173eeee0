#pragma once

// A Google Play build for a project that builds an Android app: a copy of its first "apk"
// configuration that builds an "aab" instead, named after it with "_store" (or "_store2",
// "_store3", ... when that name is taken). A project that already has an "aab" build has no
// candidate.
//
// Pure functions.

#include "project/build_configuration.h"

#include <optional>
#include <vector>

namespace quorl {

// None when some configuration builds "android" as "aab"; else the first "android" one whose
// artifact is "apk" (also when it names none); none without one.
[[nodiscard]] std::optional<BuildConfiguration>
storeCandidateOf(const std::vector<BuildConfiguration>& configurations);

// The candidate's copy with the artifact "aab" under the first free name; none without a
// candidate.
[[nodiscard]] std::optional<BuildConfiguration>
storeConfigurationFor(const std::vector<BuildConfiguration>& configurations);

} // namespace quorl
