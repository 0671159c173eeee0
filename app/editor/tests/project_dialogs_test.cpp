// The version history and film export windows where their markup screens cannot be shown: the
// native dialogs a person meets, driven by taps in a headless window.

#include "editor/editor_window_sessions.h"
#include "editor/export_dialog.h"
#include "editor/project_open_elsewhere_dialog.h"
#include "editor/skills_plugins_dialog.h"
#include "editor/template_picker.h"
#include "editor/version_history_dialog.h"
#include "plugin_manager/plugin_manager.h"
#include "plugin_manager/testing/fake_backend.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_core/project_commands.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "async/shared_outcome.h"

#include "toolkit/material/buttons.h"
#include "toolkit/material/list_tile.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// Wraps the name in a Value just as the finders below do, so a view keyed here is found by the
// same string.
tk::KeyPtr key(const QString& name)
{
    return tk::valueKey(Value(name));
}

// A source whose restores answer as told and are counted.
struct RecordingHistory {
    std::vector<RevisionSummary> revisions;
    std::optional<QString> synced;
    // Returned by each restore; a test can set it to false to play a restore that did not happen.
    bool restoreAnswer = true;
    QStringList restored;

    // The callbacks hold a pointer to this recorder, so it must outlive the dialog that uses the
    // source and must not be moved meanwhile.
    VersionHistorySource source()
    {
        // Returns a copy, which leaves the recorder's own list intact if the dialog loads the
        // history again.
        return {.revisionHistory = [this]() -> Task<Result<std::vector<RevisionSummary>>> {
                    co_return std::vector<RevisionSummary>(revisions);
                },
                .syncedRevisionId = [this]() -> Task<std::optional<QString>> {
                    co_return std::optional<QString>(synced);
                },
                .checkoutRevision = [this](QString id, QString) -> Task<Result<bool>> {
                    // Recorded before the answer is given, so a refused restore is counted as
                    // well.
                    restored.append(id);
                    co_return restoreAnswer;
                },
                .isLinked = [] { return true; }};
    }
};

class ProjectDialogsTest : public ::testing::Test {
protected:
    // A window whose home page opens dialogs; nothing shows a markup screen.
    void startWindow(bool russian = false)
    {
        // The language flag selects the text table and nothing else; the theme and window size are
        // the same for both languages.
        const EditorLocalizations* texts =
            russian ? &EditorLocalizations::russian() : &EditorLocalizations::english();
        auto home = std::make_shared<tk::PageRoute>(tk::PageRoute::Options{
            .builder = [](tk::BuildContext&, const tk::AnimationPtr&) {
                // An empty keyed box is enough: its element lies below the navigator and gives
                // dialogs a context to open from.
                return tk::make<tk::SizedBox>({.key = key(u"home"_qs)});
            },
            .settings = {.name = u"home"_qs}});
        // The theme and text scopes wrap the navigator, not just the home page, so dialog routes
        // pushed onto that navigator can read both.
        tester.pumpView(EditorThemeScope::wrap(
                            QuorlEditorTheme::dark(),
                            tk::make<EditorLocalizationsScope>(
                                {.texts = texts,
                                 .child = tk::make<tk::AppRoot>({.child = tk::make<tk::Navigator>(
                                                                     {.initialRoutes = {home}})})})),
                        tk::Size{1200, 900});
    }
    // Dereferences the lookup, so startWindow() has to run first.
    tk::BuildContext& home() { return *tester.element(tk::Finder::byKey(Value(u"home"_qs))); }
    bool shows(const QString& text) { return !tester.findAll(tk::Finder::byText(text)).empty(); }
    bool showsKey(const QString& name)
    {
        return !tester.findAll(tk::Finder::byKey(Value(name))).empty();
    }
    // A button counts as enabled when it has a press handler. The cast relies on the key belonging
    // to a TextButton; a missing button reads as disabled.
    bool enabled(const QString& buttonKey)
    {
        tk::Element* button = tester.element(tk::Finder::byKey(Value(buttonKey)));
        return button &&
               bool(static_cast<const tk::TextButton&>(button->view()).props().onPressed);
    }

    tk::ViewTester tester;
};

TEST_F(ProjectDialogsTest, RevisionLinesJoinTheirDateAndFileCount)
{
    struct Case {
        const char* name;
        RevisionSummary revision;
        bool russian;
        QString line;
    };
    // For the offset case, 23:30 at -02:00 is 01:30 UTC on the next day, hence 6.3.2025. Parts
    // that are absent or unreadable drop out together with their separator, so a bare id or the
    // date "soon" leaves an empty line.
    const Case cases[] = {
        {"date and files",
         {.revisionId = u"r"_qs, .fileCount = 12, .committedAt = u"2025-03-05T10:00:00Z"_qs},
         false,
         u"5.3.2025 · 12 files"_qs},
        {"an offset is read in UTC",
         {.revisionId = u"r"_qs, .committedAt = u"2025-03-05T23:30:00-02:00"_qs},
         false,
         u"6.3.2025"_qs},
        {"files only, Russian", {.revisionId = u"r"_qs, .fileCount = 3}, true, u"3 файлов"_qs},
        {"only an id", {.revisionId = u"r"_qs}, false, QString()},
        {"an unreadable date", {.revisionId = u"r"_qs, .committedAt = u"soon"_qs}, false, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(revisionDetailLine(c.revision, c.russian), c.line) << c.name;
}

TEST_F(ProjectDialogsTest, SkillsAndPluginsListsWhatTheProjectAndTheProgramHave)
{
    startWindow();
    // Exactly one skill is built in and exactly one back-end is active, which the chip count below
    // depends on.
    const SkillsAndPlugins content{
        .hasProject = true,
        .skills = {{.id = u"tools"_qs,
                    .name = u"quorl-editor-tools"_qs,
                    .description = u"Edit small."_qs,
                    .builtIn = true},
                   {.id = u"mine"_qs, .name = u"mine"_qs, .description = {}, .builtIn = false}},
        .backends = {{u"Claude Code"_qs, false}, {u"DeepSeek"_qs, true}},
        .plugins = {u"Media: sound"_qs}};
    tk::RouteFuture shown = showSkillsPluginsDialog(home(), content);
    tester.pumpAndSettle();
    for (const QString& text :
         {u"Skills & Plugins"_qs, u"quorl-editor-tools"_qs, u"Edit small."_qs, u"Built in"_qs,
          u"mine"_qs, u"Claude Code"_qs, u"DeepSeek"_qs, u"In use"_qs, u"Media: sound"_qs})
        EXPECT_TRUE(shows(text)) << text.toStdString();
    // The loop above has already found both texts, so equal counts cannot mean that both are zero.
    EXPECT_EQ(tester.findAll(tk::Finder::byText(u"Built in"_qs)).size(),
              tester.findAll(tk::Finder::byText(u"In use"_qs)).size())
        << "one chip each: the installed skill and the back-end in use";
    // Enter presses Close, which has the focus.
    tester.sendKey(tk::LogicalKeyboardKey::enter);
    tester.pumpAndSettle();
    EXPECT_FALSE(shows(u"Skills & Plugins"_qs));

    // Without a project there are no skills to list, and the window says why.
    tk::RouteFuture bare = showSkillsPluginsDialog(home(), SkillsAndPlugins{});
    tester.pumpAndSettle();
    EXPECT_TRUE(shows(u"Open a project to see its skills."_qs));
    EXPECT_TRUE(shows(u"No agent back-end in this build."_qs));
}

// The window names a plug-in in the words it gives for people, and an agent back-end by its label.
TEST_F(ProjectDialogsTest, SkillsAndPluginsNamesTheRegisteredPlugins)
{
    // Overrides just the display name, which is the text the window has to pick up.
    class NamedPlugin final : public PluginManagerInterface {
    public:
        QString displayName() const override { return u"Media: sound and video"_qs; }
    };
    const auto named = std::make_shared<NamedPlugin>();
    const auto agent = std::make_shared<testing::FakeBackend>(u"claude"_qs);
    // The manager is shared by the whole process, so both plug-ins are removed again before the
    // first check: a failing ASSERT returns early and would leave them registered for later tests.
    PluginManager::instance().registerPlugin(named);
    PluginManager::instance().registerPlugin(agent);
    // Taken while both are registered; the checks below read this result after they are gone.
    const SkillsAndPlugins found = registeredPlugins();
    PluginManager::instance().unregisterPlugin(named.get());
    PluginManager::instance().unregisterPlugin(agent.get());
    EXPECT_TRUE(found.plugins.contains(u"Media: sound and video"_qs))
        << found.plugins.join(u", "_qs).toStdString();
    // Stops here if the count is wrong, since the next lines index the first entry. The back-end
    // registered as "claude" must come out under its readable label.
    ASSERT_EQ(found.backends.size(), 1u);
    EXPECT_EQ(found.backends[0].label, u"Claude Code"_qs);
    EXPECT_TRUE(found.backends[0].active);
    // The registry knows about plug-ins, not projects, so the project part keeps its default.
    EXPECT_FALSE(found.hasProject);
}

TEST_F(ProjectDialogsTest, TheNativeHistoryRestoresOnlyAfterItsQuestion)
{
    RecordingHistory history;
    // One revision has a number, a date and a file count, the other just an id, so both the full
    // row and the barest one are drawn.
    history.revisions = {{.revisionId = u"rev-2"_qs, .revision = 2, .fileCount = 12,
                          .committedAt = u"2025-03-05T10:00:00Z"_qs},
                         {.revisionId = u"rev-1"_qs}};
    // Makes the older revision the synced one: it gets the current mark in place of a restore
    // button, which shows that the mark follows the id and not the position in the list.
    history.synced = u"rev-1"_qs;
    startWindow();
    // The builder refers to the local history, so the dialog must not be rebuilt after this test's
    // scope ends.
    tk::RouteFuture shown = tk::showDialog(home(), [&history](tk::BuildContext&) {
        return versionHistoryFallback(history.source());
    });
    tester.pumpAndSettle();
    EXPECT_TRUE(shows(u"Version history"_qs));
    EXPECT_TRUE(shows(u"Revision 2"_qs));
    EXPECT_TRUE(shows(u"5.3.2025 · 12 files"_qs));
    // A row of only an id: its id as the label, no second line.
    EXPECT_TRUE(shows(u"Revision rev-1"_qs));
    EXPECT_TRUE(showsKey(u"history-current:rev-1"_qs));
    EXPECT_FALSE(showsKey(u"history-restore:rev-1"_qs));

    // Cancelling the question keeps the dialog and its buttons.
    tester.tap(tk::Finder::byKey(Value(u"history-restore:rev-2"_qs)));
    tester.pumpAndSettle();
    EXPECT_TRUE(shows(u"Restore this revision?"_qs));
    tester.tap(tk::Finder::byKey(Value(u"history-restore-cancel"_qs)));
    tester.pumpAndSettle();
    EXPECT_TRUE(history.restored.isEmpty());
    EXPECT_TRUE(shows(u"Version history"_qs));
    EXPECT_TRUE(enabled(u"history-restore:rev-2"_qs));

    // A confirmed restore runs once and closes the dialog.
    tester.tap(tk::Finder::byKey(Value(u"history-restore:rev-2"_qs)));
    tester.pumpAndSettle();
    tester.tap(tk::Finder::byKey(Value(u"history-restore-confirm"_qs)));
    tester.pumpAndSettle();
    // Comparing the whole list proves both that the right revision was restored and that it
    // happened once.
    EXPECT_EQ(history.restored, QStringList{u"rev-2"_qs});
    EXPECT_FALSE(shows(u"Version history"_qs));
    // The route's future completes when the dialog is popped, so a caller waiting on it is
    // released.
    EXPECT_TRUE(shown.isCompleted());
}

TEST_F(ProjectDialogsTest, TheNativeHistoryWithoutRevisionsSaysSo)
{
    RecordingHistory history;
    // Runs in Russian with an empty history, so the title and the empty message are checked in
    // that language.
    startWindow(true);
    (void)tk::showDialog(home(), [&history](tk::BuildContext&) {
        return versionHistoryFallback(history.source());
    });
    tester.pumpAndSettle();
    EXPECT_TRUE(shows(u"История версий"_qs));
    EXPECT_TRUE(shows(u"Пока нет зафиксированных ревизий"_qs));
}

// Uses default services because these tests start no export: they write the controller's fields
// themselves and watch how the dialog follows.
ExportOperations exportOperations(std::shared_ptr<ExportController> controller)
{
    return ExportOperations(std::move(controller), ExportServices{});
}

TEST_F(ProjectDialogsTest, TheNativeExportFollowsItsPhases)
{
    auto controller = std::make_shared<ExportController>();
    controller->filmFrame = MotionFrame{1080, 1920};
    controller->duration = 12.5;
    // No frame rate was set, so the 30 comes from the controller's default. The Russian line also
    // puts a space between the number and its unit.
    EXPECT_EQ(exportSummaryLine(*controller, false), u"1080×1920, 30 fps, 12.5s"_qs);
    EXPECT_EQ(exportSummaryLine(*controller, true), u"1080×1920, 30 кадров/с, 12.5 с"_qs);
    ExportVariant reel;
    reel.name = u"Reel"_qs;
    controller->variants = {reel};
    startWindow();
    (void)tk::showDialog(home(), [controller](tk::BuildContext&) {
        return exportDialogFallback(exportOperations(controller));
    });
    tester.pumpAndSettle();
    // One variant: no variant picker; the frame's five sizes: a resolution picker.
    EXPECT_FALSE(showsKey(u"export-variant"_qs));
    EXPECT_TRUE(showsKey(u"export-codec"_qs));
    EXPECT_TRUE(showsKey(u"export-resolution"_qs));
    EXPECT_TRUE(showsKey(u"export-start"_qs));

    // The phase and counters are plain assignments; notifyListeners() is what tells the open
    // dialog to redraw. The total fits the film: 12.5 s at 30 fps is 375 frames.
    controller->phase = ExportPhase::running;
    controller->done = 7;
    controller->total = 375;
    controller->notifyListeners();
    tester.pumpAndSettle();
    EXPECT_TRUE(shows(u"Frame 7 of 375"_qs));
    // While frames are being written, cancelling takes the place of both starting and closing.
    EXPECT_TRUE(showsKey(u"export-cancel"_qs));
    EXPECT_FALSE(showsKey(u"export-start"_qs));
    EXPECT_FALSE(showsKey(u"export-close"_qs));

    // Inside this test the local struct hides the Result template used elsewhere in the file.
    struct Result {
        ExportPhase phase;
        QString line;
    };
    // The file and the error are both filled in before the loop, so each phase has to choose the
    // right one: a finished export must not show the error, nor a stopped one the path.
    controller->file = u"/tmp/Reel.mp4"_qs;
    controller->error = u"the preview wrote no file"_qs;
    for (const Result& r : {Result{ExportPhase::done, u"Exported to /tmp/Reel.mp4"_qs},
                            Result{ExportPhase::cancelled, u"Export stopped — no file written"_qs},
                            Result{ExportPhase::failed,
                                   u"Export failed: the preview wrote no file"_qs}}) {
        controller->phase = r.phase;
        controller->notifyListeners();
        tester.pumpAndSettle();
        EXPECT_TRUE(shows(r.line)) << qPrintable(r.line);
        // Done comes first, so the later rounds also prove that the reveal button goes away again.
        EXPECT_EQ(showsKey(u"export-reveal"_qs), r.phase == ExportPhase::done);
    }
}

TEST_F(ProjectDialogsTest, TheNativeExportInRussianOffersItsPickersByCount)
{
    auto controller = std::make_shared<ExportController>();
    // One size of the presets fits a frame of 480 lines: no resolution picker.
    controller->filmFrame = MotionFrame{854, 480};
    controller->filmFps = 25;
    // A whole number of seconds prints without a fraction: "3 с", where the other test has "12.5
    // с".
    controller->duration = 3;
    ExportVariant reel;
    reel.name = u"Reel"_qs;
    ExportVariant teaser;
    teaser.name = u"Teaser"_qs;
    // Two variants bring up the variant picker that a single one leaves out; the selection refers
    // to a variant by name.
    controller->variants = {reel, teaser};
    controller->selectedVariant = u"Reel"_qs;
    startWindow(true);
    (void)tk::showDialog(home(), [controller](tk::BuildContext&) {
        return exportDialogFallback(exportOperations(controller));
    });
    tester.pumpAndSettle();
    for (const QString& text :
         {u"Экспорт видео"_qs, u"854×480, 25 кадров/с, 3 с"_qs,
          u"Из конфигурации проекта — меняется в project.json"_qs, u"Вариант"_qs, u"Кодек"_qs,
          u"Качество"_qs, u"Обычное"_qs, u"Закрыть"_qs, u"Экспортировать"_qs})
        EXPECT_TRUE(shows(text)) << qPrintable(text);
    EXPECT_TRUE(showsKey(u"export-variant"_qs)) << "two variants";
    EXPECT_FALSE(showsKey(u"export-resolution"_qs)) << "one size";

    controller->phase = ExportPhase::running;
    controller->done = 7;
    // Again duration times rate: 3 s at 25 fps gives 75 frames.
    controller->total = 75;
    controller->notifyListeners();
    tester.pumpAndSettle();
    EXPECT_TRUE(shows(u"Кадр 7 из 75"_qs));
    EXPECT_TRUE(shows(u"Остановить"_qs));
    EXPECT_FALSE(shows(u"Экспортировать"_qs));

    struct Result {
        ExportPhase phase;
        QString line;
    };
    controller->file = u"/tmp/Reel.mp4"_qs;
    controller->error = u"диск полон"_qs;
    // Takes the same three endings as the English test, with the stored error text inserted
    // unchanged after the translated words.
    for (const Result& r :
         {Result{ExportPhase::done, u"Экспортировано в /tmp/Reel.mp4"_qs},
          Result{ExportPhase::cancelled, u"Экспорт остановлен — файл не записан"_qs},
          Result{ExportPhase::failed, u"Экспорт не удался: диск полон"_qs}}) {
        controller->phase = r.phase;
        controller->notifyListeners();
        tester.pumpAndSettle();
        EXPECT_TRUE(shows(r.line)) << qPrintable(r.line);
        EXPECT_EQ(shows(u"Показать в папке"_qs), r.phase == ExportPhase::done);
    }
}

TEST_F(ProjectDialogsTest, ClosingTheExportWindowClearsTheSlotOnlyWhileItIsItsOwn)
{
    // Declared before the windows open because showExportDialog keeps working with it until each
    // one closes.
    EditorWindowSessions slot;
    // No markup screen: the native dialog shows.
    const ChromeMarkupLoader noScreen = [](QString) -> Task<std::optional<QString>> {
        co_return std::nullopt;
    };
    startWindow();
    // Opens a window, optionally puts another controller into the slot while it is open, then
    // closes it. A null "meanwhile" leaves the slot alone. The ASSERT inside returns from this
    // lambda, not from the test.
    const auto openAndClose = [&](const std::shared_ptr<ExportController>& controller,
                                  const std::shared_ptr<ExportController>& meanwhile) {
        (void)showExportDialog(home(), exportOperations(controller), noScreen, slot);
        tester.pumpAndSettle();
        EXPECT_EQ(slot.exportController, controller) << "the slot holds the open window's";
        ASSERT_TRUE(showsKey(u"export-close"_qs));
        if (meanwhile)
            slot.exportController = meanwhile;
        tester.tap(tk::Finder::byKey(Value(u"export-close"_qs)));
        tester.pumpAndSettle();
        EXPECT_FALSE(showsKey(u"export-close"_qs));
    };
    // Nothing replaced the controller, so closing finds its own in the slot and empties it.
    openAndClose(std::make_shared<ExportController>(), nullptr);
    EXPECT_FALSE(slot.exportController);
    const auto other = std::make_shared<ExportController>();
    // Here the slot changes hands before the close. Clearing it unconditionally would drop the
    // controller of the window that took over.
    openAndClose(std::make_shared<ExportController>(), other);
    EXPECT_EQ(slot.exportController, other) << "another window's controller stays";
}

// Fills in just the fields these picker tests need and leaves the rest of the template at its
// defaults.
ProjectTemplate listed(const QString& id, const QString& name, const QString& description = {})
{
    ProjectTemplate entry;
    entry.id = id;
    entry.name = name;
    entry.description = description;
    return entry;
}

// Templates the picker lists, and creations that finish when the test says.
struct RecordingTemplates {
    std::vector<ProjectTemplate> templates;
    QStringList used;
    // Empty until a creation starts, so a test must tap a row and pump before calling set() on it.
    // Each creation replaces it with a fresh outcome.
    std::optional<SharedOutcome<Result<void>>> pending;

    // The callbacks point back to this recorder, which therefore has to outlive the open picker.
    TemplatePickerServices services()
    {
        return {.listTemplates = [this]() -> Task<std::vector<ProjectTemplate>> {
                    co_return std::vector<ProjectTemplate>(templates);
                },
                .createFromTemplate = [this](QString id) -> Task<Result<void>> {
                    // Noted before the coroutine suspends, so a test can see the request while the
                    // project is still being made.
                    used.append(id);
                    pending.emplace();
                    // The copy shares its state with `pending`, so set() there wakes this wait.
                    // Being in the coroutine frame, it also survives a later emplace().
                    const SharedOutcome<Result<void>> outcome = *pending;
                    auto waiting = outcome.wait();
                    Result<void> made = co_await waiting;
                    co_return made;
                }};
    }
};

// Stores the picker's result where a test can look without blocking. The answer stays empty until
// the task finishes; the task is taken by value so that the coroutine owns it, while the
// referenced answer must outlive both.
Task<> answerInto(Task<bool> asking, std::optional<bool>& answer)
{
    const bool answered = co_await std::move(asking);
    answer = answered;
}

class TemplatePickerTest : public ProjectDialogsTest {
protected:
    // The window has to exist first, because home() supplies the picker's context. Settling then
    // lets the template list load before the test looks at rows.
    void open(RecordingTemplates& source, bool russian = false)
    {
        startWindow(russian);
        picking = answerInto(showTemplatePicker(home(), u"/work/Shop"_qs, source.services()),
                             answer);
        tester.pumpAndSettle();
    }
    // False for a missing row too, so a negative check alone does not prove that the row is there.
    bool rowEnabled(const QString& id)
    {
        tk::Element* row = tester.element(tk::Finder::byKey(Value(u"template:"_qs + id)));
        return row && static_cast<const tk::ListTile&>(row->view()).props().enabled;
    }
    // The close button has no separate enabled flag to read here; a missing press handler is what
    // marks it as disabled.
    bool closeEnabled()
    {
        tk::Element* close = tester.element(tk::Finder::byKey(Value(u"template-picker-close"_qs)));
        return close && bool(static_cast<const tk::IconButton&>(close->view()).props().onPressed);
    }

    // Declared before `picking`, so it is destroyed after the coroutine that holds a reference to
    // it.
    std::optional<bool> answer;
    Task<> picking;
};

TEST_F(TemplatePickerTest, AChosenTemplateMakesTheProjectAndAnswersTrue)
{
    RecordingTemplates source;
    source.templates = {listed(u"landing"_qs, u"Landing page"_qs, u"One page with a form"_qs),
                        listed(u"short-film"_qs, u"Short film"_qs)};
    open(source);
    EXPECT_TRUE(shows(u"Project from a template"_qs));
    EXPECT_TRUE(shows(u"/work/Shop"_qs));
    EXPECT_TRUE(shows(u"Landing page"_qs));
    EXPECT_TRUE(shows(u"One page with a form"_qs));
    EXPECT_TRUE(shows(u"Short film"_qs));
    // Two rows do not stretch the dialog to its largest height.
    EXPECT_LT(tester.globalRect(tk::Finder::byKey(Value(u"template-picker"_qs))).height(), 320);

    tester.tap(tk::Finder::byKey(Value(u"template:short-film"_qs)));
    tester.pumpAndSettle();
    EXPECT_EQ(source.used, QStringList{u"short-film"_qs});
    // This tests whether there is any answer at all: an optional holding false would fail here.
    EXPECT_FALSE(answer) << "still making the project";
    // A default Result<void> means success; it ends the creation, and with it the dialog.
    source.pending->set(Result<void>());
    tester.pumpAndSettle();
    EXPECT_EQ(answer, std::optional(true));
    EXPECT_FALSE(shows(u"Project from a template"_qs));
}

TEST_F(TemplatePickerTest, WhileMakingNothingReactsAndAFailureKeepsTheDialog)
{
    RecordingTemplates source;
    source.templates = {listed(u"landing"_qs, u"Landing page"_qs),
                        listed(u"blog"_qs, u"Blog"_qs)};
    open(source);
    tester.tap(tk::Finder::byKey(Value(u"template:landing"_qs)));
    tester.pumpAndSettle();
    // Both rows are locked, not just the tapped one, since a second creation would target the same
    // folder.
    EXPECT_FALSE(rowEnabled(u"landing"_qs));
    EXPECT_FALSE(rowEnabled(u"blog"_qs));
    EXPECT_FALSE(closeEnabled());
    // Tries the other row and Escape together; neither may start a creation or close the picker.
    tester.tap(tk::Finder::byKey(Value(u"template:blog"_qs)));
    tester.sendKey(tk::LogicalKeyboardKey::escape);
    tester.pumpAndSettle();
    EXPECT_EQ(source.used, QStringList{u"landing"_qs}) << "one creation at a time";
    EXPECT_TRUE(shows(u"Project from a template"_qs)) << "Escape does not leave a creation";

    // The folder got a project.json meanwhile: the refusal shows, the rows come back.
    source.pending->set(fail(QString::fromUtf16(kProjectCommandError),
                             u"This folder already contains a project.json."_qs));
    tester.pumpAndSettle();
    EXPECT_TRUE(shows(u"This folder already contains a project.json."_qs));
    EXPECT_TRUE(rowEnabled(u"landing"_qs));
    EXPECT_TRUE(closeEnabled());
    EXPECT_FALSE(answer);

    tester.tap(tk::Finder::byKey(Value(u"template-picker-close"_qs)));
    tester.pumpAndSettle();
    // The earlier failure did not settle the answer; closing the picker does, with false.
    EXPECT_EQ(answer, std::optional(false));
}

TEST_F(TemplatePickerTest, WithoutTemplatesOnlyTheCloseButtonActs)
{
    RecordingTemplates source;
    // No templates were given, so the picker shows its explanation and leaves closing as the way
    // out.
    open(source, true);
    EXPECT_TRUE(shows(u"Проект из шаблона"_qs));
    EXPECT_TRUE(shows(u"Шаблонов нет — создайте project.json вручную или откройте другую папку."_qs));
    tester.tap(tk::Finder::byKey(Value(u"template-picker-close"_qs)));
    tester.pumpAndSettle();
    EXPECT_EQ(answer, std::optional(false));
    EXPECT_TRUE(source.used.isEmpty());
}

TEST_F(ProjectDialogsTest, TheOpenElsewhereNoticeNamesTheProjectAndCloses)
{
    // Each round pumps a new window into the same tester, so the first notice must have closed
    // before the second language starts.
    for (const bool russian : {false, true}) {
        startWindow(russian);
        bool closed = false;
        // The lambda captures nothing and takes its state as parameters, because the closure is a
        // temporary that is gone before the coroutine resumes; the parameters live in the
        // coroutine frame.
        Task<> notice = [](tk::BuildContext& at, bool ru, bool& done) -> Task<> {
            auto showing = showProjectOpenElsewhereDialog(at, ru, u"/work/Shop/"_qs);
            co_await std::move(showing);
            // Reached after the notice has been dismissed, so the flag tells that the awaited
            // dialog really ended.
            done = true;
        }(home(), russian, closed);
        tester.pumpAndSettle();
        EXPECT_TRUE(shows(russian ? u"Проект уже открыт"_qs : u"The project is already open"_qs));
        const tk::Element* message =
            tester.element(tk::Finder::byKey(Value(u"open-elsewhere-message"_qs)));
        ASSERT_TRUE(message);
        // The path passed in was "/work/Shop/": the name must come from the last folder despite
        // the trailing slash.
        EXPECT_TRUE(static_cast<const tk::Text&>(message->view()).props().data.startsWith(u"«Shop»"_qs));
        tester.sendKey(tk::LogicalKeyboardKey::enter);
        tester.pumpAndSettle();
        EXPECT_TRUE(closed) << "OK has the focus";
    }
}

} // namespace
} // namespace quorl::testing
