#pragma once

// ObjectParamResolver: finds the descriptor of an object parameter ("#key" or a positional list
// item) by walking from its host element's descriptor through fields, list items, tagged variants
// and resolver keys. Pure; may be created per request. Every dead end gives none.

#include "vocabulary/builder_metadata.h"

#include <optional>
#include <vector>

namespace quorl {

class BuilderRegistry;
class QuorlElement;

class ObjectParamResolver {
public:
    explicit ObjectParamResolver(const BuilderRegistry& registry)
        : m_registry(registry)
    {}

    // The descriptor that describes `objectParam`, or none.
    [[nodiscard]] std::optional<ParamDescriptor> resolve(const QuorlElement& objectParam) const;

    // The child parameters of `descriptor` for an object written with it: one per resolver key
    // (untagged object), else the fields, else the matching variant's params; none otherwise.
    [[nodiscard]] std::optional<std::vector<ParamDescriptor>>
    childParamsFor(const ParamDescriptor& descriptor, const QuorlElement& objectParam) const;

private:
    const BuilderRegistry& m_registry;
};

} // namespace quorl
