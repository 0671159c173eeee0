/*
 * Destructors of the polymorphic bases, the pass-through build and the exception it throws without
 * a child.
 */
#include "render/builder_kinds.h"

namespace quorl {

QuorlElementBuilder::~QuorlElementBuilder() = default;
QuorlComponentNode::~QuorlComponentNode() = default;
QuorlChildSpec::~QuorlChildSpec() = default;

tk::ViewPtr QuorlProxyBuilder::build(const QuorlParamsRef&, const tk::ViewPtr& child) const
{
    if (!child)
        throw QuorlBuildFailure(name() + u" has nothing to show: it has no child"_qs);
    return child;
}

// Converted once here, so the pointer what() returns lives as long as the exception.
QuorlBuildFailure::QuorlBuildFailure(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{}

} // namespace quorl
