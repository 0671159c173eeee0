// The session bar and list, what their actions do on the agent, and the rename and delete
// dialogs, driven as a person would: taps, the keyboard in the rename field, a tap outside.

#include "agent_chat/attachment_controller.h"
#include "agent_chat/chat_session_actions.h"
#include "agent_chat/chat_session_views.h"

#include "chat_test_support.h"
#include "design_tokens/quorl_editor_theme.h"

#include "toolkit/material/material.h"
#include "toolkit/material/text_field.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/text_views.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using tk::Finder;

// Records the session calls the panel makes.
class SessionBackend final : public testing::FakeBackend {
public:
    SessionBackend()
        : FakeBackend(u"claude"_qs)
    {}
    // One entry per call in call order: the verb, the id and, for a rename, the title. The tests
    // compare whole lists, so a call too many fails them as surely as a missing one.
    QStringList calls;
    // Like the other overrides, it logs and finishes without waiting on anything. The tests read
    // `calls` straight after an action, without running the clock, so a wait placed before the
    // logging would leave the list short.
    Task<Result<void>> switchSession(QString id) override
    {
        calls << u"switch "_qs + id;
        co_return Result<void>();
    }
    Task<Result<void>> archiveSession(QString id) override
    {
        calls << u"archive "_qs + id;
        co_return Result<void>();
    }
    Task<Result<void>> unarchiveSession(QString id) override
    {
        calls << u"unarchive "_qs + id;
        co_return Result<void>();
    }
    Task<Result<void>> deleteSession(QString id) override
    {
        calls << u"delete "_qs + id;
        co_return Result<void>();
    }
    Task<Result<void>> renameSession(QString id, QString title) override
    {
        calls << u"rename "_qs + id + u" "_qs + title;
        co_return Result<void>();
    }
};

// The time is fixed at 10:00 on 1 March 2026. The lists under test take 10:30 that day as now,
// which is why rows read "30m".
AgentChatSession session(const QString& id, const QString& title, bool archived = false,
                         bool resumable = true)
{
    return AgentChatSession{.id = id,
                            .title = title,
                            .updatedAt = QDateTime(QDate(2026, 3, 1), QTime(10, 0)),
                            .archived = archived,
                            .lastPreview = std::nullopt,
                            .resumable = resumable};
}

// Icons are text too and show up under their glyph's name, such as "chevron_right". Tests that
// compare the whole result therefore depend on the icons and on the order in which the finder
// returns elements.
QStringList texts(const tk::ViewTester& tester)
{
    QStringList out;
    for (tk::Element* element : tester.findAll(Finder::byType<tk::RichText>()))
        out << static_cast<const tk::RichText&>(element->view()).props().text.toPlainText();
    return out;
}

// A page of a navigator, so that menus and dialogs have an overlay.
tk::ViewPtr inPage(tk::ViewPtr child)
{
    // The builder holds `child` by value, so it can run again and give the same view. The
    // transition takes 1 ms, so the page itself adds next to no waiting to the tests.
    return tk::make<tk::Navigator>(
        {.initialRoutes = {std::make_shared<tk::PageRoute>(
             tk::PageRoute::Options{.builder =
                                        [child](tk::BuildContext&, const tk::AnimationPtr&) {
                                            return tk::make<tk::Material>({.child = child});
                                        },
                                    .transitionDuration = Duration::fromMilliseconds(1)})}});
}

TEST(ChatSessionTimeTest, RelativeTimes)
{
    const QDateTime now(QDate(2026, 3, 2), QTime(12, 0));
    struct Case {
        qint64 secondsAgo;
        QString english;
        QString russian;
    };
    // The cases sit on the borders between units. Below two minutes it is "just now" (119 s), and
    // 120 s gives "2m". Units are rounded down, so 23 h 59 min is still "23h". The negative case
    // is a time one hour after `now`, which must not come out as a negative age.
    const std::vector<Case> cases = {
        {90, u"just now"_qs, u"только что"_qs},
        {119, u"just now"_qs, u"только что"_qs},
        {120, u"2m"_qs, u"2 мин"_qs},
        {59 * 60, u"59m"_qs, u"59 мин"_qs},
        {23 * 3600 + 59 * 60, u"23h"_qs, u"23 ч"_qs},
        {24 * 3600, u"1d"_qs, u"1 дн"_qs},
        {-3600, u"just now"_qs, u"только что"_qs},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chatSessionRelativeTime(now.addSecs(-c.secondsAgo), now, false), c.english);
        EXPECT_EQ(chatSessionRelativeTime(now.addSecs(-c.secondsAgo), now, true), c.russian);
    }
}

// Shows a list whose callbacks all write to `heard`, so a test can act on several rows and then
// check the whole order of events at once. The callbacks change nothing in the list: an archived
// row, for example, is still archived after its "unarchive" was heard.
class ChatSessionListTest : public chat_test::ChatTest {
protected:
    void show(std::vector<AgentChatSession> sessions, std::optional<QString> active = {})
    {
        tester.pumpView(inPage(tk::make<ChatSessionList>({
            .sessions = std::move(sessions),
            .activeSessionId = std::move(active),
            .onSelect = record(u"select"),
            .onRename = record(u"rename"),
            .onArchive = record(u"archive"),
            .onUnarchive = record(u"unarchive"),
            .onDelete = record(u"delete"),
            .now = [] { return QDateTime(QDate(2026, 3, 1), QTime(10, 30)); },
        })));
        tester.pump();
    }

    // The lambda keeps the pointer, not a copy of the text, so `what` must outlive the list; the
    // callers pass string literals.
    ChatSessionCallback record(const char16_t* what)
    {
        return [this, what](const QString& id) { heard << QString::fromUtf16(what) + u' ' + id; };
    }

    // The entries of a row's menu, read while it is open; then picks entry `pick` with the
    // keyboard (Down to it, Enter), or closes the menu with Escape when `pick` is negative.
    QStringList useMenu(const QString& id, int pick)
    {
        // The row must be on screen. An archived one is there only after the archive header has
        // been opened.
        tester.tap(Finder::byKey(Value(u"session-menu-"_qs + id)));
        tester.pump();
        QStringList entries;
        // The entries come back in the order of this list, not in the order on screen, so
        // comparing them does not check the menu's layout; picking by position does. The match is
        // on the full text, so the header "Archive (1)" is not taken for an entry, but a session
        // titled "Rename" would be.
        for (const QString& entry : {u"Rename"_qs, u"Archive"_qs, u"Unarchive"_qs, u"Delete"_qs})
            if (!tester.findAll(Finder::byText(entry)).empty())
                entries << entry;
        if (pick < 0) {
            tester.sendKey(tk::LogicalKeyboardKey::escape);
        } else {
            // The first entry is already current when the menu opens, so 0 needs no Down. In
            // Rename, Archive, Delete, a `pick` of 1 is one Down and lands on Archive.
            for (int i = 0; i < pick; ++i)
                tester.sendKey(tk::LogicalKeyboardKey::arrowDown);
            tester.sendKey(tk::LogicalKeyboardKey::enter);
        }
        // Lets the menu finish closing, so that it does not cover the row a test taps next.
        tester.pumpAndSettle();
        return entries;
    }

    tk::ViewTester tester;
    QStringList heard;
};

TEST_F(ChatSessionListTest, NoSessionsShowsOnlyThePlaceholder)
{
    show({});
    EXPECT_EQ(texts(tester), QStringList{u"No chat history"_qs});
}

TEST_F(ChatSessionListTest, ArchivedOnlyShowsThePlaceholderAndACollapsedHeaderThatOpens)
{
    show({session(u"a"_qs, u"Old one"_qs, true), session(u"b"_qs, u"Older"_qs, true)});
    // The exact list shows that the archive is collapsed: neither title is in it, though the
    // header counts both sessions.
    EXPECT_EQ(texts(tester),
              (QStringList{u"No chat history"_qs, u"chevron_right"_qs, u"Archive (2)"_qs}));
    tester.tap(Finder::byKey(Value(u"sessions-archive"_qs)));
    tester.pump();
    const QStringList shown = texts(tester);
    EXPECT_TRUE(shown.contains(u"Old one"_qs));
    EXPECT_TRUE(shown.contains(u"Older"_qs));
    EXPECT_TRUE(shown.contains(u"30m"_qs));
}

TEST_F(ChatSessionListTest, MenusDifferByArchiveAndExpiredRowsOpenOnlyTheirMenu)
{
    // One session for each kind of row: an empty title, which reads "New Chat"; one that cannot be
    // resumed, marked "expired"; and an archived one.
    show({session(u"live"_qs, QString()), session(u"gone"_qs, u"Gone"_qs, false, false),
          session(u"old"_qs, u"Old"_qs, true)},
         u"live"_qs);
    EXPECT_TRUE(texts(tester).contains(u"New Chat"_qs));
    EXPECT_TRUE(texts(tester).contains(u"expired"_qs));
    EXPECT_EQ(useMenu(u"live"_qs, 1), (QStringList{u"Rename"_qs, u"Archive"_qs, u"Delete"_qs}));
    // The expired row does not open; its menu still works.
    tester.tap(Finder::byKey(Value(u"session-gone"_qs)));
    EXPECT_EQ(useMenu(u"gone"_qs, 0), (QStringList{u"Rename"_qs, u"Archive"_qs, u"Delete"_qs}));
    tester.tap(Finder::byKey(Value(u"sessions-archive"_qs)));
    tester.pump();
    EXPECT_EQ(useMenu(u"old"_qs, 1), (QStringList{u"Rename"_qs, u"Unarchive"_qs, u"Delete"_qs}));
    // The menu can be opened a second time because the first pick was only recorded and the row
    // stayed in the archive.
    EXPECT_EQ(useMenu(u"old"_qs, 2), (QStringList{u"Rename"_qs, u"Unarchive"_qs, u"Delete"_qs}));
    tester.tap(Finder::byKey(Value(u"session-live"_qs)));
    // There is no "select gone" here, which is the proof that the tap on the expired row did
    // nothing.
    EXPECT_EQ(heard, (QStringList{u"archive live"_qs, u"rename gone"_qs, u"unarchive old"_qs,
                                  u"delete old"_qs, u"select live"_qs}));
}

// By keyboard alone: Tab reaches a row, then its menu; Enter on the row opens the chat, on the
// menu its entries (which the keys then pick), and on the archive header the archive.
TEST_F(ChatSessionListTest, TabReachesRowsTheirMenusAndTheArchiveAndEnterUsesThem)
{
    show({session(u"live"_qs, u"Live"_qs), session(u"old"_qs, u"Old"_qs, true)}, u"live"_qs);
    // Settles after each key, so that focus moves and menus opening or closing are complete before
    // the next key arrives.
    const auto press = [&](std::uint64_t key) {
        tester.sendKey(key);
        tester.pumpAndSettle();
    };
    using Key = tk::LogicalKeyboardKey;
    press(Key::tab);
    press(Key::enter);
    EXPECT_EQ(heard, QStringList{u"select live"_qs}) << "the first stop is the row";
    press(Key::tab);
    press(Key::enter);
    EXPECT_FALSE(tester.findAll(Finder::byText(u"Rename"_qs)).empty()) << "the second its menu";
    press(Key::arrowDown);
    press(Key::enter);
    EXPECT_EQ(heard, (QStringList{u"select live"_qs, u"archive live"_qs}));
    // A single Tab reaches the archive header because the focus is back on the row's menu button
    // once the menu has closed. A menu that lost the focus would break this step.
    press(Key::tab);
    press(Key::enter);
    EXPECT_TRUE(texts(tester).contains(u"Old"_qs)) << "the archive header opens the archive";
}

// The colour the first text view showing `text` is drawn in.
std::optional<tk::Color> textColor(const tk::ViewTester& tester, const QString& text)
{
    // An empty result can mean that the text is absent, that no match is a `tk::Text`, or that the
    // first one has no style or colour. Comparing with a real colour fails in all these cases.
    for (const tk::Element* element : tester.findAll(Finder::byText(text)))
        if (const auto* view = dynamic_cast<const tk::Text*>(&element->view()))
            return view->props().style ? view->props().style->color : std::nullopt;
    return std::nullopt;
}

// A light studio shows a light chat: its rows, and a row's menu, which opens in the overlay
// above the chat's theme.
TEST_F(ChatSessionListTest, RowsAndTheirMenuTakeTheThemeTheListIsShownIn)
{
    const QuorlColors& light = QuorlColors::light();
    tester.pumpView(inPage(EditorThemeScope::wrap(
        QuorlEditorTheme::light(),
        tk::make<ChatSessionList>({.sessions = {session(u"a"_qs, u"Mine"_qs)}, .now = [] {
                                       return QDateTime(QDate(2026, 3, 1), QTime(10, 30));
                                   }}))));
    tester.pump();
    EXPECT_EQ(textColor(tester, u"Mine"_qs), light.textPrimary);
    tester.tap(Finder::byKey(Value(u"session-menu-a"_qs)));
    tester.pumpAndSettle();
    EXPECT_EQ(textColor(tester, u"Rename"_qs), light.textPrimary);
    // Guards the checks above: if both themes had the same text colour, they would pass with the
    // wrong theme as well.
    EXPECT_NE(light.textPrimary, QuorlColors::dark().textPrimary);
}

TEST_F(ChatSessionListTest, TheBarShowsTheTitleAndItsTwoButtons)
{
    int newChats = 0;
    int toggles = 0;
    // No navigator is needed here, as the bar is tested without opening a menu or dialog. With no
    // title it falls back to the Russian word for a chat.
    tester.pumpView(tk::make<tk::Material>({.child = tk::make<ChatSessionBar>({
                                                .title = std::nullopt,
                                                .onNewChat = [&] { ++newChats; },
                                                .onToggleHistory = [&] { ++toggles; },
                                                .russian = true,
                                            })}));
    EXPECT_TRUE(texts(tester).contains(u"Чат"_qs));
    tester.tap(Finder::byKey(Value(u"session-new"_qs)));
    tester.tap(Finder::byKey(Value(u"session-history"_qs)));
    EXPECT_EQ(newChats, 1);
    EXPECT_EQ(toggles, 1);
}

// Runs the actions against real files in a temporary project and a backend that logs.
// `makeController` builds the controller over the base fixture's `agent`, while the actions talk
// to `backend`, so expectations about calls are read from `backend`.
class ChatSessionActionsTest : public chat_test::ChatTest {
protected:
    ChatSessionActionsTest()
    {
        QDir().mkpath(dir.filePath(u"project"_qs));
        attachments = std::make_shared<AttachmentController>(
            [this] { return dir.filePath(u"project"_qs); },
            []() -> Task<QStringList> { co_return QStringList{}; });
        controller = makeController();
        // The controller is passed as a raw pointer, so it has to be made first and to outlive
        // `actions`; the order of the members below sees to that.
        actions = ChatSessionActions{.agent = backend,
                                     .controller = controller.get(),
                                     .attachments = attachments,
                                     .abandonPendingConsent = [this] { ++abandoned; }};
    }

    // Each file gets a folder of its own, so a test can tell whether the whole folder was removed.
    // The content is not a real picture; the tests look only at whether the file exists.
    QString stage(const QString& folder)
    {
        const QString path =
            dir.filePath(u"project/.quorl/attachments/"_qs + folder + u"/shot.png"_qs);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("PNG");
        return path;
    }

    // Declared first and so destroyed last: the directory is deleted after the members that refer
    // to paths in it are gone.
    QTemporaryDir dir;
    std::shared_ptr<SessionBackend> backend = std::make_shared<SessionBackend>();
    std::shared_ptr<AttachmentController> attachments;
    std::unique_ptr<AgentChatPanelController> controller;
    ChatSessionActions actions;
    int abandoned = 0;
};

TEST_F(ChatSessionActionsTest, RenamesTrimmedBlankNamesChangeNothing)
{
    actions.rename(u"s1"_qs, u"   "_qs);
    actions.rename(u"s1"_qs, std::nullopt);
    actions.rename(u"s1"_qs, u"  Shop page  "_qs);
    // A single entry proves that neither the blank name nor the missing one, which is what a
    // cancelled dialog gives, reached the agent.
    EXPECT_EQ(backend->calls, QStringList{u"rename s1 Shop page"_qs});
    EXPECT_EQ(backend->uiLog, QStringList{u"ui: Rename session s1 → \"Shop page\""_qs});
    actions.remove(u"s1"_qs, false);
    actions.remove(u"s1"_qs, true);
    actions.select(u"s1"_qs);
    // `mid(1)` skips the rename from above. Of the two `remove` calls, only the one with `true`,
    // the confirmed one, left a trace.
    EXPECT_EQ(backend->calls.mid(1), (QStringList{u"delete s1"_qs, u"switch s1"_qs}));
    // Two sessions share the id, and the first wins even though its title is empty; the search
    // does not go on to "second".
    EXPECT_EQ(ChatSessionActions::initialName(
                  {session(u"a"_qs, QString()), session(u"a"_qs, u"second"_qs)}, u"a"_qs),
              QString());
}

TEST_F(ChatSessionActionsTest, NewChatKeepsTheQueuedMessagesFilesOnly)
{
    const QString queuedFile = stage(u"100_0"_qs);
    const QString other = stage(u"100_1"_qs);
    // Only the first file belongs to a queued message. The other is staged but not sent, so a new
    // chat has to drop it.
    controller->enqueue(u"later"_qs, {{queuedFile, std::nullopt}});
    actions.newChat();
    // 200 ms of fake time are 20 steps of 10 ms, and each step waits for the worker pool. File
    // work handed to a worker is thus done before the disk is checked.
    chat_test::runFor(*clock, 200);
    EXPECT_TRUE(QFile::exists(queuedFile));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(other).path()));
    EXPECT_EQ(abandoned, 1);
    EXPECT_EQ(backend->newSessionCalls, 1);
    EXPECT_EQ(backend->uiLog, QStringList{u"ui: New session"_qs});
}

// Opens the dialogs from an empty box keyed "host", which lends its context under a navigator.
// Answers arrive through `storeInto`, which fills an optional when the dialog's task ends.
class ChatSessionDialogsTest : public chat_test::ChatTest {
protected:
    ChatSessionDialogsTest()
    {
        tester.pumpView(inPage(tk::make<tk::SizedBox>({.key = tk::valueKey(Value(u"host"_qs))})));
        tester.pump();
    }

    // Dialog transitions end; a blinking caret never settles, so time is given, not waited for.
    void settle()
    {
        // Five steps of 100 ms give the transition half a second. `pumpAndSettle` would not do
        // while the rename field's caret blinks.
        for (int i = 0; i < 5; ++i)
            tester.pump(Duration::fromMilliseconds(100));
    }

    // Looked up anew on each call, since a test may replace the tree and a kept reference would
    // then point at an element that is gone.
    tk::BuildContext& host() { return *tester.element(Finder::byKey(Value(u"host"_qs))); }

    tk::ViewTester tester;
};

TEST_F(ChatSessionDialogsTest, RenameTakesTheTypedNameOnEnterAndNothingOnCancel)
{
    // The outer optional says whether the dialog has answered, the inner one holds the name or
    // nothing for a cancel. It is declared before the task, which writes through its address, so
    // that it outlives it.
    std::optional<std::optional<QString>> answer;
    auto asking = chat_test::storeInto(showRenameChatDialog(host(), u"Old"_qs, false), &answer);
    settle();
    EXPECT_TRUE(texts(tester).contains(u"Rename chat"_qs));
    // The field has the focus: select all, type, Enter.
    tester.sendKey(std::uint64_t(u'a'), 0, tk::kControlModifier);
    tester.binding().handleTextInput({.commit = u"  New name "_qs});
    tester.pump();
    tester.sendKey(tk::LogicalKeyboardKey::enter);
    settle();
    ASSERT_TRUE(answer);
    // "Old" is gone because the typed text replaced the selection, and the outer spaces are gone
    // because the dialog trims the name before answering.
    EXPECT_EQ(*answer, u"New name"_qs);

    std::optional<std::optional<QString>> cancelled;
    auto again = chat_test::storeInto(showRenameChatDialog(host(), u"Old"_qs, true), &cancelled);
    settle();
    EXPECT_TRUE(texts(tester).contains(u"Переименовать чат"_qs));
    tester.tap(Finder::byKey(Value(u"rename-chat-cancel"_qs)));
    settle();
    // Tells a cancelled dialog, which answers with no name, from one that is still open and has
    // not answered.
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(*cancelled, std::nullopt);
}

TEST_F(ChatSessionDialogsTest, TheRenameDialogTakesTheThemeOfTheChatThatOpenedIt)
{
    // A new navigator: the fixture's keeps its first page.
    tester.pumpView(tk::make<tk::SizedBox>({}));
    // The scope lies inside the page, below the overlay the dialog opens in, so the light theme
    // can reach the dialog only through the context of `host()`.
    tester.pumpView(inPage(
        EditorThemeScope::wrap(QuorlEditorTheme::light(),
                               tk::make<tk::SizedBox>({.key = tk::valueKey(Value(u"host"_qs))}))));
    tester.pump();
    std::optional<std::optional<QString>> answer;
    auto asking = chat_test::storeInto(showRenameChatDialog(host(), u"Old"_qs, false), &answer);
    settle();
    tk::Element* field = tester.element(Finder::byKey(Value(u"rename-chat-field"_qs)));
    ASSERT_NE(field, nullptr);
    const auto& props = static_cast<const tk::TextField&>(field->view()).props();
    EXPECT_EQ(props.editable.style.color, QuorlColors::light().textPrimary)
        << "light text would not read on the light dialog";
    // Closes the dialog before the test ends; the answer itself is not checked here.
    tester.sendKey(tk::LogicalKeyboardKey::escape);
    settle();
}

TEST_F(ChatSessionDialogsTest, DeleteAnswersYesOnlyForDeleteNotForATapOutside)
{
    std::optional<bool> outside;
    auto first = chat_test::storeInto(confirmChatDelete(host(), false), &outside);
    // Settling works here, unlike with the rename dialog, as there is no text field with a
    // blinking caret.
    tester.pumpAndSettle();
    EXPECT_TRUE(texts(tester).contains(u"Delete chat?"_qs));
    tester.tapAt({5, 5});
    tester.pumpAndSettle();
    // A tap outside must give the answer false, not leave the question open: a caller waiting for
    // it would never go on.
    ASSERT_TRUE(outside);
    EXPECT_FALSE(*outside);

    std::optional<bool> yes;
    auto second = chat_test::storeInto(confirmChatDelete(host(), false), &yes);
    tester.pumpAndSettle();
    tester.tap(Finder::byKey(Value(u"delete-chat-ok"_qs)));
    tester.pumpAndSettle();
    ASSERT_TRUE(yes);
    EXPECT_TRUE(*yes);
}

} // namespace
} // namespace quorl
