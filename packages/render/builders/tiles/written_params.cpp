#include "render/builders/tiles/written_params.h"

#include "render/builders/choices/choice_builders.h"
#include "render/quorl_params.h"

#include "base/value_text.h"

namespace quorl {

bool quorlWrittenTrue(const QuorlElementRef& child, const QString& name)
{
    const Value written = quorlWrittenParam(child, name);
    return written.isBool() && written.toBool();
}

std::optional<QString> quorlWrittenText(const QuorlElementRef& child, const QString& name)
{
    // A variable or an expression gives its current value; a literal stays as it is.
    const Value value = resolveQuorlParamValue(quorlWrittenParam(child, name));
    if (value.isNull())
        return std::nullopt;
    return value.isString() ? value.toString() : valueToText(value);
}

} // namespace quorl
