#include "render/built_builders.h"

namespace quorl {

QuorlElementBuilderRef makeBuiltBuilder(const QString& name)
{
    if (name == u"Macros" || name == u"Chain")
        return std::make_shared<QuorlProxyBuilder>();
    return nullptr;
}

} // namespace quorl
