/*
 * Turns choices made in the session bar and list into calls on the agent, and runs the two modal
 * dialogs that some of those choices need. A dialog closes by popping a Value; the coroutine that
 * opened it reads the Value's type to tell an answer from a dismissal, and the caller hands the
 * result to rename or remove, which check it again before acting. Agent tasks are started and
 * dropped, so their results are not seen here. A missing agent makes a session action do nothing,
 * while newChat still tidies the attachments.
 */
#include "agent_chat/chat_session_actions.h"

#include "agent_chat/attachment_controller.h"
#include "agent_chat/chat_panel_controller.h"
#include "agent_chat/chat_style.h"
#include "plugin_manager/agent_interface.h"

#include "toolkit/material/buttons.h"
#include "toolkit/material/dialog.h"
#include "toolkit/material/text_field.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/text_views.h"

#include <QSet>

namespace quorl {

namespace {

// The session list follows the back-end's own publication; the answer is not awaited (a task
// runs on without its handle).
template <class T> void startUnawaited(Task<T> task)
{
    (void)task;
}

// Both literals must be null-terminated, since fromUtf16 gets no length and reads up to the
// terminator.
QString text(bool russian, const char16_t* english, const char16_t* russianText)
{
    return QString::fromUtf16(russian ? russianText : english);
}

// The text field gets a raw pointer to the controller, while the answer closure stored in the
// dialog's handlers holds a shared one, which keeps the controller alive as long as those handlers
// exist. Enter and the Rename button share that closure, so both pop the same trimmed string.
tk::ViewPtr renameDialog(tk::BuildContext& context,
                         const std::shared_ptr<tk::TextEditingController>& field, bool russian)
{
    tk::NavigatorState* navigator = tk::Navigator::maybeOf(context, true);
    auto answer = [navigator, field] {
        if (navigator)
            navigator->pop(Value(field->text().trimmed()));
    };
    return tk::make<tk::AlertDialog>({
        .title = tk::make<tk::Text>({.data = text(russian, u"Rename chat", u"Переименовать чат")}),
        .content = tk::make<tk::TextField>({
            .key = tk::valueKey(Value(u"rename-chat-field"_qs)),
            .editable = {.controller = field.get(),
                         .style = tk::TextStyle{.color = chatColors(context).textPrimary,
                                                .fontSize = 13.0},
                         .autofocus = true,
                         .onSubmitted = [answer](const QString&) { answer(); }},
            .decoration =
                tk::InputDecoration{.hintText = text(russian, u"Chat name", u"Название чата")},
        }),
        .actions = {tk::make<tk::TextButton>({.key = tk::valueKey(Value(u"rename-chat-cancel"_qs)),
                                              .onPressed =
                                                  [navigator] {
                                                      // Pops an empty Value, not an empty string:
                                                      // showRenameChatDialog tells a cancel from an answer
                                                      // by the Value's type.
                                                      if (navigator)
                                                          navigator->pop(Value());
                                                  },
                                              .child = tk::make<tk::Text>(
                                                  {.data = text(russian, u"Cancel", u"Отмена")})}),
                    tk::make<tk::FilledButton>(
                        {.key = tk::valueKey(Value(u"rename-chat-ok"_qs)),
                         .onPressed = answer,
                         .child = tk::make<tk::Text>(
                             {.data = text(russian, u"Rename", u"Переименовать")})})},
    });
}

tk::ViewPtr deleteDialog(tk::BuildContext& context, bool russian)
{
    tk::NavigatorState* navigator = tk::Navigator::maybeOf(context, true);
    // Makes a handler for the given answer rather than answering at once: answer(false) serves
    // Cancel and answer(true) serves Delete.
    auto answer = [navigator](bool yes) {
        return [navigator, yes] {
            if (navigator)
                navigator->pop(Value(yes));
        };
    };
    return tk::make<tk::AlertDialog>({
        .title = tk::make<tk::Text>({.data = text(russian, u"Delete chat?", u"Удалить чат?")}),
        .content = tk::make<tk::Text>(
            {.data = text(russian,
                          u"The session will be removed from the list. The Claude transcript "
                          u"file on disk is kept.",
                          u"Сессия будет удалена из списка. Транскрипт Claude останется на "
                          u"диске.")}),
        .actions = {tk::make<tk::TextButton>({.key = tk::valueKey(Value(u"delete-chat-cancel"_qs)),
                                              .onPressed = answer(false),
                                              .autofocus = true,
                                              .child = tk::make<tk::Text>(
                                                  {.data = text(russian, u"Cancel", u"Отмена")})}),
                    tk::make<tk::TextButton>(
                        {.key = tk::valueKey(Value(u"delete-chat-ok"_qs)),
                         .onPressed = answer(true),
                         .child = tk::make<tk::Text>(
                             {.data = text(russian, u"Delete", u"Удалить"),
                              .style = tk::TextStyle{.color = chatColors(context).error}})})},
    });
}

} // namespace

void ChatSessionActions::newChat() const
{
    if (agent)
        agent->logUiAction(u"ui"_qs, u"New session"_qs);
    // Runs before newSession is started, so a consent that belongs to the old conversation is not
    // left waiting in the new one.
    if (abandonPendingConsent)
        abandonPendingConsent();
    if (agent)
        startUnawaited(agent->newSession());
    if (!attachments)
        return;
    attachments->clear();
    // Queued messages have yet to be sent and still point at their staged files, so their paths
    // must survive the purge. Two queued messages with a.png, one of them also with b.png, give
    // the set {a.png, b.png}. Without a controller the set stays empty and nothing is spared.
    QSet<QString> kept;
    if (controller)
        for (const QueuedChatMessage& message : controller->queued())
            for (const AttachmentRef& attachment : message.attachments)
                kept.insert(attachment.path);
    startUnawaited(attachments->purgeStaging(std::move(kept)));
}

void ChatSessionActions::select(const QString& id) const
{
    // Unlike the other session actions, a switch writes no UI log line.
    if (agent)
        startUnawaited(agent->switchSession(id));
}

void ChatSessionActions::archive(const QString& id) const
{
    if (!agent)
        return;
    agent->logUiAction(u"ui"_qs, u"Archive session "_qs + id);
    startUnawaited(agent->archiveSession(id));
}

void ChatSessionActions::unarchive(const QString& id) const
{
    if (!agent)
        return;
    agent->logUiAction(u"ui"_qs, u"Unarchive session "_qs + id);
    startUnawaited(agent->unarchiveSession(id));
}

void ChatSessionActions::rename(const QString& id, const std::optional<QString>& answer) const
{
    if (!answer || !agent)
        return;
    // Trims again, so the rule holds for an answer from any source: "  Plan  " renames to "Plan",
    // and a blank one returns before anything is logged or sent.
    const QString name = answer->trimmed();
    if (name.isEmpty())
        return;
    agent->logUiAction(u"ui"_qs, u"Rename session "_qs + id + u" → \""_qs + name + u'"');
    startUnawaited(agent->renameSession(id, name));
}

void ChatSessionActions::remove(const QString& id, bool confirmed) const
{
    if (!confirmed || !agent)
        return;
    agent->logUiAction(u"ui"_qs, u"Delete session "_qs + id);
    startUnawaited(agent->deleteSession(id));
}

QString ChatSessionActions::initialName(const std::vector<AgentChatSession>& sessions,
                                        const QString& id)
{
    for (const AgentChatSession& session : sessions)
        if (session.id == id)
            return session.title;
    return QString();
}

Task<std::optional<QString>> showRenameChatDialog(tk::BuildContext& context, QString initialName,
                                                  bool russian)
{
    // Shared because the dialog's builder captures it and may run after this statement, while the
    // coroutine is suspended.
    auto field = std::make_shared<tk::TextEditingController>(std::move(initialName));
    tk::RouteFuture asked = tk::showDialog(
        context, EditorThemeScope::themedLike(context, [field, russian](tk::BuildContext& inner) {
            return renameDialog(inner, field, russian);
        }));
    // The context is used before this suspension and not after it, so what follows depends on the
    // answer alone.
    const Value answer = co_await std::move(asked);
    if (!answer.isString())
        co_return std::nullopt;
    co_return answer.toString();
}

Task<bool> confirmChatDelete(tk::BuildContext& context, bool russian)
{
    tk::RouteFuture asked = tk::showDialog(
        context, EditorThemeScope::themedLike(context, [russian](tk::BuildContext& inner) {
            return deleteDialog(inner, russian);
        }));
    const Value answer = co_await std::move(asked);
    // The type is tested first, so a dialog closed without a bool counts as a refusal.
    co_return answer.isBool() && answer.toBool();
}

} // namespace quorl
