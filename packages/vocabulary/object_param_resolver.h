#pragma once

// ObjectParamResolver: finds the descriptor of an object parameter ("#key" or a positional list
// item) by walking from its host element's descriptor through fields, list items, tagged variants
// and resolver keys. Pure; may be created per request. Every dead end gives none.

#include "vocabulary/builder_metadata.h"

#include <memory>
#include <vector>

namespace quorl {

class BuilderRegistry;
class QuorlElement;

// What the resolver hands out. A descriptor or list the registry holds is read in place: the
// handle then owns nothing and stays valid while the registry lives unchanged. One made for the
// request (a list item's descriptor, a resolver key's, the list of keys) is owned by the handle,
// and so is a descriptor's list of fields read from one that the handle owns.
using ResolvedParam = std::shared_ptr<const ParamDescriptor>;
using ResolvedParams = std::shared_ptr<const std::vector<ParamDescriptor>>;

class ObjectParamResolver {
public:
    explicit ObjectParamResolver(const BuilderRegistry& registry)
        : m_registry(registry)
    {}

    // The descriptor that describes `objectParam`, or null.
    [[nodiscard]] ResolvedParam resolve(const QuorlElement& objectParam) const;

    // The child parameters of `descriptor` for an object written with it: one per resolver key
    // (untagged object), else the fields, else the matching variant's params; null otherwise.
    // The result keeps `descriptor` alive where it reads from it.
    [[nodiscard]] ResolvedParams childParamsFor(const ResolvedParam& descriptor,
                                                const QuorlElement& objectParam) const;
    // The same for a descriptor the caller holds: keep it while the result is in use.
    [[nodiscard]] ResolvedParams childParamsFor(const ParamDescriptor& descriptor,
                                                const QuorlElement& objectParam) const;

private:
    // `owner` keeps the storage of `descriptor` alive (null when the registry holds it).
    ResolvedParams childParams(const ParamDescriptor& descriptor,
                               const std::shared_ptr<const void>& owner,
                               const QuorlElement& objectParam) const;

    const BuilderRegistry& m_registry;
};

} // namespace quorl
