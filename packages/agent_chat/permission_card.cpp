/*
 * Builds the card that asks a person to permit one tool call, and the bounded text it shows for
 * the tool's input. The input becomes JSON, then filtered text inside a scrolling box; each button
 * turns into an action string carrying the request's id. The card keeps no state and grants
 * nothing itself: what an answer leads to is up to the handler it was given.
 */
#include "agent_chat/permission_card.h"

#include "agent_chat/chat_glyphs.h"
#include "agent_chat/chat_style.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/material/buttons.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/selectable_text.h"
#include "toolkit/widgets/text_views.h"
#include "toolkit/widgets/wrap_view.h"

namespace quorl {

// Copies the JSON character by character, so the limit counts the text as shown, where one escaped
// character takes six places, and not the length of the input. Long inputs are left early instead
// of being filtered to their end.
QString permissionInputText(const Value& input)
{
    const QString json = toolInputJson(input);
    QString text;
    // The spare places leave room for an escape that runs past the limit.
    text.reserve(std::min<qsizetype>(json.size(), kPermissionInputChars) + 8);
    for (const QChar c : json) {
        if (text.size() >= kPermissionInputChars)
            break;
        const char16_t u = c.unicode();
        if (u == u'\n' || (u >= 0x20 && u != 0x7f && !(u >= 0x80 && u < 0xa0)))
            text += c;
        else
            text += u"\\u"_qs + QString::number(u, 16).rightJustified(4, u'0');
    }
    // An escape is added whole, so the text can overshoot: at 1999 characters the loop still runs,
    // and an escape makes it 2005, cut back here to 2000.
    if (text.size() > kPermissionInputChars)
        text.truncate(kPermissionInputChars);
    if (text.size() < json.size() && text != json)
        text += u"…";
    return text;
}

// Rebuilt from the props alone; the language and colours are read from the context on each build.
tk::ViewPtr PermissionRequestCard::build(tk::BuildContext& context) const
{
    const bool ru = EditorLocalizations::of(context).isRussian();
    const QuorlColors& colors = chatColors(context);
    const AgentPermissionRequest& request = m_props.request;
    const ChatActionHandler onAction = m_props.onAction;
    // Makes one press callback per decision. The handler and the id are captured by value because
    // a press comes after build() has returned; the decision may stay a bare pointer since it
    // points to a string literal. For id "7" and "allow" the action is "chat:permission:7:allow".
    // Without a handler a press does nothing.
    auto answer = [onAction, id = request.id](const char16_t* decision) {
        return [onAction, id, decision] {
            if (onAction)
                onAction(u"chat:permission:"_qs + id + u":" + QString::fromUtf16(decision));
        };
    };
    // A Wrap and not a Row, so that the longer labels move to a second line in a narrow panel
    // instead of overflowing.
    const tk::ViewPtr buttons = tk::make<tk::Wrap>({
        .spacing = 8.0,
        .runSpacing = 6.0,
        .children = {tk::make<tk::FilledButton>(
                         {.key = tk::valueKey(Value(u"permission-allow"_qs)),
                          .onPressed = answer(u"allow"),
                          .child = tk::make<tk::Text>(
                              {.data = ru ? u"Разрешить один раз"_qs : u"Allow once"_qs})}),
                     tk::make<tk::OutlinedButton>(
                         {.key = tk::valueKey(Value(u"permission-always"_qs)),
                          .onPressed = answer(u"always"),
                          .child =
                              tk::make<tk::Text>({.data = ru ? u"Всегда для этого проекта"_qs
                                                             : u"Always for this project"_qs})}),
                     tk::make<tk::TextButton>({.key = tk::valueKey(Value(u"permission-deny"_qs)),
                                               .onPressed = answer(u"deny"),
                                               .child = tk::make<tk::Text>(
                                                   {.data = ru ? u"Запретить"_qs : u"Deny"_qs})})},
    });
    // The input sits in a box at most 160 high that scrolls, so a long one cannot push the buttons
    // away. The title is Flexible so that a long tool name wraps beside the icon.
    return tk::make<tk::Container>({
        .key = tk::valueKey(Value(u"permission-card"_qs)),
        .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets::all(12)),
        .decoration = tk::BoxDecoration::make(
            {.color = colors.backgroundElevated,
             .border = tk::Border::all(tk::BorderSide{.color = colors.warning}),
             .borderRadius = tk::BorderRadius::circular(10)}),
        .margin = tk::EdgeInsetsGeometry(tk::EdgeInsets{10, 6, 10, 0}),
        .child = tk::make<tk::Column>({
            .mainAxisSize = tk::MainAxisSize::min,
            .crossAxisAlignment = tk::CrossAxisAlignment::start,
            .children =
                {tk::make<tk::Row>(
                     {.children = {tk::make<tk::Icon>({.icon = chat_glyphs::shield(),
                                                       .size = 14.0,
                                                       .color = colors.warning}),
                                   tk::make<tk::SizedBox>({.width = 6.0}),
                                   tk::make<tk::Flexible>(
                                       {.child = tk::make<tk::Text>({
                                            .data = (ru ? u"Агент просит разрешения: "_qs
                                                        : u"The agent asks to use "_qs) +
                                                    request.toolName,
                                            .style = tk::TextStyle{.color = colors.textPrimary,
                                                                   .fontSize = 12.5,
                                                                   .fontWeight = 600},
                                        })})}}),
                 tk::make<tk::SizedBox>({.height = 8.0}),
                 tk::make<tk::ConstrainedBox>(
                     {.constraints = tk::BoxConstraints{.maxHeight = 160},
                      .child = tk::make<tk::SingleChildScrollView>(
                          {.child = tk::make<tk::SelectableText>(
                               {.text = tk::TextSpan{.text = permissionInputText(request.input)},
                                .style = tk::TextStyle{.color = colors.textSecondary,
                                                       .fontFamily = u"DejaVu Sans Mono"_qs,
                                                       .fontSize = 11.5}})})}),
                 tk::make<tk::SizedBox>({.height = 10.0}), buttons},
        }),
    });
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::PermissionRequestCard)
