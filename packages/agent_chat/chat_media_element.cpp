/*
 * Packs an element's path, kind and name into a row map and leaves the choice of player or nothing
 * to chatMediaRowPlayer.
 */
#include "agent_chat/chat_media_element.h"

#include "agent_chat/chat_media_player.h"

#include "render/quorl_params.h"

namespace quorl {

ChatMediaPlayerBuilder::ChatMediaPlayerBuilder(ControllerSource controller)
    : QuorlWidgetBuilder(u"ChatMediaPlayer"_qs)
    , m_controller(std::move(controller))
{}

tk::ViewPtr ChatMediaPlayerBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr&) const
{
    Value row = Value::map();
    for (const char16_t* key : {u"path", u"kind", u"name"}) {
        const QString name = QString::fromUtf16(key);
        // A missing parameter becomes an empty string; an empty path then yields no player.
        row.toMap()->insert(Value(name), Value(params->get<QString>(Value(name)).value_or(QString())));
    }
    return chatMediaRowPlayer(row, m_controller ? m_controller() : nullptr);
}

} // namespace quorl
