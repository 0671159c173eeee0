/*
 * Fetches stored parameters through ElementRead::stored without evaluating them, either as a plain
 * copy or as an object element, where a value of another kind throws WebEvaluationFailure.
 */
#include "web_render/element_params.h"

#include "base/value_text.h"
#include "element_parser/markup/element.h"
#include "web_render/element_read.h"

namespace quorl::web_params {

Value named(const QuorlElement& element, const QString& name)
{
    const Value* value = ElementRead::stored(element, name);
    return value ? *value : Value();
}

std::shared_ptr<QuorlElement> objectOrAbsent(const QuorlElement& owner, const QString& name)
{
    const Value* value = ElementRead::stored(owner, name);
    // A stored null counts as absent, so only a non-null value of the wrong kind throws.
    if (!value || value->isNull())
        return nullptr;
    QuorlElementRef object = elementOf(*value);
    if (!object || !object->isObjectElement()) {
        // An owner without a name drops the prefix, leaving `padding` instead of `Box.padding`.
        const QString where = owner.hasName() ? owner.name() + u'.' : QString();
        throw WebEvaluationFailure{Error(QStringLiteral("web.type"),
                                         u'`' + where + name +
                                             QStringLiteral("` must be an object (#") + name +
                                             QStringLiteral(" …), got ") + valueToText(*value))};
    }
    return object;
}

} // namespace quorl::web_params
