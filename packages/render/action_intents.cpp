/*
 * Moves the text arguments into a temporary intent and hands it to tk::Actions::invoke with the
 * caller's context. Nothing is stored here, and the binding's answer is returned unchanged.
 */
#include "render/action_intents.h"

namespace quorl {

std::optional<Value> QuorlActionIntent::invoke(const tk::BuildContext& context, QString action)
{
    return tk::Actions::invoke(context, QuorlActionIntent(std::move(action)));
}

std::optional<Value> QuorlFormSubmitActionIntent::invoke(const tk::BuildContext& context)
{
    return tk::Actions::invoke(context, QuorlFormSubmitActionIntent());
}

std::optional<Value> QuorlFormClearActionIntent::invoke(const tk::BuildContext& context,
                                                        QString name)
{
    return tk::Actions::invoke(context, QuorlFormClearActionIntent(std::move(name)));
}

// Both arguments are plain strings, so swapping them would compile and save the field's name as
// its value.
std::optional<Value> QuorlFormSaveActionIntent::invoke(const tk::BuildContext& context,
                                                       QString name, QString value)
{
    return tk::Actions::invoke(context,
                               QuorlFormSaveActionIntent(std::move(name), std::move(value)));
}

} // namespace quorl
