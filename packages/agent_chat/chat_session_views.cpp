/*
 * Builds the views of the session bar and the session list from the props they are given, and
 * reports presses through the callbacks in those props. For the list, a build splits the sessions
 * into live and archived, picks a callback set for either group, and turns the sessions into rows
 * with a popup menu. The set decides which menu entries a row offers. The one piece of state kept
 * here is whether the archive section is open; the rest is derived anew at every build, so a
 * change to the sessions shows once new props arrive.
 */
#include "agent_chat/chat_session_views.h"

#include "agent_chat/chat_pressable.h"
#include "agent_chat/chat_style.h"
#include "agent_model/agent_time.h"

#include "toolkit/material/buttons.h"
#include "toolkit/material/ink_well.h"
#include "toolkit/material/material.h"
#include "toolkit/material/popup_menu_button.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_physics.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/sliver_list_views.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

namespace {

// Picks one of two null-terminated UTF-16 literals; fromUtf16 gets no length and reads up to the
// terminator.
QString tr2(bool russian, const char16_t* english, const char16_t* russianText)
{
    return QString::fromUtf16(russian ? russianText : english);
}

// Without a fill the box has no colour of its own, and what lies behind it shows through.
tk::DecorationPtr bottomBorder(const QuorlColors& colors,
                               std::optional<tk::Color> fill = std::nullopt)
{
    return tk::BoxDecoration::make(
        {.color = fill,
         .border = tk::Border::only(tk::BorderSide::none(), tk::BorderSide::none(),
                                    tk::BorderSide{.color = colors.border})});
}

// Held to one line with an ellipsis, so a long title or a preview with line breaks cannot make a
// row taller.
tk::ViewPtr label(const QString& text, double size, tk::Color color, int weight = 400)
{
    return tk::make<tk::Text>(
        {.data = text,
         .style = tk::TextStyle{.color = color, .fontSize = size, .fontWeight = weight},
         .overflow = tk::TextOverflow::ellipsis,
         .maxLines = 1});
}

// Travels through the popup menu as an int inside a Value and is cast back in onSelected, so both
// ends must use this enum. The order of the entries on screen comes from the add calls, not from
// here.
enum class MenuAction { rename, archive, unarchive, remove };

// Copied into the closures of a row and its menu, so these stay usable after the build that made
// them has ended.
struct RowCallbacks {
    ChatSessionCallback select;
    ChatSessionCallback rename;
    // Exactly one of these two, by whether the row is archived.
    ChatSessionCallback archive;
    // An empty function here or in archive is what makes sessionMenu leave that entry out.
    ChatSessionCallback unarchive;
    ChatSessionCallback remove;
};

tk::ViewPtr menuLabel(const QuorlColors& colors, const QString& icon, const QString& text)
{
    return tk::make<tk::Row>({
        .mainAxisSize = tk::MainAxisSize::min,
        .children = {tk::make<tk::Icon>({.icon = tk::IconData::material(icon),
                                         .size = 14.0,
                                         .color = colors.textSecondary}),
                     tk::make<tk::SizedBox>({.width = 8.0}), label(text, 12, colors.textPrimary)},
    });
}

// The menu's closures run later, when it is opened or an entry is picked. They therefore hold
// copies of the id, the callbacks and the colours, and no reference to the session, which belongs
// to props that may have been replaced by then.
tk::ViewPtr sessionMenu(const QuorlColors& colors, const AgentChatSession& session,
                        const RowCallbacks& calls, bool russian)
{
    const QString id = session.id;
    return tk::make<tk::PopupMenuButton>({
        .key = tk::valueKey(Value(u"session-menu-"_qs + id)),
        .itemBuilder =
            // The menu opens in the overlay, above the chat's theme: it takes the list's.
        [calls, russian, menuColors = colors](tk::BuildContext&) {
            std::vector<tk::PopupMenuItem> items;
            // Captures by reference, which is sound because it is used only within this one run of
            // the item builder.
            auto add = [&](MenuAction action, const char16_t* icon, const char16_t* english,
                           const char16_t* russianText) {
                items.push_back({.value = Value(int(action)),
                                 .child = menuLabel(menuColors, QString::fromUtf16(icon),
                                                    tr2(russian, english, russianText)),
                                 .height = 32});
            };
            add(MenuAction::rename, u"edit", u"Rename", u"Переименовать");
            // Live rows carry archive and archived rows carry unarchive, so testing the callbacks
            // gives the right entry without looking at the session's archived flag.
            if (calls.archive)
                add(MenuAction::archive, u"archive", u"Archive", u"Архивировать");
            if (calls.unarchive)
                add(MenuAction::unarchive, u"unarchive", u"Unarchive", u"Разархивировать");
            add(MenuAction::remove, u"delete_outline", u"Delete", u"Удалить");
            return items;
        },
        .onSelected =
            [calls, id](const Value& value) {
                // Points into this closure's own copy of the callbacks, and stays null if the
                // value matches no enumerator.
                const ChatSessionCallback* call = nullptr;
                switch (MenuAction(value.toInt())) {
                case MenuAction::rename:
                    call = &calls.rename;
                    break;
                case MenuAction::archive:
                    call = &calls.archive;
                    break;
                case MenuAction::unarchive:
                    call = &calls.unarchive;
                    break;
                case MenuAction::remove:
                    call = &calls.remove;
                    break;
                }
                // Rename and Delete are listed even when their callbacks are empty, and calling an
                // empty std::function throws, so the target is tested as well as the pointer.
                if (call && *call)
                    (*call)(id);
            },
        .child = tk::make<tk::Padding>(
            {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets::all(4)),
             .child = tk::make<tk::Icon>({.icon = tk::IconData::material(u"more_vert"_qs),
                                          .size = 14.0,
                                          .color = colors.textMuted})}),
    });
}

// Lays out one session: title line, optional preview, age and menu. The active row is marked by a
// fill and a heavier title. A session that cannot be resumed is drawn muted, tagged as expired and
// given no press handler, but its menu is built like that of other rows.
tk::ViewPtr sessionRow(const QuorlColors& colors, const AgentChatSession& session, bool active,
                       const RowCallbacks& calls, const QDateTime& now, bool russian)
{
    const tk::Color titleColor = session.resumable ? colors.textPrimary : colors.textMuted;
    const tk::Color faint = session.resumable ? colors.textSecondary : colors.textMuted;
    const QString title =
        session.title.isEmpty() ? tr2(russian, u"New Chat", u"Новый чат") : session.title;
    // Flexible lets a long title shrink and end in an ellipsis, which leaves room for the expired
    // tag after it on the same line.
    std::vector<tk::ViewPtr> titleLine{
        tk::make<tk::Flexible>({.child = label(title, 12, titleColor, active ? 600 : 400)})};
    if (!session.resumable) {
        titleLine.push_back(tk::make<tk::SizedBox>({.width = 4.0}));
        titleLine.push_back(label(tr2(russian, u"expired", u"истёк"), 9, colors.textMuted));
    }
    std::vector<tk::ViewPtr> column{tk::make<tk::Row>({.children = std::move(titleLine)})};
    // The preview may be absent or present but empty; either way its line and the gap above are
    // left out, and the row shows just the title line.
    if (session.lastPreview && !session.lastPreview->isEmpty()) {
        column.push_back(tk::make<tk::SizedBox>({.height = 2.0}));
        column.push_back(label(*session.lastPreview, 11, faint));
    }
    // Copied for the press handler, which outlives this call and must not refer to the session or
    // to calls.
    const QString id = session.id;
    const ChatSessionCallback select = calls.select;
    return chatPressable(
        colors, tk::valueKey(Value(u"session-"_qs + id)),
                tk::make<tk::Container>(
                    {
                        .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{12, 7, 4, 7}),
                        .decoration = bottomBorder(
                            colors, active ? std::optional(colors.backgroundActive) : std::nullopt),
                        .child =
                            tk::make<tk::Row>({.children =
                                                   {
                                                       tk::make<tk::Expanded>(
                                                           {.child =
                                                                tk::make<tk::Column>({.mainAxisSize =
                                                                                          tk::MainAxisSize::min,
                                                                                      .crossAxisAlignment = tk::CrossAxisAlignment::start,
                                                                                      .children = std::move(
                                                                                          column)})}),
                                                       tk::make<tk::SizedBox>({.width = 4.0}),
                                                       label(chatSessionRelativeTime(
                                                                 session.updatedAt, now, russian),
                                                             11, faint),
                                                       sessionMenu(colors, session, calls, russian),
                                                   }}),
                    }),
        session.resumable ? std::function<void()>([select, id] {
            if (select)
                select(id);
        })
                          : std::function<void()>());
}

// Serves both as the whole view when there are no sessions and as the first row when every session
// is archived. The two cases exclude each other, so its fixed key appears once in a list.
tk::ViewPtr emptyList(const QuorlColors& colors, bool russian)
{
    return tk::make<tk::Container>({
        .key = tk::valueKey(Value(u"sessions-empty"_qs)),
        .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{0, 16, 0, 16}),
        .decoration = bottomBorder(colors),
        .child = tk::make<tk::Center>(
            {.child = label(tr2(russian, u"No chat history", u"Нет истории чатов"), 12,
                            colors.textMuted)}),
    });
}

// The count covers the whole archive and is shown whether the section is open or closed. The
// header holds no state: it draws the open flag it is given and leaves the change to onToggle.
tk::ViewPtr archiveHeader(const QuorlColors& colors, std::size_t count, bool open,
                          std::function<void()> onToggle, bool russian)
{
    return chatPressable(
        colors, tk::valueKey(Value(u"sessions-archive"_qs)),
                tk::make<tk::Container>(
                    {
                        .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{12, 6, 12, 6}),
                        .decoration = tk::BoxDecoration::make(
                            {.border = tk::Border::only(tk::BorderSide{.color = colors.border},
                                                        tk::BorderSide::none(),
                                                        tk::BorderSide{.color = colors.border})}),
                        .child =
                            tk::make<tk::Row>({.children =
                                                   {
                                                       tk::make<tk::Icon>({.icon = tk::IconData::material(open
                                                                                                              ? u"expand_more"_qs
                                                                                                              : u"chevron_right"_qs),
                                                                           .size = 14.0,
                                                                           .color = colors
                                                                                        .textMuted}),
                                                       tk::make<tk::SizedBox>({.width = 4.0}),
                                                       label(
                                                           tr2(russian, u"Archive (", u"Архив (") +
                                                               QString::number(count) + u')',
                                                           11, colors.textSecondary, 500),
                                                   }}),
                    }),
        std::move(onToggle));
}

// Keeps the archive's open flag across rebuilds, while sessions and callbacks are read from the
// current view's props at each build.
class ChatSessionListState final : public tk::State<ChatSessionList> {
public:
    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const ChatSessionList::Props& props = view().props();
        const QuorlColors& colors = chatColors(context);
        // Pointers into props.sessions avoid copying the sessions. They are used only during this
        // build; the rows copy what their handlers need.
        std::vector<const AgentChatSession*> live;
        std::vector<const AgentChatSession*> archived;
        // Each group keeps the order of the input: with A live, B archived and C live, the live
        // group is A, C and the archived one is B.
        for (const AgentChatSession& session : props.sessions)
            (session.archived ? archived : live).push_back(&session);
        if (live.empty() && archived.empty())
            return emptyList(colors, props.russian);
        // Read once for the whole build, so the ages of all rows are measured against the same
        // instant.
        const QDateTime now = props.now ? props.now() : agentNow();
        std::vector<tk::ViewPtr> rows;
        const RowCallbacks liveCalls{.select = props.onSelect,
                                     .rename = props.onRename,
                                     .archive = props.onArchive,
                                     .unarchive = {},
                                     .remove = props.onDelete};
        // Starts as a copy, so select, rename and remove act alike in both groups; then archive is
        // swapped for unarchive.
        RowCallbacks archivedCalls = liveCalls;
        archivedCalls.archive = {};
        archivedCalls.unarchive = props.onUnarchive;
        // With no active id the comparison is false for every session, so no row is highlighted.
        for (const AgentChatSession* session : live)
            rows.push_back(sessionRow(colors, *session, session->id == props.activeSessionId,
                                      liveCalls, now, props.russian));
        // Reached with a non-empty archive, since the case of no sessions at all has returned
        // above; the note then stands over the archive header.
        if (live.empty())
            rows.push_back(emptyList(colors, props.russian));
        // Without archived sessions the header is left out, but the open flag keeps its value and
        // applies again when a session is next archived.
        if (!archived.empty()) {
            rows.push_back(archiveHeader(
                colors, archived.size(), m_archiveOpen,
                [this] { setState([this] { m_archiveOpen = !m_archiveOpen; }); }, props.russian));
            // Archived rows are built only while the section is open, so an active session that is
            // archived has no highlighted row when it is closed.
            if (m_archiveOpen)
                for (const AgentChatSession* session : archived)
                    rows.push_back(sessionRow(colors, *session,
                                              session->id == props.activeSessionId, archivedCalls,
                                              now, props.russian));
        }
        // Shrink-wrapped, without overscroll: as tall as its rows up to the panel's limit.
        return tk::make<tk::Container>(
            {.decoration = bottomBorder(colors),
             .child = tk::make<tk::ListView>(
                 {.options = {.physics = tk::ScrollPhysics::clamping(), .shrinkWrap = true},
                  .delegate = tk::SliverChildDelegate::list(std::move(rows))})});
    }

private:
    // Starts closed, and a newly created state starts closed again, as the flag is stored nowhere
    // else.
    bool m_archiveOpen = false;
};

} // namespace

// Integer division rounds down, so a unit changes only when it is complete: 119 seconds is 1
// minute and reads "just now", 120 reads "2m", 3599 reads "59m", 3600 reads "1h", and 47 hours
// reads "1d".
QString chatSessionRelativeTime(const QDateTime& updatedAt, const QDateTime& now, bool russian)
{
    // An invalid time counts as an age of 0 and reads "just now". A future time gives a negative
    // age, which falls under the same limit.
    const qint64 seconds = updatedAt.isValid() ? updatedAt.secsTo(now) : 0;
    const qint64 minutes = seconds / 60;
    if (minutes < 2)
        return tr2(russian, u"just now", u"только что");
    if (minutes < 60)
        return QString::number(minutes) + tr2(russian, u"m", u" мин");
    const qint64 hours = seconds / 3600;
    // Days begin at 24 full hours: 86399 seconds is 23 hours and reads "23h", 86400 reads "1d".
    // There is no larger unit, so 30 days reads "30d".
    if (hours > 23)
        return QString::number(hours / 24) + tr2(russian, u"d", u" дн");
    return QString::number(hours) + tr2(russian, u"h", u" ч");
}

// Holds no state: whether the history is open comes in through the props and only colours its
// button, and a press goes straight to the panel's callback, which has to supply new props for the
// bar to change.
tk::ViewPtr ChatSessionBar::build(tk::BuildContext& context) const
{
    const bool ru = m_props.russian;
    const QuorlColors& colors = chatColors(context);
    // Captures the colours by reference, so it must not outlive this build; it is called only
    // while the row below is put together.
    auto button = [&colors](const char16_t* key, const char16_t* icon, QString tooltip,
                            std::function<void()> onPressed, bool active) {
        return tk::make<tk::IconButton>({
            .key = tk::valueKey(Value(QString::fromUtf16(key))),
            .onPressed = std::move(onPressed),
            .icon = tk::make<tk::Icon>({.icon = tk::IconData::material(QString::fromUtf16(icon))}),
            .iconSize = 20.0,
            .color = active ? colors.primary : colors.textMuted,
            .tooltip = std::move(tooltip),
        });
    };
    // A missing title and an empty one are treated alike, so the bar is never left without a
    // caption.
    const QString title =
        m_props.title && !m_props.title->isEmpty() ? *m_props.title : tr2(ru, u"Chat", u"Чат");
    return tk::make<tk::Container>({
        .key = tk::valueKey(Value(u"session-bar"_qs)),
        .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{16, 0, 16, 0}),
        .decoration = bottomBorder(colors),
        .height = 44.0,
        .child = tk::make<tk::Row>(
            {.children =
                 {
                     tk::make<tk::Expanded>({.child = label(title, 12, colors.textPrimary, 600)}),
                     button(u"session-new", u"add", tr2(ru, u"New chat", u"Новый чат"),
                            m_props.onNewChat, false),
                     tk::make<tk::SizedBox>({.width = 4.0}),
                     button(u"session-history", u"history",
                            tr2(ru, u"Chat history", u"История чатов"), m_props.onToggleHistory,
                            m_props.historyOpen),
                 }}),
    });
}

std::unique_ptr<tk::StateBase> ChatSessionList::createState() const
{
    return std::make_unique<ChatSessionListState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::ChatSessionBar)
TK_DEFINE_VIEW_FACTORY(quorl::ChatSessionList)
