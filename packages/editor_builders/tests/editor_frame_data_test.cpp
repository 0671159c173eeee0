// The preview toolbar and editor header elements, over a fake project and real scopes, and the
// routers of their actions.

#include "data_element_harness.h"
#include "fake_services.h"

#include "editor_builders/editor_header_data.h"
#include "editor_builders/preview_toolbar_data.h"
#include "editor_builders/services/editor_scopes.h"

#include "code_editor/diagnostics_hub.h"
#include "diagnostics/quorl_issue.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "base/json.h"

namespace quorl::testing {
namespace {

// Fixture for both elements. Tests set the optional members to choose the surroundings of the
// document, then call `showToolbar` or `showHeader`. Changes to `facts`, `studioMode` or `texts`
// take effect when `reshow` or another show builds the document again, whereas project, hub and
// notifier changes reach a shown element after a pump.
class EditorFrameDataTest : public DataElementHarness {
protected:
    EditorFrameDataTest()
    {
        // Reads the members each time it runs, nesting the facts innermost and the texts
        // outermost. An unset member leaves its scope out altogether, which is how a test places
        // the element outside a preview panel or outside the studio.
        wrap = [this](tk::ViewPtr document) {
            if (facts)
                document = tk::make<PreviewToolbarScope>({.facts = *facts, .child = document});
            if (studioMode)
                document = tk::make<StudioScope>({.mode = *studioMode, .child = document});
            if (texts)
                document = tk::make<EditorLocalizationsScope>({.texts = texts, .child = document});
            return document;
        };
    }

    // Binds each output key to a variable of the same name, for example ` sources:@sources`, so a
    // test can read any output through `value`. Each call registers a new builder with the current
    // `project` and `hub`, so it has to be called again after `project` is replaced.
    void showToolbar()
    {
        registerBuilder(std::make_shared<PreviewToolbarDataBuilder>(project, hub));
        QString bindings;
        for (const QString& key : PreviewToolbarDataBuilder::outputKeys())
            bindings += u' ' + key + u":@"_qs + key;
        show(u"PreviewToolbarData"_qs + bindings + u"\n  Text 'toolbar'\n"_qs);
    }

    // Save state and revision are handed over as functions that read the fixture's strings.
    // Changing a string alone therefore announces nothing; the matching notifier has to fire. Both
    // notifiers are passed by address and so must outlive the element's use of them.
    void showHeader()
    {
        registerBuilder(std::make_shared<EditorHeaderDataBuilder>(
            EditorHeaderServices{.project = project,
                                 .saveState = [this] { return saveState; },
                                 .saveStatus = &saveNotifier,
                                 .revisionLabel = [this] { return revision; },
                                 .syncState = &syncNotifier}));
        QString bindings;
        for (const QString& key : EditorHeaderDataBuilder::outputKeys())
            bindings += u' ' + key + u":@"_qs + key;
        show(u"EditorHeaderData"_qs + bindings + u"\n  Text 'header'\n"_qs);
    }

    // Gives the ids in display order, and an empty list when `actions` holds no list, so
    // comparisons fail plainly instead of dereferencing null.
    QStringList actionIds() const
    {
        QStringList ids;
        const ListRef actions = value(u"actions"_qs).toList();
        if (actions) {
            for (const Value& row : *actions)
                ids << field(row, u"id").toString();
        }
        return ids;
    }

    std::shared_ptr<FakeProjectSource> project = std::make_shared<FakeProjectSource>();
    std::shared_ptr<DiagnosticsHub> hub = std::make_shared<DiagnosticsHub>();
    std::optional<PreviewToolbarFacts> facts;
    std::optional<QString> studioMode;
    const EditorLocalizations* texts = &EditorLocalizations::english();
    QString saveState = u"saved"_qs;
    ChangeNotifier saveNotifier;
    QString revision;
    ChangeNotifier syncNotifier;
};

TEST_F(EditorFrameDataTest, OutsideAPreviewPanelTheToolbarListsSourcesButNoFacts)
{
    // Each configuration lists its id, kind and target, in that order.
    project->open(u"shop"_qs,
                  {{u"app"_qs, u"app"_qs, u"android"_qs}, {u"site"_qs, u"website"_qs, u"web"_qs}});
    showToolbar();
    EXPECT_EQ(shownTexts(), QStringList{u"toolbar"_qs});
    const ListRef sources = value(u"sources"_qs).toList();
    ASSERT_TRUE(sources);
    // Two configurations plus the default entry in front, which is why `site` sits at index 2
    // below.
    ASSERT_EQ(sources->size(), 3u);
    // The list is filled from the project, but its count stays 0 without a panel's facts. The two
    // outputs can therefore disagree, and a layout may use the count to decide whether to show the
    // list.
    EXPECT_EQ(value(u"sourceCount"_qs), Value(0));
    EXPECT_EQ(value(u"activeSource"_qs), Value(u""_qs));
    EXPECT_EQ(value(u"mode"_qs), Value(u""_qs));
    EXPECT_EQ(value(u"brightness"_qs), Value(u""_qs));
    // With no facts the kind comes from the project, whose first configuration is an app.
    EXPECT_EQ(value(u"kind"_qs), Value(u"app"_qs));
    EXPECT_EQ(value(u"actionCount"_qs), Value(0));
    EXPECT_EQ(value(u"localeCount"_qs), Value(0));
    // Breakpoints need no facts, unlike the sources, actions and locales counted above.
    EXPECT_EQ(value(u"breakpointCount"_qs), Value(12));
    EXPECT_EQ(jsonOf((*sources)[2]), u"{\"id\":\"site\",\"label\":\"site\",\"target\":\"web\","
                                     u"\"action\":\"preview:source:site\",\"current\":false}"_qs);
}

TEST_F(EditorFrameDataTest, TheToolbarFollowsTheFactsOfItsPreviewPanel)
{
    project->open(u"shop"_qs,
                  {{u"app"_qs, u"app"_qs, u"android"_qs}, {u"site"_qs, u"website"_qs, u"web"_qs}});
    // `activeSource` and `editMode` are left at their defaults, which gives a current default
    // entry and the mode `live` below.
    facts = PreviewToolbarFacts{.sizePresetName = u"iPhone SE"_qs,
                                .modeToggleOffered = true,
                                .screenshotsPossible = true,
                                .pickingPossible = true,
                                .activeLocale = u"ru"_qs,
                                .locales = {u"en"_qs, u"ru"_qs},
                                .brightnessOffered = true,
                                .localesOffered = true};
    showToolbar();
    const ListRef sources = value(u"sources"_qs).toList();
    ASSERT_TRUE(sources);
    EXPECT_EQ(value(u"sourceCount"_qs), Value(3));
    // With the active source empty only the default entry is current.
    EXPECT_EQ(field((*sources)[0], u"current"), Value(true));
    // The default entry has an empty id, so its action ends in the bare colon. The router test
    // below accepts that form for the same reason.
    EXPECT_EQ(field((*sources)[0], u"action"), Value(u"preview:source:"_qs));
    EXPECT_EQ(field((*sources)[1], u"current"), Value(false));
    // The size is looked up from the preset name: `iPhone SE` gives 375 by 667.
    EXPECT_EQ(value(u"activeWidth"_qs), Value(375));
    EXPECT_EQ(value(u"activeHeight"_qs), Value(667));
    EXPECT_EQ(value(u"mode"_qs), Value(u"live"_qs));
    EXPECT_EQ(value(u"brightness"_qs), Value(u"dark"_qs));
    EXPECT_EQ(actionIds(), (QStringList{u"screenshot"_qs, u"select"_qs, u"restart"_qs}));
    EXPECT_EQ(value(u"localeCount"_qs), Value(2));
    const ListRef locales = value(u"locales"_qs).toList();
    // Whole rows are compared as JSON, which pins the names and order of the keys as well as their
    // values.
    EXPECT_EQ(jsonOf((*locales)[1]), u"{\"id\":\"ru\",\"label\":\"ru\","
                                     u"\"action\":\"preview:locale:ru\",\"current\":true}"_qs);

    // A web site in edit mode, with a screenshot running, in Russian.
    facts->webSite = true;
    facts->editMode = true;
    facts->screenshotRunning = true;
    facts->sizePresetName = u"Custom"_qs;
    texts = &EditorLocalizations::russian();
    reshow();
    // The project still opens with an app, so `website` here shows that the panel's facts outrank
    // the project.
    EXPECT_EQ(value(u"kind"_qs), Value(u"website"_qs));
    EXPECT_EQ(value(u"mode"_qs), Value(u"edit"_qs));
    // `Custom` names no preset with a size, so both outputs are null rather than 0.
    EXPECT_EQ(value(u"activeWidth"_qs), Value());
    EXPECT_EQ(value(u"activeHeight"_qs), Value());
    // `window` and `browser` are added only for a web site and come after the three common
    // actions.
    EXPECT_EQ(actionIds(), (QStringList{u"screenshot"_qs, u"select"_qs, u"restart"_qs, u"window"_qs,
                                        u"browser"_qs}));
    const ListRef actions = value(u"actions"_qs).toList();
    // A running screenshot makes its button busy and disabled at once, so a second one cannot be
    // started from it.
    EXPECT_EQ(jsonOf((*actions)[0]),
              u"{\"id\":\"screenshot\",\"icon\":\"camera\",\"tooltip\":\"Скриншот превью — снять "
              u"и сохранить PNG\",\"action\":\"preview:screenshot\",\"enabled\":false,"
              u"\"active\":false,\"busy\":true}"_qs);
}

// Every action button's tooltip is in the editor's language.
TEST_F(EditorFrameDataTest, TheToolbarsTooltipsAreInTheEditorsLanguage)
{
    const struct {
        const char16_t* id;
        const char16_t* english;
        const char16_t* russian;
    } cases[] = {
        {u"screenshot", u"Screenshot preview — capture and save PNG",
         u"Скриншот превью — снять и сохранить PNG"},
        {u"select", u"Select an element by clicking", u"Выбрать элемент кликом"},
        {u"restart", u"Hot-restart the preview (recreate the engine)",
         u"Hot-restart превью (пересоздать движок)"},
        {u"window", u"Open in Chrome (a window of its own)", u"Открыть в Chrome (отдельное окно)"},
        {u"browser", u"Open in browser", u"Открыть в браузере"},
    };
    // `webSite` is needed for the last two rows of the table; an app's toolbar has no `window` or
    // `browser` action.
    facts = PreviewToolbarFacts{.webSite = true};
    for (const EditorLocalizations* catalogue :
         {&EditorLocalizations::english(), &EditorLocalizations::russian()}) {
        // The texts must be set before `showToolbar`, because the scope is built while the
        // document is shown.
        texts = catalogue;
        showToolbar();
        QHash<QString, QString> tooltips;
        if (const ListRef actions = value(u"actions"_qs).toList()) {
            for (const Value& row : *actions)
                tooltips.insert(field(row, u"id").toString(), field(row, u"tooltip").toString());
        }
        // A lookup of a missing id yields an empty string, so an action that has disappeared fails
        // the comparison under its own name.
        for (const auto& c : cases)
            EXPECT_EQ(tooltips.value(QString::fromUtf16(c.id)),
                      QString::fromUtf16(catalogue->isRussian() ? c.russian : c.english))
                << QString::fromUtf16(c.id).toStdString() << " "
                << catalogue->localeName().toStdString();
    }
}

TEST_F(EditorFrameDataTest, WithoutAProjectTheSourcesAreThoseThePanelRead)
{
    // quorl edit's toolbar has no project of its own; its panel reads the folder's manifest.
    project = nullptr;
    // These entries carry only an id and a target, with no kind, unlike the ones given to
    // `project->open`.
    facts = PreviewToolbarFacts{.activeSource = u"site"_qs,
                                .configurations = {{u"app"_qs, u"android"_qs},
                                                   {u"site"_qs, u"web"_qs}}};
    showToolbar();
    const ListRef sources = value(u"sources"_qs).toList();
    ASSERT_TRUE(sources);
    EXPECT_EQ(value(u"sourceCount"_qs), Value(3)) << "the active tab and both configurations";
    // Exactly one entry is meant to be current: since `activeSource` is `site`, the default entry
    // gives way to it.
    EXPECT_EQ(field((*sources)[0], u"current"), Value(false));
    EXPECT_EQ(jsonOf((*sources)[2]), u"{\"id\":\"site\",\"label\":\"site\",\"target\":\"web\","
                                     u"\"action\":\"preview:source:site\",\"current\":true}"_qs);

    // A project's own manifest is what a studio toolbar lists.
    project = std::make_shared<FakeProjectSource>();
    project->open(u"shop"_qs, {{u"app"_qs, u"app"_qs, u"android"_qs}});
    showToolbar();
    // The facts still list two configurations, which would give 3. A count of 2, the default entry
    // plus the project's single one, shows that the project's list wins.
    EXPECT_EQ(value(u"sourceCount"_qs), Value(2));
}

TEST_F(EditorFrameDataTest, TheProblemCountsFollowTheDiagnosticsHub)
{
    // No facts are set, so the issue counts are shown to come from the hub alone.
    showToolbar();
    EXPECT_EQ(value(u"issueCount"_qs), Value(0));
    NotificationCount& errors = notifications(u"errorCount"_qs);
    // The severity is left at its default, which counts as an error below.
    QuorlIssue error;
    error.file = u"quorl/main.quorl"_qs;
    error.message = u"broken"_qs;
    // Copies the file and message, then differs in severity and line, so the two stay distinct
    // issues.
    QuorlIssue warning = error;
    warning.severity = DiagnosticSeverity::warning;
    warning.range.start.line = 3;
    warning.range.end.line = 3;
    // Both issues go out in one publish, which is why `errorCount` is expected to notify once,
    // moving from 0 to 1.
    hub->publish(IssueOrigin::analyzer, u"quorl/main.quorl"_qs, {error, warning});
    tester.pump();
    EXPECT_EQ(value(u"issueCount"_qs), Value(2));
    EXPECT_EQ(value(u"errorCount"_qs), Value(1));
    EXPECT_EQ(errors.count, 1);
}

TEST_F(EditorFrameDataTest, TheToolbarRouterTakesOnlyWhatThePanelUnderstands)
{
    struct Case {
        const char16_t* action;
        bool accepted;
    };
    // `screenshot` and `issues` stand alone, so `preview:screenshot:now` is refused. The other
    // verbs take an argument, which may contain spaces or, for `source`, be empty. An empty or
    // unknown verb is refused, as is another prefix.
    const Case cases[] = {
        {u"preview:screenshot", true},
        {u"preview:issues", true},
        {u"preview:size:Nokia 3310", true},
        {u"preview:source:", true},
        {u"preview:mode:edit", true},
        {u"preview:locale:ru", true},
        {u"preview:", false},
        {u"preview:zoom:2", false},
        {u"preview::x", false},
        {u"preview:screenshot:now", false},
        {u"export:start", false},
    };
    for (const Case& c : cases) {
        const QString action = QString::fromUtf16(c.action);
        QStringList passed;
        const bool accepted =
            handlePreviewToolbarAction(action, [&passed](const QString& text) { passed << text; });
        EXPECT_EQ(accepted, c.accepted) << action.toStdString();
        // An accepted action reaches the callback once with its full text unchanged; a refused one
        // does not reach it at all.
        EXPECT_EQ(passed, c.accepted ? QStringList{action} : QStringList{}) << action.toStdString();
    }
}

TEST_F(EditorFrameDataTest, TheHeaderShowsTheProjectAndTheStudioMode)
{
    project->open(u"film"_qs, {{u"clip"_qs, u"motion"_qs, u"video"_qs}});
    // Set before the header is shown, so no notification is needed for it to appear.
    revision = u"r12"_qs;
    showHeader();
    // Outside the studio: no mode, no actions, no export.
    EXPECT_EQ(value(u"projectName"_qs), Value(u"film"_qs));
    EXPECT_EQ(value(u"kind"_qs), Value(u"motion"_qs));
    EXPECT_EQ(value(u"target"_qs), Value(u"video"_qs));
    EXPECT_EQ(value(u"revision"_qs), Value(u"r12"_qs));
    EXPECT_EQ(value(u"saveState"_qs), Value(u"saved"_qs));
    EXPECT_EQ(value(u"mode"_qs), Value(u""_qs));
    EXPECT_EQ(value(u"count"_qs), Value(0));
    EXPECT_EQ(value(u"exportAction"_qs), Value(u""_qs));
    EXPECT_EQ(value(u"backAction"_qs), Value(u"navigate:/home"_qs));

    // Entering the studio scope is what brings in the mode, the export action and the buttons; the
    // project is untouched.
    studioMode = u"designer"_qs;
    reshow();
    EXPECT_EQ(value(u"mode"_qs), Value(u"designer"_qs));
    EXPECT_EQ(value(u"exportAction"_qs), Value(u"studio:export"_qs));
    EXPECT_EQ(actionIds(), (QStringList{u"git"_qs, u"skills"_qs, u"history"_qs}));

    // The studio switches mode: only the scope changes.
    NotificationCount& mode = notifications(u"mode"_qs);
    studioMode = u"developer"_qs;
    reshow();
    EXPECT_EQ(value(u"mode"_qs), Value(u"developer"_qs));
    // Counting began while the mode was already `designer`, so the single notification is the
    // switch itself.
    EXPECT_EQ(mode.count, 1);

    texts = &EditorLocalizations::russian();
    reshow();
    const ListRef actions = value(u"actions"_qs).toList();
    // Unlike the toolbar's screenshot button, a header action has no `busy` key.
    EXPECT_EQ(jsonOf((*actions)[0]),
              u"{\"id\":\"git\",\"icon\":\"git-branch\",\"tooltip\":\"Версии\","
              u"\"action\":\"git:open\",\"enabled\":true,\"active\":false}"_qs);
    EXPECT_EQ(jsonOf((*actions)[2]),
              u"{\"id\":\"history\",\"icon\":\"history\",\"tooltip\":\"История версий\","
              u"\"action\":\"studio:history\",\"enabled\":true,\"active\":false}"_qs);
}

TEST_F(EditorFrameDataTest, TheHeaderFollowsItsServices)
{
    showHeader();
    EXPECT_EQ(value(u"projectName"_qs), Value(u""_qs));
    EXPECT_EQ(value(u"kind"_qs), Value(u""_qs));
    // Opened after the header is already on screen, so the pump alone has to bring in the new
    // values, without a `reshow`.
    project->open(u"shop"_qs,
                  {{u"app"_qs, u"app"_qs, u"ios"_qs}, {u"web"_qs, u"website"_qs, u"web"_qs}});
    tester.pump();
    EXPECT_EQ(value(u"projectName"_qs), Value(u"shop"_qs));
    // Until another is selected, the first configuration supplies the kind and target.
    EXPECT_EQ(value(u"target"_qs), Value(u"ios"_qs));
    project->select(u"web"_qs);
    tester.pump();
    EXPECT_EQ(value(u"kind"_qs), Value(u"website"_qs));
    // The save state and the revision have separate notifiers, so each change is announced through
    // its own; one pump then covers both.
    saveState = u"dirty"_qs;
    saveNotifier.notifyListeners();
    revision = u"r3"_qs;
    syncNotifier.notifyListeners();
    tester.pump();
    EXPECT_EQ(value(u"saveState"_qs), Value(u"dirty"_qs));
    EXPECT_EQ(value(u"revision"_qs), Value(u"r3"_qs));
}

TEST_F(EditorFrameDataTest, TheHeaderRouterTakesExactWordsOnly)
{
    // The callback is empty, so acceptance must not depend on having one, nor may the router call
    // it unchecked.
    for (const char16_t* action : {u"mode:designer", u"mode:developer", u"studio:skills",
                                   u"studio:history", u"studio:export", u"studio:tour"})
        EXPECT_TRUE(handleEditorHeaderAction(QString::fromUtf16(action), {}));
    // Near misses: unknown words, bare prefixes, an accepted word with something after it, and
    // another prefix.
    for (const char16_t* action :
         {u"studio:builds", u"mode:viewer", u"mode:", u"studio:", u"studio:tour:x", u"git:log"})
        EXPECT_FALSE(handleEditorHeaderAction(QString::fromUtf16(action), {}));
    QStringList passed;
    handleEditorHeaderAction(u"mode:developer"_qs, [&](const QString& a) { passed << a; });
    EXPECT_EQ(passed, QStringList{u"mode:developer"_qs});
}

} // namespace
} // namespace quorl::testing
