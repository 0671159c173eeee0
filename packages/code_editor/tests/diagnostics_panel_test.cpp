/*
 * Drives the diagnostics panel inside a small app and checks its filters, badges, buttons, dialog
 * and keyboard use. The fixture's show() places a panel in a route, a test taps or types through
 * the tester, and the panel's callbacks record what they get in fixture members. Fix callbacks
 * then wait on `pending`, so a test decides when a fix ends and can look at the busy state before
 * that. settle() lets queued work and frames run before the screen is read again. Separate tests
 * cover the list helpers and a full ignore through model, hub and in-memory files.
 */
#include "code_editor/code_editor_model.h"
#include "code_editor/diagnostics_hub.h"
#include "code_editor/diagnostics_panel_widget.h"
#include "code_editor/shared_outcome.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_core/in_memory_editor_file_system.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "analyzer/diagnostic_suppressions.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/text_views.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

// Sets only the lines of the range. The columns keep their default, which the fixed ":0:" in
// issueKey relies on.
QuorlIssue issueOf(const QString& file, int line, DiagnosticSeverity severity, DiagnosticCode code,
                   const QString& message = u"message"_s)
{
    QuorlIssue issue;
    issue.file = file;
    issue.range.start.line = line;
    issue.range.end.line = line;
    issue.severity = severity;
    issue.code = code;
    issue.message = message;
    return issue;
}

// dollar_subscript is fixable, unknown_variable is not, collection_no_fixture reveals data.
const QuorlIssue kFixableError =
    issueOf(u"b.quorl"_s, 9, DiagnosticSeverity::error, DiagnosticCode::dollarSubscript);
// Shares file and code with kHint and differs in line and severity, so the two fall into one group
// but under different filters.
const QuorlIssue kPlainWarning =
    issueOf(u"a.quorl"_s, 2, DiagnosticSeverity::warning, DiagnosticCode::unknownVariable);
const QuorlIssue kHint =
    issueOf(u"a.quorl"_s, 4, DiagnosticSeverity::hint, DiagnosticCode::unknownVariable);
// The capital B puts this file apart from b.quorl and tests that grouping compares names by case.
const QuorlIssue kDataIssue =
    issueOf(u"B.quorl"_s, 0, DiagnosticSeverity::info, DiagnosticCode::collectionNoFixture);

// Rebuilds what `build` gives whenever `changes` notifies: the host of a panel inside a route.
class PanelHost final : public tk::StatefulView {
public:
    // Both `build` and `changes` must be set, since the state uses them without a null check. The
    // notifier is not owned and has to outlive the mounted view.
    struct Props {
        tk::KeyPtr key{};
        std::function<tk::ViewPtr()> build{};
        ChangeNotifier* changes = nullptr;
    };
    TK_VIEW_CLASS(PanelHost)
    explicit PanelHost(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class PanelHostState final : public tk::State<PanelHost> {
public:
    void initState() override
    {
        // Subscribes once, to the notifier in the first props. The fixture passes the same
        // panelChanged each time, so there is no need to subscribe again when the view is
        // replaced.
        m_listening = view().props().changes->addListener([this] { setState(); });
    }
    // The listener holds `this`, so it has to stop before the state goes away.
    void dispose() override { m_listening.cancel(); }
    tk::ViewPtr build(tk::BuildContext&) override { return view().props().build(); }

private:
    Subscription m_listening;
};

// Defined down here because make_unique needs the complete PanelHostState.
std::unique_ptr<tk::StateBase> PanelHost::createState() const
{
    return std::make_unique<PanelHostState>();
}

class DiagnosticsPanelTest : public ::testing::Test {
protected:
    // `withFixAndData` false: a host without an autofix engine or a data view.
    void show(std::vector<QuorlIssue> issues,
              const EditorLocalizations& texts = EditorLocalizations::english(),
              bool withFixAndData = true)
    {
        // The callbacks record their arguments first, so a test can see that a call arrived while
        // its task is still open. onIgnore finishes at once; onFix and onFixAll finish only when
        // the test sets `pending`.
        DiagnosticsPanelWidget::Props props{
            .issues = std::move(issues),
            .onOpenIssue = [this](const QuorlIssue& issue) { opened.push_back(issue); },
            .onClose = [this] { ++closes; },
            .onFix = [this](QuorlIssue issue) { return answer(fixed, issue); },
            .onFixAll =
                [this](std::vector<QuorlIssue> all) -> Task<Result<void>> {
                fixedAll = std::move(all);
                auto waiting = pending.wait();
                co_return co_await std::move(waiting);
            },
            .onIgnore =
                [this](QuorlIssue issue, QString reason) -> Task<Result<void>> {
                ignored.emplace_back(issue, reason);
                co_return Result<void>();
            },
            .onRevealData = [this](const QuorlIssue& issue) { revealed.push_back(issue); }};
        // A null callback is how a host says it lacks an action. onIgnore stays set, so its button
        // must remain.
        if (!withFixAndData) {
            props.onFix = nullptr;
            props.onFixAll = nullptr;
            props.onRevealData = nullptr;
        }
        panel = tk::make<DiagnosticsPanelWidget>(std::move(props));
        // The route is made once and kept over later calls. Its builder reads `panel` through a
        // lambda at build time instead of capturing the current one, so a second show() swaps the
        // list inside the mounted route, and panel state such as the filter can survive.
        if (!route) {
            route = std::make_shared<tk::PageRoute>(tk::PageRoute::Options{
                .builder = [this](tk::BuildContext&, const tk::AnimationPtr&) {
                    return tk::make<PanelHost>({.build = [this] { return panel; },
                                                .changes = &panelChanged});
                }});
        }
        // The texts are passed on as a pointer, so the localizations given to show() must outlive
        // the tree.
        tester.pumpView(EditorThemeScope::wrap(
            QuorlEditorTheme::dark(),
            tk::make<EditorLocalizationsScope>(
                {.texts = &texts,
                 .child = tk::make<tk::AppRoot>(
                     {.child = tk::make<tk::Navigator>(
                          {.key = tk::valueKey(Value(1)), .initialRoutes = {route}})})})));
        // Makes PanelHost run its build function again and pick up the panel stored above.
        panelChanged.notifyListeners();
        settle();
    }
    // Keeps a reference to `into` in the coroutine, so callers must pass a vector that lives as
    // long as the task; the fixture's members do. The result is whatever the test puts in
    // `pending`, success or failure.
    Task<Result<void>> answer(std::vector<QuorlIssue>& into, QuorlIssue issue)
    {
        into.push_back(issue);
        auto waiting = pending.wait();
        co_return co_await std::move(waiting);
    }
    // Runs twenty rounds, each delivering queued Qt events and then a frame 20 ms later, 400 ms of
    // view time in all. One round may not do, because an event can start work that needs further
    // events or frames.
    void settle()
    {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            tester.pump(Duration::fromMilliseconds(20));
        }
    }
    bool has(const QString& key) const
    {
        return !tester.findAll(tk::Finder::byKey(Value(key))).empty();
    }
    // Matches the whole text of a Text view, so part of a longer label doesn't count.
    bool shows(const QString& text) const
    {
        return !tester.findAll(tk::Finder::byPredicate(u"text"_s, [text](const tk::Element& e) {
                   return dynamic_cast<const tk::Text*>(&e.view()) && e.view().shownText() == text;
               })).empty();
    }
    // The shown texts under a keyed view, in order.
    QStringList textsUnder(const QString& key) const
    {
        // An empty list means that no Text view is found under the key, which is how the tests
        // recognise a button whose label has given way to a spinner.
        QStringList shown;
        for (tk::Element* e : tester.findAll(tk::Finder::descendant(
                 tk::Finder::byKey(Value(key)), tk::Finder::byType<tk::Text>())))
            shown << e->view().shownText().value_or(QString());
        return shown;
    }
    // Rebuilds the panel's key for an issue from its zero-based line: kFixableError gives
    // "b.quorl:9:0:dollar_subscript", although its tile reads "Ln 10".
    QString issueKey(const QuorlIssue& issue) const
    {
        return issue.file + u':' + QString::number(issue.range.start.line) + u":0:"_s +
               wireCode(issue.code);
    }

    // Members are destroyed in reverse order, so this outlives `tester`, whose tree holds a
    // listener on it.
    ChangeNotifier panelChanged;
    tk::ViewTester tester{{.size = {640, 400}}};
    tk::ViewPtr panel;
    // Null until the first show().
    tk::RoutePtr route;
    // Shared by single fixes and fix-all; while it is unset, either kind of task stays suspended
    // and the panel stays busy.
    SharedOutcome<Result<void>> pending;
    std::vector<QuorlIssue> opened;
    std::vector<QuorlIssue> fixed;
    std::vector<QuorlIssue> fixedAll;
    std::vector<std::pair<QuorlIssue, QString>> ignored;
    std::vector<QuorlIssue> revealed;
    int closes = 0;
};

TEST(ProblemsListTest, FiltersGroupAndCount)
{
    const std::vector<QuorlIssue> all{kFixableError, kPlainWarning, kHint, kDataIssue};
    EXPECT_EQ(filterIssues(all, ProblemsFilter::info).size(), 2u) << "info covers hints";
    EXPECT_EQ(filterIssues(all, ProblemsFilter::warning).size(), 1u);
    EXPECT_EQ(filterIssues(all, ProblemsFilter::none).size(), 4u);
    // Four issues fall into three files, because the warning and the hint are both in a.quorl.
    const auto groups = groupIssuesByFile(all);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].first, u"B.quorl"_s) << "upper case sorts before lower case";
    EXPECT_EQ(groups[1].first, u"a.quorl"_s);
    EXPECT_EQ(groups[1].second.size(), 2u);
    EXPECT_EQ(groups[1].second[0].range.start.line, 2) << "each group keeps the given order";
    // Only dollar_subscript counts; the two unknown_variable issues and the data issue have no
    // fix.
    EXPECT_EQ(fixableIssueCount(all), 1);
    EXPECT_EQ(issueLocationText(kFixableError), u"Ln 10  [dollar_subscript]"_s);
}

TEST_F(DiagnosticsPanelTest, AnEmptyListShowsNoBadgesChipOrFixAll)
{
    show({});
    EXPECT_TRUE(shows(u"No problems found"_s));
    // These are left out altogether rather than shown with a zero; only the close button is still
    // there to tap.
    for (const char16_t* key : {u"problems:badge:error", u"problems:badge:warning",
                                u"problems:badge:info", u"problems:all", u"problems:fixAll"})
        EXPECT_FALSE(has(QString::fromUtf16(key))) << QString::fromUtf16(key).toStdString();
    tester.tap(tk::Finder::byKey(Value(u"problems:close"_s)));
    EXPECT_EQ(closes, 1);
}

TEST_F(DiagnosticsPanelTest, BadgesFilterDimAndClear)
{
    // Errors and hints only: no warning badge until a filter is set.
    show({kFixableError, kHint});
    EXPECT_TRUE(has(u"problems:badge:error"_s));
    EXPECT_FALSE(has(u"problems:badge:warning"_s));
    EXPECT_EQ(textsUnder(u"problems:badge:info"_s), QStringList{u"1"_s}) << "hints count as info";

    tester.tap(tk::Finder::byKey(Value(u"problems:badge:error"_s)));
    settle();
    ASSERT_TRUE(has(u"problems:badge:warning"_s)) << "a dimmed badge shows with 0";
    EXPECT_EQ(textsUnder(u"problems:badge:warning"_s), QStringList{u"0"_s});
    EXPECT_TRUE(has(u"problems:all"_s));
    EXPECT_FALSE(has(u"problems:issue:"_s + issueKey(kHint)));

    // Moves the filter straight from errors to warnings. The list has an error and a hint, so
    // nothing is left, and the text differs from the one for a list with no issues at all.
    tester.tap(tk::Finder::byKey(Value(u"problems:badge:warning"_s)));
    settle();
    EXPECT_TRUE(shows(u"Nothing matches this filter"_s));

    // A new list from the host keeps the filter.
    show({kFixableError, kHint, kPlainWarning});
    EXPECT_TRUE(has(u"problems:issue:"_s + issueKey(kPlainWarning)));
    EXPECT_FALSE(has(u"problems:issue:"_s + issueKey(kFixableError)));

    tester.tap(tk::Finder::byKey(Value(u"problems:badge:warning"_s)));
    settle();
    EXPECT_FALSE(has(u"problems:all"_s)) << "tapping the active badge clears the filter";
    EXPECT_TRUE(has(u"problems:issue:"_s + issueKey(kFixableError)));

    tester.tap(tk::Finder::byKey(Value(u"problems:badge:info"_s)));
    settle();
    EXPECT_TRUE(has(u"problems:issue:"_s + issueKey(kHint)));
    // The second way to clear a filter: the warning, hidden by the info filter, is back.
    tester.tap(tk::Finder::byKey(Value(u"problems:all"_s)));
    settle();
    EXPECT_TRUE(has(u"problems:issue:"_s + issueKey(kPlainWarning)));
}

TEST_F(DiagnosticsPanelTest, TilesShowLineCodeAndTheirButtons)
{
    // Each issue needs a different set of buttons: the error can be fixed, the warning only
    // ignored, and the info issue leads to data.
    show({kFixableError, kPlainWarning, kDataIssue}, EditorLocalizations::russian());
    EXPECT_TRUE(shows(u"Проблемы"_s));
    // The location text stays the same in Russian; only texts such as the title are translated.
    EXPECT_TRUE(shows(u"Ln 10  [dollar_subscript]"_s));
    EXPECT_TRUE(has(u"problems:fix:"_s + issueKey(kFixableError)));
    EXPECT_FALSE(has(u"problems:data:"_s + issueKey(kFixableError)));
    EXPECT_FALSE(has(u"problems:fix:"_s + issueKey(kPlainWarning)));
    EXPECT_TRUE(has(u"problems:ignore:"_s + issueKey(kPlainWarning)));
    EXPECT_TRUE(has(u"problems:data:"_s + issueKey(kDataIssue)));

    tester.tap(tk::Finder::byKey(Value(u"problems:data:"_s + issueKey(kDataIssue))));
    ASSERT_EQ(revealed.size(), 1u);
    EXPECT_TRUE(opened.empty()) << "a button is not a tap on the tile";
    tester.tap(tk::Finder::byKey(Value(u"problems:issue:"_s + issueKey(kPlainWarning))));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], kPlainWarning);
}

TEST_F(DiagnosticsPanelTest, AHostWithoutFixOrDataActionsShowsNoSuchButtons)
{
    show({kFixableError, kDataIssue}, EditorLocalizations::english(), /*withFixAndData=*/false);
    EXPECT_FALSE(has(u"problems:fix:"_s + issueKey(kFixableError)));
    // The list does hold a fixable issue, so it is the missing callback that hides the button.
    EXPECT_FALSE(has(u"problems:fixAll"_s));
    EXPECT_FALSE(has(u"problems:data:"_s + issueKey(kDataIssue)));
    EXPECT_TRUE(has(u"problems:ignore:"_s + issueKey(kFixableError)));
}

TEST_F(DiagnosticsPanelTest, ARussianMessageShowsInRussianWhenGiven)
{
    QuorlIssue issue = kPlainWarning;
    issue.message = u"English"_s;
    issue.messageRu = u"Русский"_s;
    show({issue}, EditorLocalizations::russian());
    EXPECT_TRUE(shows(u"Русский"_s));
    // Same issue, other language: the Russian message must not leak into the English panel.
    show({issue}, EditorLocalizations::english());
    EXPECT_TRUE(shows(u"English"_s));
}

TEST_F(DiagnosticsPanelTest, FixAllTakesTheWholeListAndIsBusyUntilItEnds)
{
    // The second fixable issue, which makes the label count 2 of the 3 issues; kPlainWarning has
    // no fix.
    const QuorlIssue second =
        issueOf(u"c.quorl"_s, 1, DiagnosticSeverity::warning, DiagnosticCode::unknownFunction);
    show({kFixableError, kPlainWarning, second});
    EXPECT_EQ(textsUnder(u"problems:fixAll"_s), QStringList{u"Fix all (2)"_s});
    // Hides kFixableError, so the next tap shows whether fix-all takes the visible issues or the
    // full list. It gets all three, the one without a fix included.
    tester.tap(tk::Finder::byKey(Value(u"problems:badge:warning"_s)));
    settle();
    tester.tap(tk::Finder::byKey(Value(u"problems:fixAll"_s)));
    settle();
    EXPECT_EQ(fixedAll.size(), 3u) << "the filter hides issues, fix-all still gets them all";
    EXPECT_TRUE(textsUnder(u"problems:fixAll"_s).isEmpty()) << "a spinner while busy";
    // Emptied so that a second call would leave a trace.
    fixedAll.clear();
    tester.tap(tk::Finder::byKey(Value(u"problems:fixAll"_s)));
    settle();
    EXPECT_TRUE(fixedAll.empty()) << "taps are ignored while busy";
    pending.set(Result<void>(fail(u"x"_s, u"the fix failed"_s)));
    settle();
    EXPECT_EQ(textsUnder(u"problems:fixAll"_s), QStringList{u"Fix all (2)"_s})
        << "a failure clears the busy mark";
}

TEST_F(DiagnosticsPanelTest, FixOneIssueIsBusyWhileItRuns)
{
    show({kFixableError});
    const QString fix = u"problems:fix:"_s + issueKey(kFixableError);
    tester.tap(tk::Finder::byKey(Value(fix)));
    settle();
    tester.tap(tk::Finder::byKey(Value(fix)));
    settle();
    EXPECT_EQ(fixed.size(), 1u) << "the busy tile ignores a second tap";
    EXPECT_TRUE(textsUnder(fix).isEmpty());
    // The host's list doesn't change here, so the tile remains and its label returns once the task
    // ends.
    pending.set(Result<void>());
    settle();
    EXPECT_EQ(textsUnder(fix), QStringList{u"Fix"_s});
}

// The panel by keyboard alone: Tab walks its buttons, Enter presses Fix, Space opens Ignore's
// question, whose buttons Tab reaches too.
TEST_F(DiagnosticsPanelTest, TabReachesEveryButtonAndEnterOrSpacePressesIt)
{
    show({kFixableError});
    // Presses Tab up to 20 times and reports whether focus reached the keyed view. It compares by
    // geometry: the centre of the focused node must lie inside the view's rectangle. That
    // rectangle is read once before the first Tab, so the layout must not move while tabbing.
    const auto tabTo = [&](const QString& key) {
        const tk::Rect target = tester.globalRect(tk::Finder::byKey(Value(key)));
        for (int i = 0; i < 20; ++i) {
            tester.sendKey(tk::LogicalKeyboardKey::tab);
            settle();
            const tk::FocusNode* focused = tester.binding().focusManager().primaryFocus();
            if (focused && target.contains(focused->rect().center()))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(tabTo(u"problems:fix:"_s + issueKey(kFixableError)));
    tester.sendKey(tk::LogicalKeyboardKey::enter);
    settle();
    EXPECT_EQ(fixed.size(), 1u);
    // Ends the fix, so the tile is no longer busy when Tab goes on to Ignore.
    pending.set(Result<void>());
    settle();
    ASSERT_TRUE(tabTo(u"problems:ignore:"_s + issueKey(kFixableError)));
    tester.sendKey(tk::LogicalKeyboardKey::space);
    settle();
    ASSERT_TRUE(shows(u"Why ignore this?"_s));
    ASSERT_TRUE(tabTo(u"ignore:cancel"_s));
    tester.sendKey(tk::LogicalKeyboardKey::enter);
    settle();
    EXPECT_FALSE(shows(u"Why ignore this?"_s));
    // Cancelling by keyboard closes the question without calling the host.
    EXPECT_TRUE(ignored.empty());
}

TEST_F(DiagnosticsPanelTest, IgnoreAsksForAReason)
{
    show({kPlainWarning});
    const QString ignore = u"problems:ignore:"_s + issueKey(kPlainWarning);
    // A failed ASSERT in here leaves only the lambda, not the test, so the steps after a call
    // still run.
    const auto openDialog = [&] {
        tester.tap(tk::Finder::byKey(Value(ignore)));
        settle();
        ASSERT_TRUE(shows(u"Why ignore this?"_s));
    };

    openDialog();
    tester.tap(tk::Finder::byKey(Value(u"ignore:cancel"_s)));
    settle();
    EXPECT_FALSE(shows(u"Why ignore this?"_s));
    EXPECT_TRUE(ignored.empty()) << "cancel does nothing";

    openDialog();
    tester.tap(tk::Finder::byKey(Value(u"ignore:ok"_s)));
    settle();
    EXPECT_TRUE(shows(u"Why ignore this?"_s)) << "Ignore is disabled without a reason";
    // Typed without tapping the field first, so the dialog has to give it focus on opening.
    tester.binding().handleTextInput({.commit = u"   "_s});
    tester.sendKey(tk::LogicalKeyboardKey::enter);
    settle();
    EXPECT_TRUE(shows(u"Why ignore this?"_s)) << "Enter does nothing on blanks";
    // Adds to the three blanks already typed, so the reason has spaces at both ends and the
    // trimming is tested on each.
    tester.binding().handleTextInput({.commit = u"brand accent  "_s});
    tester.sendKey(tk::LogicalKeyboardKey::enter);
    settle();
    ASSERT_EQ(ignored.size(), 1u);
    EXPECT_EQ(ignored[0].second, u"brand accent"_s) << "trimmed";

    openDialog();
    tester.tap(tk::Finder::byKey(Value(u"ignore:none"_s)));
    settle();
    ASSERT_EQ(ignored.size(), 2u);
    // Ignoring without a reason does reach the host, with an empty string; Cancel makes no call.
    EXPECT_EQ(ignored[1].second, QString());
}

// The host's Ignore as the editor gives it: the comment goes into the open buffer as one edit,
// the hub moves the file's issues below the new line and the ignored issue leaves the list.
TEST(CodeEditorIgnoreIssueTest, WritesTheCommentAndTheHubDropsTheIssue)
{
    tk::ViewTester tester{{.size = {400, 300}}};
    InMemoryEditorFileSystem files;
    // The hub reads text through the model and the model needs the hub's address, so the pointer
    // starts out empty and is filled below. Until then the hub's reader answers that there is no
    // text.
    std::shared_ptr<CodeEditorModel> model;
    DiagnosticsHub hub([&model](const QString& key) -> std::optional<QString> {
        if (!model)
            return std::nullopt;
        // The hub knows files by project-relative key, the model by full path: "main.quorl" is
        // looked up as "/p/main.quorl". A file that isn't open gives no text.
        return model->openDocuments().find(u"/p/"_s + key)
                   ? std::optional<QString>(model->openDocuments().find(u"/p/"_s + key)->document->text())
                   : std::nullopt;
    });
    model = std::make_shared<CodeEditorModel>(CodeEditorModel::Options{
        .documents = {&files, u"/p"_s, nullptr, {}},
        .measurer = std::make_unique<FixedPitchLineMeasurer>(8, 18),
        .diagnosticsHub = &hub});
    const auto settle = [&tester] {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            tester.pump(Duration::fromMilliseconds(1));
        }
    };
    files.putFile(u"/p/main.quorl"_s, u"Page\n    Text $a\n    Text $b\n"_s);
    (void)model->loadFile(u"/p/main.quorl"_s);
    // The load was started without being awaited; this lets it finish before the document is used.
    settle();
    QuorlIssue first = issueOf(u"main.quorl"_s, 1, DiagnosticSeverity::warning,
                               DiagnosticCode::unknownVariable);
    // Same code on the next line, so the ignore comment must silence by position and not for the
    // whole file.
    QuorlIssue second = first;
    second.range.start.line = second.range.end.line = 2;
    // Published just this once. What the hub reports later comes from its own line shifting and
    // from reading the ignore comment in the buffer.
    hub.publish(IssueOrigin::runtime, u"main.quorl"_s, {first, second});

    std::optional<Result<void>> outcome;
    [&]() -> Task<> {
        auto ignoring = model->ignoreIssue(first, u" agreed \n with design "_s);
        outcome = co_await std::move(ignoring);
    }();
    settle();
    // Checks two things: the task has ended, and it ended in success.
    ASSERT_TRUE(outcome && *outcome);
    // The outer blanks go and the newline becomes a space, while inner blanks stay, hence three
    // spaces between "agreed" and "with". A newline left in would end the comment and turn "with
    // design" into a line of source.
    EXPECT_EQ(model->document().text(),
              u"Page\n    // quorl:ignore unknown_variable — agreed   with design\n    Text $a\n"
              u"    Text $b\n"_s)
        << "indented like the line, the reason trimmed and on one line";
    const std::vector<QuorlIssue> left = hub.deduplicated();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].range.start.line, 3) << "the other issue moved below the inserted line";

    model->document().undo();
    EXPECT_EQ(model->document().text(), u"Page\n    Text $a\n    Text $b\n"_s) << "one undo step";
}

} // namespace
} // namespace quorl
