// The "quorl edit" window's panels follow only what they show: typing and caret moves leave the
// outline's rows alone until the analysis changes, and the outline follows the active tab (no tab
// clears it), and the window with no tab open shows the shipped welcome screen in the interface's
// language, or its own note when that screen is missing.

#include "edit_window_layout.h"

#include "code_editor/code_editor_model.h"
#include "code_editor/diagnostics_hub.h"
#include "code_editor/editor_state_controller.h"
#include "code_editor/file_outline_widget.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_builders/panel_elements.h"
#include "editor_core/in_memory_editor_file_system.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "vocabulary/builder_registry.h"

#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/text_views.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

class EditWindowLayoutTest : public ::testing::Test {
protected:
    EditWindowLayoutTest()
    {
        QString page = u"Column\n"_s;
        for (int i = 0; i < 200; ++i)
            page += u"  Text \"row %1\"\n"_s.arg(i);
        files.putFile(u"/p/home.quorl"_s, page);
        AnalysisProviders providers;
        providers.registry = [registry = std::make_shared<const BuilderRegistry>()] {
            return registry;
        };
        model = std::make_shared<CodeEditorModel>(CodeEditorModel::Options{
            .documents = {&files, u"/p"_s, nullptr, providers},
            .measurer = std::make_unique<FixedPitchLineMeasurer>(8, 18),
            .diagnosticsHub = &hub,
        });
        showWindow(resolveEditorLocalizations({u"en"_s}), {});
        (void)model->loadFile(u"/p/home.quorl"_s);
        settle(500);
        model->setFocused(true);
    }

    using ChromeLoader = std::function<Task<std::optional<QString>>(QString key)>;

    void showWindow(const EditorLocalizations& texts, ChromeLoader loadChromeMarkup)
    {
        auto editor = tk::make<EditorStateProvider>(
            {.controller = &controller,
             .child =
                 editWindowLayout({.model = model,
                                   .hub = &hub,
                                   .controller = &controller,
                                   .findInFilesRequests = std::make_shared<ValueNotifier<int>>(0),
                                   .problemsOpen = true,
                                   .welcomePage = welcomeFrom(std::move(loadChromeMarkup))})});
        auto route = std::make_shared<tk::PageRoute>(tk::PageRoute::Options{
            .builder = [editor](tk::BuildContext&, const tk::AnimationPtr&) { return editor; }});
        tester.pumpView(EditorThemeScope::wrap(
            QuorlEditorTheme::dark(),
            tk::make<EditorLocalizationsScope>(
                {.texts = &texts,
                 .child = tk::make<tk::AppRoot>(
                     {.child = tk::make<tk::Navigator>(
                          // A navigator of its own each time: its routes are made once.
                          {.key = tk::valueKey(Value(++m_windowsShown)),
                           .initialRoutes = {std::move(route)}})})})));
    }

    // The editor's welcome screen read through the loader, as "quorl edit" shows it; none: the
    // window's own note.
    static std::function<tk::ViewPtr(tk::ViewPtr)> welcomeFrom(ChromeLoader loadChromeMarkup)
    {
        if (!loadChromeMarkup)
            return {};
        return [loadChromeMarkup](tk::ViewPtr nativePage) {
            return editorWelcomePage(loadChromeMarkup, std::move(nativePage));
        };
    }

    // The editor's screens as the application ships them; `missing` is read as absent.
    static ChromeLoader shippedScreens(QString missing = {})
    {
        return [missing](QString key) -> Task<std::optional<QString>> {
            if (key == missing)
                co_return std::nullopt;
            QFile file(QStringLiteral(QUORL_EDITOR_UI_DIR "/quorl/") + key + u".quorl"_s);
            if (!file.open(QIODevice::ReadOnly))
                co_return std::nullopt;
            co_return QString::fromUtf8(file.readAll());
        };
    }

    // Lets the file load and the analysis run on the tester's clock.
    void settle(int millis)
    {
        for (int i = 0; i < millis / 10; ++i) {
            QCoreApplication::processEvents();
            tester.pump(Duration::fromMilliseconds(10));
        }
    }

    // The label that shows exactly `text`.
    static tk::Finder label(const QString& text)
    {
        return tk::Finder::byPredicate(u"label"_s, [text](const tk::Element& e) {
            return dynamic_cast<const tk::Text*>(&e.view()) && e.view().shownText() == text;
        });
    }

    bool shows(const QString& text) const { return !tester.findAll(label(text)).empty(); }

    // The colour the text is drawn in; none when it is not shown or names no colour.
    std::optional<tk::Color> colorOf(const QString& text) const
    {
        for (tk::Element* element : tester.findAll(tk::Finder::byText(text))) {
            if (const auto* label = dynamic_cast<const tk::Text*>(&element->view());
                label && label->props().style)
                return label->props().style->color;
        }
        return std::nullopt;
    }

    tk::ViewTester tester{{.size = {1024, 768}}};
    InMemoryEditorFileSystem files;
    DiagnosticsHub hub;
    // How often a screen asked the editor state to open a folder.
    int foldersAsked = 0;
    EditorStateController controller{{.onOpenFolder = [this]() -> Task<> {
        ++foldersAsked;
        co_return;
    }}};
    std::shared_ptr<CodeEditorModel> model;

private:
    int m_windowsShown = 0;
};

TEST_F(EditWindowLayoutTest, KeystrokesLeaveTheOutlineAloneUntilTheAnalysisChanges)
{
    ASSERT_TRUE(controller.analysis().value()) << "the page was analysed";
    ASSERT_TRUE(shows(u"Text \"row 0\""_s)) << "the outline lists the page";
    EXPECT_FALSE(shows(u"Text \"row 199\""_s)) << "rows out of view are not built";

    const std::uint64_t before = outlineRowListsBuilt();
    model->goToLine(5);
    for (const char16_t* key : {u"a", u"b", u"c"}) {
        model->handleKey(EditorKey::typed(QString::fromUtf16(key)));
        tester.pump();
        model->handleKey(EditorKey::of(EditorKeyCode::down));
        tester.pump();
    }
    EXPECT_EQ(outlineRowListsBuilt(), before) << "no keystroke or caret move works out the rows";

    // The analysis of the typed text comes after its pause, and the outline follows it once.
    settle(400);
    EXPECT_EQ(outlineRowListsBuilt(), before + 1);
}

TEST_F(EditWindowLayoutTest, TheOutlineFollowsTheActiveTabAndNoTabShowsTheWelcome)
{
    ASSERT_TRUE(shows(u"Text \"row 0\""_s));
    model->tabs().closeByPath(u"/p/home.quorl"_s);
    settle(100);
    EXPECT_FALSE(controller.analysis().value());
    EXPECT_FALSE(shows(u"Text \"row 0\""_s)) << "no tab, no outline";
    EXPECT_TRUE(shows(u"No file is open"_s)) << "the empty window welcomes in its language";
}

TEST_F(EditWindowLayoutTest, NoTabShowsTheShippedWelcomeScreenInTheInterfacesLanguage)
{
    model->tabs().closeByPath(u"/p/home.quorl"_s);
    const struct {
        const char* language;
        QString title;
        QString hint;
        QString openFolder;
    } cases[] = {
        {"en", u"No file is open"_s, u"Open a file to edit it here"_s, u"Open a folder…"_s},
        {"ru", u"Нет открытых файлов"_s, u"Откройте файл, чтобы править его здесь"_s,
         u"Открыть папку…"_s},
    };
    for (const auto& language : cases) {
        SCOPED_TRACE(language.language);
        showWindow(resolveEditorLocalizations({QString::fromLatin1(language.language)}),
                   shippedScreens());
        settle(500);
        EXPECT_TRUE(shows(language.title));
        EXPECT_TRUE(shows(language.hint));
        // Drawn in the editor's colours, which every window with an editor has.
        const QuorlColors& colors = QuorlEditorTheme::dark().colors();
        EXPECT_EQ(colorOf(language.title), std::optional(colors.textSecondary));
        EXPECT_EQ(colorOf(language.hint), std::optional(colors.textMuted));
        // The window's own note stays away while the shipped screen shows.
        EXPECT_FALSE(shows(resolveEditorLocalizations({QString::fromLatin1(language.language)})
                               .text(u"editWelcomeHint")));
        // Its button asks the editor state to open a folder.
        const int before = foldersAsked;
        ASSERT_TRUE(shows(language.openFolder));
        tester.tap(label(language.openFolder));
        settle(100);
        EXPECT_EQ(foldersAsked, before + 1);
    }

    // Without the shipped screen the window's own note, still in the interface's language.
    const EditorLocalizations& russian = resolveEditorLocalizations({u"ru"_s});
    showWindow(russian, shippedScreens(u"chrome/components/editor_empty"_s));
    settle(100);
    EXPECT_TRUE(shows(russian.text(u"welcomeTitle")));
    EXPECT_TRUE(shows(russian.text(u"editWelcomeHint")));
    EXPECT_FALSE(shows(u"Откройте файл, чтобы править его здесь"_s));
}

} // namespace
} // namespace quorl
