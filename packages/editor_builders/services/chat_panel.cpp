/*
 * Looks up the chat panel's controller for a view, registering the dependency, and turns model ids
 * into short labels.
 */
#include "editor_builders/services/chat_panel.h"

#include "toolkit/widgets/build_context.h"

namespace quorl {

ChatPanelController::~ChatPanelController() = default;

ChatPanelController* ChatPanelScope::of(tk::BuildContext& context)
{
    const ChatPanelScope* scope = context.dependOn<ChatPanelScope>();
    return scope ? scope->controller() : nullptr;
}

QString agentModelLabel(const QString& id)
{
    if (id == u"deepseek-v4-flash")
        return u"Flash"_qs;
    if (id == u"deepseek-v4-pro")
        return u"Pro"_qs;
    if (id.isEmpty())
        return id;
    // Only the first character changes, so "my-model" becomes "My-model".
    return id.left(1).toUpper() + id.mid(1);
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::ChatPanelScope)
