#pragma once

// VocabularyVersions: the vocabulary version that introduced each element, parameter and
// expression function, used to work out which runtime version a project needs. An empty instance
// stands for a missing registry.

#include "vocabulary/builder_registry.h"

namespace quorl {

// The runtime number of this build: the renderer of a built application runs content whose
// requirement is at most this number, so the vocabulary it ships introduces nothing later.
inline constexpr int kQuorlRuntimeNumber = 125;

struct VocabularyVersions {
    // Element name to version.
    SinceMap elements;
    // "Element.param" or "Element.param.field" to version.
    SinceMap parameters;
    // Expression function name to version.
    SinceMap functions;

    [[nodiscard]] static VocabularyVersions fromRegistry(const BuilderRegistry& registry);
};

// The since-version of every registered expression function that has one.
[[nodiscard]] SinceMap functionSinceByName();

} // namespace quorl
