// The chrome surface over scripted loaders: every reason for the native fallback with its one
// log line, reloading after markup changes, the document's actions, and the fragment source.

#include "ai_ui/chrome/chrome_assets.h"
#include "ai_ui/chrome/chrome_fragment_source.h"
#include "ai_ui/chrome/chrome_surface.h"

#include "base/value_map.h"
#include "render/ambient_scope.h"
#include "render/content_changes.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/quorl_actions.h"
#include "render/runtime_scope.h"

#include "testing/support/log_capture.h"

#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorl::testing {
namespace {

// Texts by path, answered at once or after a turn of the test; a path listed in `throwing` throws.
struct ScriptedTexts {
    // An entry that holds nullopt and a path without an entry read the same: no text.
    QHash<QString, std::optional<QString>> texts;
    QSet<QString> throwing;
    QStringList asked;

    // The path is taken by value because a coroutine may outlive the caller's argument. `throwing`
    // is checked before `texts`, so a path listed in both throws.
    Task<std::optional<QString>> read(QString path)
    {
        asked << path;
        if (throwing.contains(path))
            throw std::runtime_error("disk gone");
        co_return texts.value(path);
    }
};

// One surface over scripted files, with what it reports gathered in members: the actions heard by
// the host and by the view around it, the number of ready calls and the log lines. Files and
// variables are read from the members when needed, so a test changes them and then shows the
// surface again or announces a markup change.
class ChromeSurfaceTest : public ::testing::Test {
protected:
    tk::ViewPtr surface(const QString& path = u"chrome/test.quorl"_qs)
    {
        return tk::make<ChromeSurface>(
            {.load = [this, path]() { return files.read(path); },
             .fallback =
                 [](tk::BuildContext&) { return tk::make<tk::Text>({.data = u"native"_qs}); },
             .path = path,
             .importLoader = [this](QString import) { return files.read(import); },
             .variables = variables,
             .onAction =
                 [this](const QString& action) {
                     // The host records each action it is offered but takes only the "host:" ones.
                     // Returning false is what lets the others travel on.
                     hostHeard << action;
                     return action.startsWith(u"host:");
                 },
             .placeholder = tk::make<tk::Text>({.data = u"placeholder"_qs}),
             .onReady = [this] { ++readyCalls; }});
    }

    // The surface inside an outer action view that records and takes "outer:" texts.
    void showSurface(bool withOuterActions = true)
    {
        // May be called again in one test: the surface is then rebuilt in place with the present
        // variables and keeps its document if nothing changed.
        tk::ViewPtr child = surface();
        if (withOuterActions)
            child = tk::make<QuorlActions>({.onAction =
                                                [this](const QString& action) {
                                                    outerHeard << action;
                                                    return action.startsWith(u"outer:");
                                                },
                                            .child = std::move(child)});
        tester.pumpView(tk::make<tk::AppRoot>({.child = std::move(child)}));
        tester.pump();
    }

    // Collects the text views of the whole tree, the placeholder and the native fallback included.
    // Comparing with a list of one text therefore also proves that neither of those is still shown
    // beside the document.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (tk::Element* element : tester.findAll(tk::Finder::byType<tk::RichText>()))
            texts << static_cast<const tk::RichText&>(element->view()).props().text.toPlainText();
        return texts;
    }

    // Announces a change without saying what changed; the listeners have to read their texts again
    // to find out.
    void changeMarkup()
    {
        markupChanges->notifyListeners();
        tester.pumpAndSettle();
    }

    tk::ViewTester tester;
    ScriptedTexts files;
    std::vector<std::pair<QString, Value>> variables;
    // Put into the register's hooks while the fixture is being built, before a test shows a
    // surface, so that the surfaces and changeMarkup share one object.
    std::shared_ptr<QuorlMarkupChanges> markupChanges = [] {
        auto changes = std::make_shared<QuorlMarkupChanges>();
        QuorlRegister::hooks().devMarkupChanges = changes;
        return changes;
    }();
    QStringList hostHeard;
    QStringList outerHeard;
    // Counts the documents that came to be shown. It stays at 0 for a fallback, and a rise after a
    // change means that a new document replaced the old one.
    int readyCalls = 0;
    // Declared last, so that it is made after the other members and ends before them: it hears
    // the test, not the making and ending of the tester.
    LogCapture chromeLog{u"chrome"_qs};
};

// A fallback must be explained by exactly one log line, also when the document has two problems at
// once.
TEST_F(ChromeSurfaceTest, EveryReasonShowsTheFallbackWithItsOneLine)
{
    struct Case {
        const char* name;
        std::optional<QString> text;
        bool throws;
        QString reason;
    };
    const QString tail = u" — показан нативный экран"_qs;
    // Imports are looked up from the document's directory: "components/gone" in chrome/test.quorl
    // is reported as chrome/components/gone. A missing import and an unresolved macro are joined
    // by "; " in one line, the import first.
    const Case cases[] = {
        {"load throws", u"Text 'x'"_qs, true, u"не прочитался: disk gone"_qs},
        {"no text", std::nullopt, false, u"пуст или не найден"_qs},
        {"blank text", u"  \n\t "_qs, false, u"пуст или не найден"_qs},
        {"import loader throws", u"import broken\nText 'x'"_qs, false,
         u"не разобрался: disk gone"_qs},
        {"missing import", u"import components/gone\nText 'x'"_qs, false,
         u"не найден импорт `chrome/components/gone`"_qs},
        {"unresolved macro", u"Column\n  $Missing 'a'"_qs, false,
         u"не разрешён макрос `$Missing`"_qs},
        {"both degrades", u"import gone\nColumn\n  $Missing 'a'"_qs, false,
         u"не найден импорт `chrome/gone`; не разрешён макрос `$Missing`"_qs},
        {"only macros and imports", u"import parts\n@Card\n  Text 'card'"_qs, false,
         u"в корне нечего рисовать — только макросы и импорты"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chromeLog.clear();
        // Clears the texts and the throwing paths of the case before; the two paths that several
        // cases may import are put back below.
        files = {};
        files.texts.insert(u"chrome/test.quorl"_qs, c.text);
        files.texts.insert(u"chrome/parts"_qs, u"title: 'parts'"_qs);
        if (c.throws)
            files.throwing.insert(u"chrome/test.quorl"_qs);
        // Listed in each round, but read only by the case that imports "broken".
        files.throwing.insert(u"chrome/broken"_qs);
        // Takes the surface out of the tree, so that showSurface mounts a new one that loads from
        // the start. Without it the surface of the previous case would be kept and would not read
        // the new text.
        tester.pumpView(tk::make<tk::Text>({.data = u"reset"_qs}));
        showSurface();
        EXPECT_EQ(shownTexts(), QStringList{u"native"_qs});
        EXPECT_EQ(chromeLog.lines(),
                  QStringList{u"[chrome] chrome/test.quorl: "_qs + c.reason + tail});
        // Showing the native view does not count as ready.
        EXPECT_EQ(readyCalls, 0);
    }
}

TEST_F(ChromeSurfaceTest, ADocumentRendersInTheEditorScopeWithItsVariables)
{
    // The title comes from the import and the greeting from the host, so "Export hello" needs both
    // to be in reach of the document.
    files.texts.insert(u"chrome/test.quorl"_qs, u"import parts\nText {title + ' ' + greeting}"_qs);
    files.texts.insert(u"chrome/parts"_qs, u"title: 'Export'"_qs);
    variables = {{u"greeting"_qs, Value(u"hello"_qs)}};
    showSurface();
    EXPECT_EQ(shownTexts(), QStringList{u"Export hello"_qs});
    EXPECT_TRUE(chromeLog.lines().isEmpty());
    EXPECT_EQ(readyCalls, 1);
}

// A host rebuilt with other variables (a new palette, new data) shows them; the same ones load
// nothing again.
TEST_F(ChromeSurfaceTest, NewVariablesFromTheHostAreShown)
{
    files.texts.insert(u"chrome/test.quorl"_qs, u"Text {greeting + ' ' + palette.accent}"_qs);
    // Makes a new map at each call, so two palettes with the same accent are equal in content but
    // are different objects.
    const auto palette = [](const char16_t* accent) {
        auto map = std::make_shared<ValueMap>();
        map->insert(Value(u"accent"_qs), Value(QString::fromUtf16(accent)));
        return Value(map);
    };
    variables = {{u"greeting"_qs, Value(u"hello"_qs)}, {u"palette"_qs, palette(u"blue")}};
    showSurface();
    ASSERT_EQ(shownTexts(), QStringList{u"hello blue"_qs});
    // A host makes its maps anew at every build: the same content loads nothing.
    variables = {{u"greeting"_qs, Value(u"hello"_qs)}, {u"palette"_qs, palette(u"blue")}};
    // The greeting is the same and the palette is a new map with the same content. Comparing the
    // maps by identity would load here and raise the count to 2.
    showSurface();
    tester.pumpAndSettle();
    EXPECT_EQ(readyCalls, 1) << "the same variables keep the shown document";
    variables = {{u"greeting"_qs, Value(u"good evening"_qs)}, {u"palette"_qs, palette(u"blue")}};
    showSurface();
    tester.pumpAndSettle();
    EXPECT_EQ(shownTexts(), QStringList{u"good evening blue"_qs});
    // Only a value inside the map differs, so the comparison has to look into nested maps.
    variables = {{u"greeting"_qs, Value(u"good evening"_qs)}, {u"palette"_qs, palette(u"red")}};
    showSurface();
    tester.pumpAndSettle();
    EXPECT_EQ(shownTexts(), QStringList{u"good evening red"_qs});
    // One for the first showing, one for the new greeting and one for the new accent.
    EXPECT_EQ(readyCalls, 3);
    EXPECT_TRUE(chromeLog.lines().isEmpty());
}

TEST_F(ChromeSurfaceTest, AMarkupChangeLoadsAgainOnlyWhenTheTextOrAnImportChanged)
{
    files.texts.insert(u"chrome/test.quorl"_qs, u"import parts\nText {title}"_qs);
    files.texts.insert(u"chrome/parts"_qs, u"title: 'one'"_qs);
    showSurface();
    ASSERT_EQ(shownTexts(), QStringList{u"one"_qs});

    // The same text and the same import: the shown document stays (no new load is shown).
    changeMarkup();
    // The files were read again to compare them, but the shown document was not replaced.
    EXPECT_EQ(readyCalls, 1);
    // The same text with a changed import: parsed again.
    files.texts.insert(u"chrome/parts"_qs, u"title: 'two'"_qs);
    // The document's own text is the same as before, so looking at that alone would miss the
    // change.
    changeMarkup();
    EXPECT_EQ(shownTexts(), QStringList{u"two"_qs});
    EXPECT_EQ(readyCalls, 2);
    // An import whose loader throws counts as unchanged.
    files.throwing.insert(u"chrome/parts"_qs);
    changeMarkup();
    // An import that cannot be read for a moment must not take down a document that is on screen.
    EXPECT_EQ(readyCalls, 2);
    EXPECT_EQ(shownTexts(), QStringList{u"two"_qs});
}

TEST_F(ChromeSurfaceTest, ARepairedDocumentReplacesTheFallbackAfterAMarkupChange)
{
    files.texts.insert(u"chrome/test.quorl"_qs, u"   "_qs);
    showSurface();
    ASSERT_EQ(shownTexts(), QStringList{u"native"_qs});
    files.texts.insert(u"chrome/test.quorl"_qs, u"Text 'repaired'"_qs);
    // The surface goes on listening while it shows the fallback, otherwise a repaired file would
    // need a restart of the screen.
    changeMarkup();
    EXPECT_EQ(shownTexts(), QStringList{u"repaired"_qs});

    // A failure later keeps nothing of the fallback state but the document it had.
    files.texts.insert(u"chrome/test.quorl"_qs, u""_qs);
    // A document that becomes blank gives way to the native view, unlike the failing import of the
    // test before.
    changeMarkup();
    EXPECT_EQ(shownTexts(), QStringList{u"native"_qs});
    // This is the very text shown before the failure. It must count as a change from the blank
    // one, so the comparison has to be with the last text read, not with the last one that worked.
    files.texts.insert(u"chrome/test.quorl"_qs, u"Text 'repaired'"_qs);
    changeMarkup();
    EXPECT_EQ(shownTexts(), QStringList{u"repaired"_qs});
}

TEST_F(ChromeSurfaceTest, ActionsGoToTheHostThenToTheEnclosingActionViews)
{
    // Two of the taps name their action as plain text and the third calls action() from a closure;
    // both forms take the same way out.
    files.texts.insert(u"chrome/test.quorl"_qs,
                       u"Column\n"
                       u"  GestureDetector key:'host' onTap:'host:open'\n"
                       u"    Text 'host'\n"
                       u"  GestureDetector key:'outer' onTap:'outer:open'\n"
                       u"    Text 'outer'\n"
                       u"  GestureDetector key:'nobody' onTap:() {action('nobody:open')}\n"
                       u"    Text 'nobody'\n"_qs);
    showSurface();
    tester.tap(tk::Finder::byKey(Value(u"host"_qs)));
    tester.tap(tk::Finder::byKey(Value(u"outer"_qs)));
    tester.tap(tk::Finder::byKey(Value(u"nobody"_qs)));
    tester.pump();
    // The host is asked first about all three, in the order of the taps.
    EXPECT_EQ(hostHeard, (QStringList{u"host:open"_qs, u"outer:open"_qs, u"nobody:open"_qs}));
    // The host took its own text; the declined ones travelled up.
    EXPECT_EQ(outerHeard, (QStringList{u"outer:open"_qs, u"nobody:open"_qs}));
}

TEST_F(ChromeSurfaceTest, AnActionNobodyTakesEndsUnhandledWithoutAnEnclosingView)
{
    files.texts.insert(u"chrome/test.quorl"_qs,
                       u"GestureDetector key:'nobody' onTap:() {action('nobody:open')}\n"
                       u"  Text 'nobody'\n"_qs);
    // Without the view around it, a text that the host declines has nowhere to go. The tap must
    // end quietly and leave the document on screen.
    showSurface(false);
    tester.tap(tk::Finder::byKey(Value(u"nobody"_qs)));
    tester.pump();
    EXPECT_EQ(hostHeard, QStringList{u"nobody:open"_qs});
    EXPECT_EQ(shownTexts(), QStringList{u"nobody"_qs});
}

// The scope is registered before the application has its ambient, so it is completed later by
// ensureEditorChromeAmbient, which may be called at any time and as often as wanted.
TEST_F(ChromeSurfaceTest, TheChromeScopeFollowsTheApplicationAmbient)
{
    registerEditorChromeAssets(nullptr);
    const auto first = quorlScopeOf(u"editor-chrome"_qs);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->ambient, nullptr);
    // No ambient yet: nothing changes.
    ensureEditorChromeAmbient();
    // Compares the scope object itself: without an ambient the registered one stays in place.
    EXPECT_EQ(quorlScopeOf(u"editor-chrome"_qs), first);

    QuorlRegister::hooks().runtimeAmbient = std::make_shared<QuorlAmbientScope>();
    ensureEditorChromeAmbient();
    const auto second = quorlScopeOf(u"editor-chrome"_qs);
    // The scope is replaced by a new object and not changed in place, so `first` still has no
    // ambient.
    EXPECT_NE(second, first);
    EXPECT_EQ(second->ambient, QuorlRegister::hooks().runtimeAmbient);
    ensureEditorChromeAmbient();
    // The ambient already matches, so a repeated call keeps the scope and those who hold it.
    EXPECT_EQ(quorlScopeOf(u"editor-chrome"_qs), second);
}

// Works on the source directly, without a surface. A good text, once read, survives blanks and
// failures, and the listeners hear only of a text that differs.
TEST_F(ChromeSurfaceTest, AFragmentSourceKeepsItsTextWhenTheLoaderGivesBlanksOrFails)
{
    int notified = 0;
    // The loader captures `next` and `fail` by reference, so each step below sets what the next
    // read meets.
    std::optional<QString> next = u"Row"_qs;
    bool fail = false;
    ChromeFragmentSource source([&]() -> Task<std::optional<QString>> {
        if (fail)
            throw std::runtime_error("gone");
        co_return next;
    });
    Subscription listening = source.addListener([&] { ++notified; });
    tester.pumpView(tk::make<tk::Text>({.data = u"host"_qs}));
    source.start();
    tester.pump();
    EXPECT_EQ(source.text(), u"Row"_qs);
    EXPECT_EQ(notified, 1);

    next = u"   "_qs;
    changeMarkup();
    EXPECT_EQ(source.text(), u"Row"_qs);
    next = u"Row"_qs;
    changeMarkup();
    // Neither the blank text nor the return of the same "Row" counts as a change, so only the
    // first load has been announced.
    EXPECT_EQ(notified, 1);
    fail = true;
    changeMarkup();
    EXPECT_EQ(source.text(), u"Row"_qs);
    // The failure is logged, while the blank text before it left no line.
    EXPECT_EQ(chromeLog.lines(), QStringList{u"[chrome] фрагмент не перечитался: gone"_qs});

    fail = false;
    next = u"Column"_qs;
    changeMarkup();
    EXPECT_EQ(source.text(), u"Column"_qs);
    EXPECT_EQ(notified, 2);
    // After this the source no longer follows markup changes: "Stack" is ready to be read, yet the
    // text stays "Column".
    source.dispose();
    next = u"Stack"_qs;
    changeMarkup();
    EXPECT_EQ(source.text(), u"Column"_qs);
}

} // namespace
} // namespace quorl::testing
