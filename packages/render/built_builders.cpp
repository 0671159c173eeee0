#include "render/built_builders.h"

#include "render/builders/box_builders.h"
#include "render/builders/buttons/button_builders.h"
#include "render/builders/choices/choice_builders.h"
#include "render/builders/choices/toggle_builders.h"
#include "render/builders/flex_builders.h"
#include "render/builders/image_builder.h"
#include "render/builders/inputs/input_builders.h"
#include "render/builders/logic_builders.h"
#include "render/builders/text_builders.h"

#include "render/form_view.h"
#include "render/theme_element.h"

namespace quorl {

QuorlElementBuilderRef makeBuiltBuilder(const QString& name)
{
    if (name == u"Macros" || name == u"Chain")
        return std::make_shared<QuorlProxyBuilder>();
    if (name == u"Form")
        return std::make_shared<QuorlFormBuilder>();
    if (name == u"Theme")
        return std::make_shared<QuorlThemeBuilder>();
    if (name == u"Image")
        return std::make_shared<QuorlImageBuilder>();
    if (auto builder = makeBoxBuilder(name))
        return builder;
    if (auto builder = makeFlexBuilder(name))
        return builder;
    if (auto builder = makeInputBuilder(name))
        return builder;
    if (auto builder = makeButtonBuilder(name))
        return builder;
    if (auto builder = makeToggleBuilder(name))
        return builder;
    if (auto builder = makeChoiceBuilder(name))
        return builder;
    if (auto builder = makeTextBuilder(name))
        return builder;
    return makeLogicBuilder(name);
}

} // namespace quorl
