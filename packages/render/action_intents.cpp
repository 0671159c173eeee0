#include "render/action_intents.h"

namespace quorl {

std::optional<Value> QuorlActionIntent::invoke(const tk::BuildContext& context, QString action)
{
    return QuorlIntentActions::invoke(context, QuorlActionIntent(std::move(action)));
}

std::optional<Value> QuorlFormSubmitActionIntent::invoke(const tk::BuildContext& context)
{
    return QuorlIntentActions::invoke(context, QuorlFormSubmitActionIntent());
}

std::optional<Value> QuorlFormClearActionIntent::invoke(const tk::BuildContext& context,
                                                        QString name)
{
    return QuorlIntentActions::invoke(context, QuorlFormClearActionIntent(std::move(name)));
}

std::optional<Value> QuorlFormSaveActionIntent::invoke(const tk::BuildContext& context,
                                                       QString name, QString value)
{
    return QuorlIntentActions::invoke(context,
                                      QuorlFormSaveActionIntent(std::move(name), std::move(value)));
}

} // namespace quorl
