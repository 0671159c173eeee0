/*
 * Draws the preview's widgets in a view tester and checks what they show, which actions they send
 * and how large things come out. The toolbar is tested twice, as the native row and as a markup
 * document, with facts passed in and actions collected in a list. The framing tests run a whole
 * panel over a fake guest, while the web frame tests put a plain box in the page's place and read
 * the size it is given. Some tests also compare a captured image with a stored one. Most checks
 * follow a pump, because a change appears only after the next frame.
 */
#include "fake_guest_plugin.h"

#include "preview/preview_frame.h"
#include "preview/preview_panel_widget.h"
#include "preview/preview_toolbar.h"
#include "preview/web_preview_frame.h"

#include "code_editor/diagnostics_hub.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "editor_builders/preview_toolbar_data.h"
#include "guest_view/guest_view_view.h"
#include "render/element_register.h"

#include "engine/fake_clock.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/golden/image_golden.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/material/tooltip.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/overlay.h"
#include "toolkit/widgets/text_views.h"

#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::mapOf;

// The message carries the line number, so several issues in one list stay distinct. The severity
// decides which part of the badge counts the issue.
QuorlIssue issueOf(DiagnosticSeverity severity, int line)
{
    QuorlIssue issue;
    issue.file = u"quorl/main.quorl"_qs;
    issue.range.start.line = line;
    issue.range.end.line = line;
    issue.severity = severity;
    issue.message = u"issue "_qs + QString::number(line);
    return issue;
}

class PreviewToolbarViewTest : public ::testing::Test {
protected:
    // Shows the native toolbar 900 wide under a theme and a catalogue of texts. `inputs` is taken
    // by value because the fixture's hub is put into it here, so callers need not set
    // `diagnostics` themselves.
    void showToolbar(const QuorlEditorTheme& theme, PreviewToolbarInputs inputs,
                     const EditorLocalizations& texts = EditorLocalizations::english())
    {
        inputs.diagnostics = &hub;
        tester.pumpView(
            EditorThemeScope::wrap(
                theme, tk::make<EditorLocalizationsScope>(
                           {.texts = &texts,
                            .child = tk::make<tk::Align>(
                                {.alignment = tk::Alignment::topLeft(),
                                 .child = tk::make<tk::SizedBox>(
                                     {.width = 900,
                                      .child = tk::make<PreviewNativeToolbar>(
                                          {.inputs = inputs,
                                           .handlers = {.onAction =
                                                            [this](const QString& action) {
                                                                actions << action;
                                                            },
                                                        .onShowProblems =
                                                            [this] { ++problemsShown; }}})})})})),
            tk::Size{900, 44});
        tester.pump();
    }

    // The inputs of a panel with a working back-end, where the optional controls are offered. The
    // tests count on some details: landscape is on, so the orientation button leads to portrait,
    // and there are two locales, so the step after "en" is "ru".
    static PreviewToolbarInputs attached()
    {
        return {.facts = {.sizePresetName = u"iPhone 15 Pro"_qs,
                          .landscape = true,
                          .modeToggleOffered = true,
                          .screenshotsPossible = true,
                          .pickingPossible = true,
                          .activeLocale = u"en"_qs,
                          .locales = {u"en"_qs, u"ru"_qs},
                          .brightnessOffered = true,
                          .localesOffered = true},
                .configurations = {{u"app"_qs, u"android"_qs}, {u"site"_qs, u"web"_qs}},
                .selectorLocale = u"en"_qs,
                .backendAttached = true,
                .editingEnabled = true};
    }

    bool shows(const QString& text) const
    {
        return !tester.findAll(tk::Finder::byText(text)).empty();
    }
    // Defined further down, after the function that reads the document it shows.
    void showChromeToolbar(const QuorlEditorTheme& theme, const QString& key,
                           PreviewToolbarInputs inputs, tk::Size surface = {900, 44});

    tk::ViewTester tester;
    // Holds the overlay entry that the latest `showChromeToolbar` call created.
    tk::OverlayEntryPtr m_page;
    DiagnosticsHub hub;
    QStringList actions;
    int problemsShown = 0;
};

TEST_F(PreviewToolbarViewTest, TheNativeToolbarInBothPalettes)
{
    // Published before the toolbar is built, so the badge with its three warnings is part of both
    // stored images.
    hub.publish(IssueOrigin::analyzer, u"quorl/main.quorl"_qs,
                {issueOf(DiagnosticSeverity::warning, 1), issueOf(DiagnosticSeverity::warning, 2),
                 issueOf(DiagnosticSeverity::warning, 3)});
    for (const auto& [theme, name] :
         {std::pair{&QuorlEditorTheme::dark(), u"native_toolbar_dark"_qs},
          std::pair{&QuorlEditorTheme::light(), u"native_toolbar_light"_qs}}) {
        showToolbar(*theme, attached());
        // The label keeps the preset's upright size although the inputs are in landscape.
        EXPECT_TRUE(shows(u"iPhone 15 Pro (393×852)"_qs));
        EXPECT_TRUE(shows(u"Active tab"_qs));
        EXPECT_TRUE(shows(u"EN"_qs));
        EXPECT_TRUE(shows(u"Live"_qs) && shows(u"Edit"_qs));
        // Each theme has its own stored image; on a mismatch the result's message becomes the
        // failure text.
        const tk::GoldenResult result =
            tk::matchesGolden(tester.captureImage(), QStringLiteral(PREVIEW_GOLDEN_DIR), name);
        EXPECT_TRUE(result.matches) << result.message.toStdString();
    }
}

TEST_F(PreviewToolbarViewTest, TheBadgeShowsOnlyTheWarningsWhenThereIsNoError)
{
    showToolbar(QuorlEditorTheme::dark(), attached());
    // The badge widget is in the tree even without issues; it just shows no text. That is why its
    // presence and the missing "0" are checked separately.
    EXPECT_TRUE(tester.findAll(tk::Finder::byType<PreviewIssuesBadge>()).size() == 1);
    EXPECT_FALSE(shows(u"0"_qs)) << "no issues: no badge";

    // Published after the toolbar was built and without new inputs, so the count can change only
    // if the badge itself listens to the hub.
    hub.publish(IssueOrigin::analyzer, u"quorl/main.quorl"_qs,
                {issueOf(DiagnosticSeverity::warning, 1), issueOf(DiagnosticSeverity::warning, 2),
                 issueOf(DiagnosticSeverity::warning, 3)});
    tester.pump();
    const auto badgeTexts = tester.findAll(tk::Finder::descendant(
        tk::Finder::byType<PreviewIssuesBadge>(), tk::Finder::byType<tk::Text>()));
    ASSERT_EQ(badgeTexts.size(), 1u) << "only the warning part";
    // The cast holds because the finder matched by type, so the view is a `tk::Text`.
    EXPECT_EQ(static_cast<const tk::Text&>(badgeTexts.front()->view()).props().data, u"3"_qs)
        << "the badge follows the hub";
    EXPECT_FALSE(shows(u"0"_qs)) << "0 errors: no error part";
    tester.tap(tk::Finder::byType<PreviewIssuesBadge>());
    // The native badge reports through `onShowProblems`, which is why the counter is checked here
    // and not the list of actions.
    EXPECT_EQ(problemsShown, 1);
}

TEST_F(PreviewToolbarViewTest, ControlsSendTheirActionsByPointerAndByKeyboard)
{
    showToolbar(QuorlEditorTheme::dark(), attached());
    tester.tap(tk::Finder::byKey(Value(u"preview-size:cycle"_qs)));
    tester.tap(tk::Finder::byKey(Value(u"preview-size:orientation"_qs)));
    tester.tap(tk::Finder::byKey(Value(u"preview:mode:edit"_qs)));
    tester.tap(tk::Finder::byKey(Value(u"preview:select"_qs)));
    // The taps do not change the inputs, so every action is worked out from the same facts: the
    // preset after iPhone 15 Pro is iPhone 15 Pro Max, and landscape turns to portrait.
    EXPECT_EQ(actions, (QStringList{u"preview:size:iPhone 15 Pro Max"_qs,
                                    u"preview:orientation:portrait"_qs, u"preview:mode:edit"_qs,
                                    u"preview:select"_qs}));

    // Tab walks the controls; Enter presses the focused one.
    actions.clear();
    // Stops at the first control that sends something. The bound of 40 makes the test end, and
    // fail below, when no control ever takes the focus.
    for (int i = 0; i < 40 && actions.isEmpty(); ++i) {
        tester.sendKey(tk::LogicalKeyboardKey::tab);
        tester.pump();
        tester.sendKey(tk::LogicalKeyboardKey::enter);
        tester.pump();
        tester.pump(Duration::fromMilliseconds(400));
    }
    ASSERT_FALSE(actions.isEmpty()) << "no control took the keyboard";
}

TEST_F(PreviewToolbarViewTest, WithoutABackEndOnlyTheDeviceAndRestartRemain)
{
    // Everything except the preset name keeps its default, including the flags that `attached()`
    // turns on.
    showToolbar(QuorlEditorTheme::dark(), {.facts = {.sizePresetName = u"Custom"_qs}});
    EXPECT_TRUE(shows(u"Custom"_qs));
    EXPECT_TRUE(tester.findAll(tk::Finder::byKey(Value(u"preview-size:orientation"_qs))).empty())
        << "Custom has no orientation";
    EXPECT_FALSE(shows(u"Live"_qs));
    EXPECT_TRUE(tester.findAll(tk::Finder::byKey(Value(u"preview-source:cycle"_qs))).empty())
        << "no configurations: no source selector";
    tester.tap(tk::Finder::byKey(Value(u"preview:screenshot"_qs)));
    tester.tap(tk::Finder::byKey(Value(u"preview:restart"_qs)));
    EXPECT_EQ(actions, QStringList{u"preview:restart"_qs}) << "the screenshot needs a back-end";
}

// Returns an empty string when the file cannot be read, which `showChromeToolbar` turns into a
// failed assertion.
QString toolbarDocument()
{
    QFile file(QStringLiteral(QUORL_EDITOR_UI_DIR "/quorl/chrome/preview_toolbar.quorl"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The toolbar document over the facts, as the panel shows it, `surface` wide, in an overlay
// that its menus open in.
void PreviewToolbarViewTest::showChromeToolbar(const QuorlEditorTheme& theme, const QString& key,
                                               PreviewToolbarInputs inputs, tk::Size surface)
{
    // Read once for the whole test run; later calls reuse the text.
    static const QString document = toolbarDocument();
    ASSERT_FALSE(document.isEmpty());
    // The pointer to the hub is built on an empty owner, so it refers to the fixture's member
    // without owning it. An ordinary shared pointer would try to delete a member of the fixture
    // when the last copy went away.
    QuorlRegister::instance().addAllBuilders({std::make_shared<PreviewToolbarDataBuilder>(
        nullptr, std::shared_ptr<DiagnosticsHub>(std::shared_ptr<void>(), &hub))});
    inputs.diagnostics = &hub;
    // The facts travel two ways, through this scope around the toolbar and through the toolbar's
    // own inputs. Both are filled from the same value, so the two cannot disagree.
    tk::ViewPtr toolbar = tk::make<PreviewToolbarScope>(
        {.facts = inputs.facts,
         .child = tk::make<tk::Align>(
             {.alignment = tk::Alignment::topLeft(),
              // As tall as the toolbar makes itself, as in the panel's column.
              .child = tk::make<tk::SizedBox>(
                  {.width = surface.width,
                   .child = tk::make<PreviewToolbar>(
                       {.key = tk::valueKey(Value(key)),
                        .inputs = inputs,
                        .handlers = {.onAction =
                                         [this](const QString& action) { actions << action; }},
                        .loadChromeMarkup = [](QString) -> Task<std::optional<QString>> {
                            // Hands over the text already read, so the toolbar's loading path runs
                            // without touching the disk again.
                            co_return document;
                        }})})})});
    // The builder captures the toolbar by value, which keeps the view alive for as long as the
    // entry may build it.
    m_page = std::make_shared<tk::OverlayEntry>(tk::OverlayEntry::Options{
        .builder = [toolbar](tk::BuildContext&) -> tk::ViewPtr { return toolbar; }});
    // A new overlay each time: an overlay takes its first entries only.
    tester.pumpView(EditorThemeScope::wrap(
                        theme, tk::make<EditorLocalizationsScope>(
                                   {.child = tk::make<tk::AppRoot>({.child = tk::make<tk::Overlay>(
                                                                        {.key = tk::valueKey(Value(key)),
                                                                         .initialEntries = {m_page}})})})),
                    surface);
    // The markup arrives through a coroutine, so it gets five frames, 80 ms in all, before the
    // check below that the native row is gone.
    for (int i = 0; i < 5; ++i)
        tester.pump(Duration::fromMilliseconds(16));
    ASSERT_TRUE(tester.findAll(tk::Finder::byType<PreviewNativeToolbar>()).empty())
        << "the document shows, not the native row";
}

// The document's own Text views (their markup wrappers show the same text).
tk::Finder documentText(const QString& text)
{
    // Taps and rectangles need a single target. The cast gives null for views that are not a
    // `tk::Text`, which keeps a label from matching several elements.
    return tk::Finder::byPredicate(u"Text "_qs + text, [text](const tk::Element& element) {
        return dynamic_cast<const tk::Text*>(&element.view()) &&
               element.view().shownText() == text;
    });
}

// Finds buttons that have only an icon by the message of their tooltip. The whole message must
// match, so a change to a tooltip's wording breaks these tests as well.
tk::Finder tooltipSaying(const QString& message)
{
    return tk::Finder::byPredicate(u"Tooltip "_qs + message, [message](const tk::Element& element) {
        const auto* tooltip = dynamic_cast<const tk::Tooltip*>(&element.view());
        return tooltip && tooltip->props().message == message;
    });
}

TEST_F(PreviewToolbarViewTest, TheChromeDocumentShowsTheFactsAndSendsActions)
{
    hub.publish(IssueOrigin::analyzer, u"quorl/main.quorl"_qs,
                {issueOf(DiagnosticSeverity::warning, 1), issueOf(DiagnosticSeverity::warning, 2),
                 issueOf(DiagnosticSeverity::warning, 3)});
    for (const auto& [theme, name] :
         {std::pair{&QuorlEditorTheme::dark(), u"chrome_toolbar_dark"_qs},
          std::pair{&QuorlEditorTheme::light(), u"chrome_toolbar_light"_qs}}) {
        showChromeToolbar(*theme, name, attached());
        EXPECT_TRUE(shows(u"iPhone 15 Pro (393×852)"_qs)) << "the preset's label with its size";
        EXPECT_TRUE(shows(u"EN"_qs)) << "the language in capitals";
        EXPECT_TRUE(shows(u"⚠ 3"_qs)) << "three warnings, no error part";
        EXPECT_FALSE(shows(u"⨯ 0"_qs));
        const tk::GoldenResult result =
            tk::matchesGolden(tester.captureImage(), QStringLiteral(PREVIEW_GOLDEN_DIR), name);
        EXPECT_TRUE(result.matches) << result.message.toStdString();
    }
    // The loop leaves the light toolbar on screen, and these taps go to it.
    tester.tap(documentText(u"Edit"_qs));
    tester.tap(documentText(u"⚠ 3"_qs));
    tester.tap(tooltipSaying(u"Cycle device (next)"_qs));
    tester.tap(tooltipSaying(u"Cycle system language (next)"_qs));
    // Unlike the native badge above, the document's pill sends "preview:issues" as an action,
    // since this helper sets no `onShowProblems` handler. The locale goes from the active "en" to
    // "ru".
    EXPECT_EQ(actions, (QStringList{u"preview:mode:edit"_qs, u"preview:issues"_qs,
                                    u"preview:size:iPhone 15 Pro Max"_qs,
                                    u"preview:locale:ru"_qs}));
}

// At the studio's preview pane widths every control stays whole and on screen. Where one row can
// hold them (a website's pane at 1600 px, an app's beside a wide editor) one row, where the labels
// give way (cut with an ellipsis); below (an app's pane beside the tree at 1280 px, a website's
// beside the chat) the pickers take a row of their own above the pill, the switch and the
// buttons, and keep readable labels.
TEST_F(PreviewToolbarViewTest, TheChromeToolbarKeepsEveryControlWholeWhenNarrow)
{
    // One issue of each severity, so the pill has an error part, "⨯ 1", by which the checks below
    // find it.
    hub.publish(IssueOrigin::analyzer, u"quorl/main.quorl"_qs,
                {issueOf(DiagnosticSeverity::error, 1), issueOf(DiagnosticSeverity::warning, 2)});
    // The last button depends on the kind of project: a website ends with opening the browser, an
    // app with the restart. A website also needs more room, with two rows still at 600 where an
    // app already fits one row at 580.
    const struct {
        bool website;
        double width;
        const char16_t* lastTooltip;
        bool twoRows;
    } cases[] = {{false, 580, u"Hot-restart the preview (recreate the engine)", false},
                 {false, 500, u"Hot-restart the preview (recreate the engine)", true},
                 {true, 720, u"Open in browser", false},
                 {true, 600, u"Open in browser", true},
                 {true, 440, u"Open in browser", true},
                 {true, 360, u"Open in browser", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        PreviewToolbarInputs inputs = attached();
        inputs.facts.webSite = c.website;
        inputs.facts.activeSource = u"site_www"_qs;
        inputs.facts.configurations = {{u"site_android"_qs, u"android"_qs},
                                       {u"site_www"_qs, u"web"_qs}};
        // The widths all differ, so each makes a distinct key and thereby a new overlay. The
        // surface is 80 high, which leaves room for two rows.
        showChromeToolbar(QuorlEditorTheme::dark(), QString::number(c.width), inputs,
                          {c.width, 80});
        // Checks that a control exists exactly once and lies within the width, then returns its
        // rectangle for the comparisons below. The bottom limit is 44 for one row and 76 for two,
        // so a toolbar that wraps when it should not fails here.
        const auto wholeInside = [&](const tk::Finder& finder, const char* what) -> tk::Rect {
            EXPECT_EQ(tester.findAll(finder).size(), 1u) << what;
            // With no match or several there is no single rectangle to ask for, so the failure is
            // recorded and an empty one is returned.
            if (tester.findAll(finder).size() != 1)
                return {};
            const tk::Rect box = tester.globalRect(finder);
            EXPECT_GE(box.left, 0) << what;
            EXPECT_LE(box.right, c.width) << what;
            EXPECT_LE(box.bottom, c.twoRows ? 76.0 : 44.0) << what;
            return box;
        };
        const tk::Rect pill = wholeInside(documentText(u"⨯ 1"_qs), "the issues pill");
        const tk::Rect last =
            wholeInside(tooltipSaying(QString::fromUtf16(c.lastTooltip)), "the last button");
        const tk::Rect language = wholeInside(
            tooltipSaying(u"Simulate system language — pick"_qs), "the language picker");
        const tk::Rect appearance = wholeInside(
            tooltipSaying(u"Simulate system appearance (light/dark)"_qs), "the appearance toggle");
        EXPECT_LE(appearance.right, language.left);
        if (c.twoRows) {
            EXPECT_LE(language.bottom, pill.top) << "the pickers' row is above the buttons'";
            // At 500 wide, for example, the right edge of the last button must lie beyond 488.
            EXPECT_GT(last.right, c.width - 12) << "the buttons end at the right";
        } else {
            EXPECT_LE(language.right, pill.left) << "the language is not under the pill";
        }
        // The least width in pixels that a shortened label must exceed: 40 where the pickers have
        // their own row and the pane is at least 440 wide, otherwise 12. So 600 demands 40, while
        // 580, with its single row, and 360 demand 12.
        const double readable = c.twoRows && c.width >= 440 ? 40 : 12;
        for (const QString& label : {u"site_www"_qs, u"iPhone 15 Pro (393×852)"_qs}) {
            // The finder goes by the view's full text, which still matches when the label is drawn
            // cut, so only the measured width tells how much of it is left.
            const tk::Rect shown = tester.globalRect(documentText(label));
            EXPECT_GT(shown.right - shown.left, readable) << label.toStdString() << " keeps a part";
        }
    }
}

// The device menu of the document: the presets in list order, each group of devices under its
// category header with a divider above it, and the current one checked; a header chooses
// nothing, and the keys reach every preset.
TEST_F(PreviewToolbarViewTest, TheChromeDeviceMenuGroupsThePresets)
{
    // The surface is 700 high to give the open menu room for its rows.
    showChromeToolbar(QuorlEditorTheme::dark(), u"menu"_qs, attached(), {900, 700});
    tester.tap(documentText(u"iPhone 15 Pro (393×852)"_qs));
    tester.pump(Duration::fromMilliseconds(300));
    // iPhone 15 Pro is left out because the toolbar button carries the same label, so a finder for
    // it would match more than one element. It is counted on its own below.
    const QStringList expected = {
        u"Responsive"_qs,       u"Phones"_qs,
        u"iPhone SE (375×667)"_qs, u"iPhone 15 Pro Max (430×932)"_qs,
        u"Android Phone (360×800)"_qs, u"Tablets"_qs,
        u"iPad (810×1080)"_qs,  u"Desktop"_qs,
        u"Laptop (1280×800)"_qs, u"Desktop (1440×900)"_qs,
        u"Desktop HD (1920×1080)"_qs, u"TV"_qs,
        u"TV Full HD (1920×1080)"_qs, u"TV 4K (3840×2160)"_qs,
        u"Custom"_qs};
    std::vector<double> tops;
    for (const QString& text : expected) {
        // Asserted before the rectangle is read, so a missing entry ends the test with its name.
        ASSERT_TRUE(tester.renderBox(documentText(text))) << text.toStdString() << " is not in the menu";
        tops.push_back(tester.globalRect(documentText(text)).top);
    }
    // Tops that never decrease mean the entries appear from top to bottom in the order listed
    // above.
    EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end())) << "the menu is in the list's order";
    EXPECT_GE(tester.findAll(documentText(u"iPhone 15 Pro (393×852)"_qs)).size(), 2u)
        << "the current preset is in the menu too";

    // A header takes its own click: nothing is chosen, the menu stays.
    tester.tap(documentText(u"Phones"_qs));
    tester.pump(Duration::fromMilliseconds(300));
    EXPECT_TRUE(actions.isEmpty()) << actions.join(u", "_qs).toStdString();
    // "Tablets" appears only inside the menu, so finding it tells that the menu is open; the
    // checks after each choice use its absence the same way.
    ASSERT_TRUE(tester.renderBox(documentText(u"Tablets"_qs)));

    // The menu has the keys: the pointer left the highlight on the first phone (under the
    // header); Down goes to the next one, End to Custom and Home back to Responsive, and Enter
    // picks the highlighted preset.
    tester.sendKey(tk::LogicalKeyboardKey::arrowDown);
    tester.pump();
    tester.sendKey(tk::LogicalKeyboardKey::enter);
    tester.pump(Duration::fromMilliseconds(300));
    EXPECT_EQ(actions, QStringList{u"preview:size:iPhone 15 Pro"_qs});
    EXPECT_TRUE(tester.findAll(documentText(u"Tablets"_qs)).empty()) << "the menu closed";

    actions.clear();
    // With the menu closed only the toolbar button still carries this label, so the tap opens the
    // menu again. The current preset shown there has not changed, since the toolbar only reports
    // the choice.
    tester.tap(documentText(u"iPhone 15 Pro (393×852)"_qs));
    tester.pump(Duration::fromMilliseconds(300));
    tester.sendKey(tk::LogicalKeyboardKey::end);
    tester.pump();
    tester.sendKey(tk::LogicalKeyboardKey::enter);
    tester.pump(Duration::fromMilliseconds(300));
    EXPECT_EQ(actions, QStringList{u"preview:size:Custom"_qs});
    EXPECT_TRUE(tester.findAll(documentText(u"Tablets"_qs)).empty()) << "the menu closed";
}

// Runs the whole panel widget over a fake guest and measures the guest's view, so the toolbar's
// height and the frame's margins take part in the result.
class PreviewFramingTest : public ::testing::Test {
protected:
    PreviewFramingTest()
    {
        plugin.answer(u"createEngine"_qs, MethodResponse::success(mapOf(
                                              {{u"engineHandle"_qs, 4}, {u"textureId"_qs, 2}})));
    }

    // The preset and the orientation are not inputs of the widget, so they are set through the
    // core as soon as it reports that it has started. That hook belongs to a newly started panel,
    // which is why tests remove the old panel before showing another.
    void show(const QString& preset, bool landscape, const QuorlEditorTheme& theme,
              tk::Size size = {800, 600})
    {
        tester.pumpView(
            EditorThemeScope::wrap(
                theme, tk::make<PreviewPanelWidget>(
                           {.inputs = {.sourceText = u"Text 'a'"_qs,
                                       .filePath = u"/p/quorl/main.quorl"_qs,
                                       .debounceMs = 120,
                                       .editingEnabled = true},
                            .onStarted =
                                [preset, landscape](PreviewPanelCore& core) {
                                    core.changeSettings([&](PreviewSettings& settings) {
                                        settings.preset = preset;
                                        settings.landscape = landscape;
                                    });
                                }})),
            size);
        tester.pump();
    }
    // Gives a zero size when no guest view is in the tree, so a size check then fails instead of
    // following a null pointer.
    tk::Size guestSize() const
    {
        tk::RenderBox* guest = tester.renderBox(tk::Finder::byType<GuestViewView>());
        return guest ? guest->size() : tk::Size{};
    }
    bool shows(const QString& text) const
    {
        return !tester.findAll(tk::Finder::byText(text)).empty();
    }

    tk::ViewTester tester;
    testing::FakeGuestPlugin plugin;
};

TEST_F(PreviewFramingTest, AFramedPhoneInLandscapeIsCaptionedWithItsLogicalSize)
{
    for (const auto& [theme, name] :
         {std::pair{&QuorlEditorTheme::dark(), u"framed_phone_landscape_dark"_qs},
          std::pair{&QuorlEditorTheme::light(), u"framed_phone_landscape_light"_qs}}) {
        show(u"iPhone 15 Pro"_qs, true, *theme);
        // The caption shows the sides already swapped for landscape, and not the shrunken size on
        // screen.
        EXPECT_TRUE(shows(u"852 × 393"_qs));
        // The area under the toolbar is 800 x 555; less 16 a side that is 768 x 523.
        const double scale = 768.0 / 852.0;
        EXPECT_NEAR(guestSize().width, 852 * scale, 0.01);
        EXPECT_NEAR(guestSize().height, 393 * scale, 0.01);
        const tk::GoldenResult result =
            tk::matchesGolden(tester.captureImage(), QStringLiteral(PREVIEW_GOLDEN_DIR), name);
        EXPECT_TRUE(result.matches) << result.message.toStdString();
        // Puts an empty box in the panel's place, so that the next pass builds a new panel instead
        // of updating this one.
        tester.pumpView(tk::SizedBox::shrink());
    }
}

TEST_F(PreviewFramingTest, ADeviceLargerThanTheAreaIsShrunkAndASmallOneIsNotEnlarged)
{
    show(u"TV 4K"_qs, false, QuorlEditorTheme::dark());
    // The ratios are 0.2 for the width and about 0.242 for the height. The smaller one applies, so
    // the guest is 768x432.
    const double scale = std::min(768.0 / 3840.0, 523.0 / 2160.0);
    EXPECT_NEAR(guestSize().width, 3840 * scale, 0.01);
    EXPECT_NEAR(guestSize().height, 2160 * scale, 0.01);
    EXPECT_TRUE(shows(u"3840 × 2160"_qs)) << "the caption keeps the logical size";
    tester.pumpView(tk::SizedBox::shrink());

    // A larger surface, so that the phone fits with room to spare; the scale stays at 1 and the
    // guest has exactly its logical size.
    show(u"iPhone SE"_qs, false, QuorlEditorTheme::dark(), {1200, 900});
    EXPECT_EQ(guestSize(), (tk::Size{375, 667}));
    tester.pumpView(tk::SizedBox::shrink());

    show(u"Responsive"_qs, false, QuorlEditorTheme::dark());
    // Only the toolbar's 45 pixels are taken off the 600. The margin of 16 a side belongs to a
    // framed device, and here there is no frame.
    EXPECT_EQ(guestSize(), (tk::Size{800, 555})) << "Responsive fills the area";
    EXPECT_TRUE(tester.findAll(tk::Finder::byType<DeviceFrame>()).empty());
    const tk::GoldenResult result = tk::matchesGolden(
        tester.captureImage(), QStringLiteral(PREVIEW_GOLDEN_DIR), u"responsive_fills"_qs);
    EXPECT_TRUE(result.matches) << result.message.toStdString();
}

TEST_F(PreviewFramingTest, NoOpenTabAndNoSourceSaysThereIsNothingToShow)
{
    // With both the text and the path left empty and no source chosen, the panel has nothing to
    // render, so it shows the hint and builds no guest view at all.
    tester.pumpView(EditorThemeScope::wrap(
                        QuorlEditorTheme::dark(),
                        tk::make<PreviewPanelWidget>(
                            {.inputs = {.sourceText = {}, .filePath = {}, .debounceMs = 120}})),
                    tk::Size{800, 600});
    tester.pump();
    EXPECT_TRUE(shows(u"Nothing to preview: the source is the active tab, and no tab is open."_qs));
    EXPECT_TRUE(tester.findAll(tk::Finder::byType<GuestViewView>()).empty());
}

class WebPreviewFrameTest : public ::testing::Test {
protected:
    void show(WebPreviewFrame::Props props, tk::Size size = {1000, 800})
    {
        props.page = [this](double scale, bool phone) -> tk::ViewPtr {
            seenScale = scale;
            seenPhone = phone;
            return tk::make<tk::SizedBox>({.key = tk::valueKey(Value(u"page"_qs)),
                                           .width = tk::kInfinity,
                                           .height = tk::kInfinity});
        };
        tester.pumpView(inLanguage(tk::make<WebPreviewFrame>(std::move(props))), size);
        tester.pump();
    }
    // The view in the dark theme, under the catalogue of `texts`.
    tk::ViewPtr inLanguage(tk::ViewPtr view) const
    {
        return EditorThemeScope::wrap(
            QuorlEditorTheme::dark(),
            tk::make<EditorLocalizationsScope>({.texts = texts, .child = std::move(view)}));
    }
    // This is the size in the page's own layout, before any scaling for the screen: a shrunken
    // 1920x1080 device still reports 1920x1080. It is zero when no page is in the tree.
    tk::Size pageSize() const
    {
        tk::RenderBox* page = tester.renderBox(tk::Finder::byKey(Value(u"page"_qs)));
        return page ? page->size() : tk::Size{};
    }
    bool shows(const QString& text) const
    {
        return !tester.findAll(tk::Finder::byText(text)).empty();
    }

    tk::ViewTester tester;
    // A pointer, so a test can switch the language between two calls of `show`, which reads it
    // each time.
    const EditorLocalizations* texts = &EditorLocalizations::english();
    double seenScale = 0;
    bool seenPhone = false;
};

TEST_F(WebPreviewFrameTest, TheSiteIsFramedAtTheDevicesLogicalSize)
{
    // Responsive: the area less 32 each way, unscaled.
    show({.address = u"http://127.0.0.1:1/"_qs});
    // 1000 less 32 and 800 less 32.
    EXPECT_EQ(pageSize(), (tk::Size{968, 768}));
    EXPECT_EQ(seenScale, 1.0);
    EXPECT_FALSE(seenPhone);
    EXPECT_TRUE(tester.findAll(tk::Finder::byType<tk::ClipRRect>()).empty()) << "square corners";

    // Desktop HD in the smaller area: shrunk, and the page still lays out at 1920 wide.
    show({.address = u"http://127.0.0.1:1/"_qs, .device = PreviewSize{1920, 1080}});
    // The ratios are about 0.504 for the width and 0.711 for the height, so the width decides.
    const double scale = std::min(968.0 / 1920, 768.0 / 1080);
    EXPECT_DOUBLE_EQ(seenScale, scale);
    EXPECT_NEAR(pageSize().width, 1920, 0.01);
    EXPECT_NEAR(pageSize().height, 1080, 0.01);
    EXPECT_FALSE(seenPhone) << "a desktop is not phone-sized";

    show({.address = u"http://127.0.0.1:1/"_qs, .device = PreviewSize{375, 667}});
    EXPECT_EQ(seenScale, 1.0) << "a phone that fits is shown unscaled";
    // 375x667 lies within the 968x768 that is free, and the device is not enlarged to fill it.
    EXPECT_EQ(pageSize(), (tk::Size{375, 667}));
    EXPECT_TRUE(seenPhone);
}

TEST_F(WebPreviewFrameTest, ASurfaceAtHalfScaleLaysOutAtTwiceTheSize)
{
    // The surface gets a fixed box of 300x200. At scale 0.5 the page must be laid out at 300 / 0.5
    // by 200 / 0.5, which is 600x400, to fill that box once it is drawn at half size.
    tester.pumpView(EditorThemeScope::wrap(
                        QuorlEditorTheme::dark(),
                        tk::make<tk::Align>(
                            {.alignment = tk::Alignment::topLeft(),
                             .child = tk::make<tk::SizedBox>(
                                 {.width = 300,
                                  .height = 200,
                                  .child = tk::make<WebPreviewSurface>(
                                      {.scale = 0.5, .page = [] {
                                           return tk::make<tk::SizedBox>(
                                               {.key = tk::valueKey(Value(u"page"_qs)),
                                                .width = tk::kInfinity,
                                                .height = tk::kInfinity});
                                       }})})})),
                    tk::Size{800, 600});
    tester.pump();
    EXPECT_EQ(pageSize(), (tk::Size{600, 400}));

    // Without a page: the notice in the editor's language, and why the browser would not start
    // under it when one was tried.
    const QString refused = u"CDP launch failed: Running as root without --no-sandbox is not supported."_qs;
    const struct {
        const EditorLocalizations* texts;
        const char16_t* notice;
    } languages[] = {
        {&EditorLocalizations::english(),
         u"The embedded preview needs Chromium. Install the chromium package or use “Open in "
         u"browser”."},
        {&EditorLocalizations::russian(),
         u"Для встроенного превью нужен Chromium. Установите пакет chromium или используйте "
         u"«Открыть в браузере»."}};
    for (const auto& language : languages) {
        // Has to be set before `inLanguage` is called below, since that reads the member when it
        // wraps the view.
        texts = language.texts;
        const QString notice = QString::fromUtf16(language.notice);
        // Neither a page nor a failure is given, so the notice must stand alone, with exactly this
        // text.
        tester.pumpView(inLanguage(tk::make<WebPreviewSurface>({.scale = 0.5})),
                        tk::Size{800, 600});
        tester.pump();
        EXPECT_TRUE(shows(notice)) << "no embedded page";
        // Now a failure is given as well; it follows the notice after an empty line, in the same
        // text.
        tester.pumpView(inLanguage(tk::make<WebPreviewSurface>({.failure = refused})),
                        tk::Size{800, 600});
        tester.pump();
        EXPECT_TRUE(shows(notice + u"\n\n"_qs + refused));
    }
}

TEST_F(WebPreviewFrameTest, BannersShowTheWarningsAndTheMissingBrowser)
{
    // Without an address the page is not built into the tree, even though `show` supplies one.
    show({.address = std::nullopt});
    EXPECT_TRUE(tester.findAll(tk::Finder::byKey(Value(u"page"_qs))).empty())
        << "a spinner until there is an address";

    // The counts are all one, so the headlines also check the singular forms in both languages.
    const struct {
        const EditorLocalizations* texts;
        const char16_t* chromeMissing;
        const char16_t* headline;
    } languages[] = {
        {&EditorLocalizations::english(),
         u"Chrome not found — “Open in browser” or download Chrome ↗",
         u"Web renderer skipped 1 element — the page may be empty; 1 more warning"},
        {&EditorLocalizations::russian(),
         u"Chrome не найден — «Открыть в браузере» или скачать Chrome ↗",
         u"Web-рендерер пропустил 1 элемент — страница может быть пустой; ещё 1 замечание"}};
    for (const auto& language : languages) {
        texts = language.texts;
        const QString chromeMissing = QString::fromUtf16(language.chromeMissing);
        show({.address = u"http://127.0.0.1:1/"_qs});
        EXPECT_FALSE(shows(chromeMissing));
        // The height without banners, kept as the measure for the comparison below.
        const tk::Size without = pageSize();

        int downloads = 0;
        // One warning is about an element that is not supported and the other is of a different
        // kind, so the headline counts one skipped element and one more warning. The messages
        // themselves are shown as given, in English under the Russian catalogue too.
        show({.address = u"http://127.0.0.1:1/"_qs,
              .warnings = {{u"web_unsupported_element"_qs, u"Camera is not shown on the web"_qs},
                           {u"web_other"_qs, u"A font fell back"_qs}},
              .chromeMissing = true,
              .onDownloadChrome = [&downloads] { ++downloads; }});
        EXPECT_TRUE(shows(chromeMissing));
        EXPECT_TRUE(shows(QString::fromUtf16(language.headline)));
        EXPECT_TRUE(shows(u"Camera is not shown on the web"_qs));
        EXPECT_TRUE(shows(u"A font fell back"_qs));
        EXPECT_LT(pageSize().height, without.height) << "the banners take their room";
        // Found by key rather than by text, so the same tap works in both languages.
        tester.tap(tk::Finder::byKey(Value(u"web-preview:download-chrome"_qs)));
        EXPECT_EQ(downloads, 1);
    }
}

} // namespace
} // namespace quorl
