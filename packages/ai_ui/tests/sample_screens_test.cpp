// The studio's sample screens on their native bodies: the output theme's palettes, tint and
// toast; the handoff screen's selection, outlines and CSS on the clipboard; the version history's
// filters, compare pane and dialog; the style library's filters, dialog and link.

#include "ai_ui/screens/ai_output_theme_screen.h"
#include "ai_ui/screens/ai_spec_handoff_screen.h"
#include "ai_ui/screens/ai_style_library_screen.h"
#include "ai_ui/screens/ai_version_history_screen.h"
#include "ai_ui/screens/sample_screen_parts.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/kit/quorl_kit.h"
#include "engine/fake_clock.h"

#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/testing/fake_clipboard.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/implicit_animations.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorl::testing {
namespace {

// Matches only text views whose shown text equals the whole string, so "All" does not also find
// "All styles". The text is captured by value because the predicate runs later, when the argument
// may be gone.
tk::Finder label(const QString& text)
{
    return tk::Finder::byPredicate(u"label "_qs + text, [text](const tk::Element& e) {
        return dynamic_cast<const tk::Text*>(&e.view()) && e.view().shownText() == text;
    });
}

// Shows one screen at a time under fake time. Tests act by tapping labels or by calling the
// screen's state directly, then compare the state with the texts drawn.
class SampleScreensTest : public ::testing::Test {
protected:
    // Showing the same kind of screen again updates the mounted one and keeps its state, which the
    // theme test relies on to switch the editor from dark to light.
    void show(tk::ViewPtr screen, const QuorlEditorTheme& theme = QuorlEditorTheme::dark())
    {
        tester.pumpView(tk::make<tk::AppRoot>({.child = EditorThemeScope::wrap(theme, screen)}),
                        tk::Size{1600, 1000});
        settle();
    }
    // Four frames of 16 ms, so each call moves fake time on by 64 ms. Tests with exact deadlines
    // must allow for this.
    void settle()
    {
        for (int i = 0; i < 4; ++i)
            tester.pump(Duration::fromMilliseconds(16));
    }
    // Advances by more than asked: the settling adds another 64 ms.
    void wait(int millis)
    {
        tester.pump(Duration::fromMilliseconds(millis));
        settle();
    }
    // Fake time in milliseconds.
    std::int64_t now() const { return tester.clock().monotonicMicros() / 1000; }
    // Runs fake time on to `at` (a time of now()).
    void runTo(std::int64_t at)
    {
        // Fake time only runs forward. If earlier taps have already passed the target, the helper
        // fails here instead of pumping a negative duration. It does not settle afterwards, so the
        // clock stops exactly at the target.
        ASSERT_GE(at, now());
        tester.pump(Duration::fromMilliseconds(at - now()));
    }
    void tap(const QString& text)
    {
        tester.tap(label(text));
        settle();
    }
    bool shows(const QString& text) const { return !tester.findAll(label(text)).empty(); }
    int count(const QString& text) const { return int(tester.findAll(label(text)).size()); }
    // Gives the screen's own state object, for reading what is not drawn and for calling actions
    // that have no label to tap.
    template <class S, class Screen> S& state()
    {
        S* s = tester.state<S>(tk::Finder::byType<Screen>());
        EXPECT_NE(s, nullptr);
        return *s;
    }

    tk::ViewTester tester;
};

// ---- Output theme

TEST(OutputThemeRules, PaletteAndAccentByThemeEditorAndTint)
{
    const double darkEditor = relativeLuminance(QuorlColors::dark().backgroundPage);
    const double lightEditor = relativeLuminance(QuorlColors::light().backgroundPage);
    // The table below relies on the two themes lying on opposite sides of 0.5; were a theme's page
    // colour to cross it, the system rows would no longer test both outcomes.
    ASSERT_LT(darkEditor, 0.5);
    ASSERT_GE(lightEditor, 0.5);
    // Light and dark ignore the editor, so they are paired with the opposite one. System is dark
    // only for a luminance below 0.5: exactly 0.5 gives a light page, and so does NaN, which
    // compares false with everything. The accent then depends on the page and the tint, for
    // example 0xFFFF7A5C for a tinted dark page and 0xFFFF5A36 for a tinted light one.
    const struct {
        OutputTheme theme;
        double editor;
        bool tint;
        bool darkPage;
        std::uint32_t accent;
    } cases[] = {
        {OutputTheme::light, darkEditor, false, false, 0xFF6938EF},
        {OutputTheme::light, darkEditor, true, false, 0xFFFF5A36},
        {OutputTheme::dark, lightEditor, false, true, 0xFF9B8AFB},
        {OutputTheme::dark, lightEditor, true, true, 0xFFFF7A5C},
        {OutputTheme::system, darkEditor, false, true, 0xFF9B8AFB},
        {OutputTheme::system, darkEditor, true, true, 0xFFFF7A5C},
        {OutputTheme::system, lightEditor, false, false, 0xFF6938EF},
        {OutputTheme::system, lightEditor, true, false, 0xFFFF5A36},
        {OutputTheme::system, 0.5, true, false, 0xFFFF5A36},
        {OutputTheme::system, std::nan(""), false, false, 0xFF6938EF},
        {OutputTheme::system, std::nan(""), true, false, 0xFFFF5A36},
    };
    for (const auto& c : cases) {
        // Names the row in a failure, since all rows share the same check lines.
        SCOPED_TRACE(::testing::Message() << int(c.theme) << " " << c.editor << " " << c.tint);
        EXPECT_EQ(outputPageIsDark(c.theme, c.editor), c.darkPage);
        EXPECT_EQ(outputPalette(c.theme, c.editor),
                  c.darkPage ? OutputPalette::dark() : OutputPalette::light());
        EXPECT_EQ(outputAccent(c.theme, c.tint, c.editor).value(), c.accent);
    }
}

TEST(OutputThemeRules, Texts)
{
    // The last argument picks the language, false for English and true for Russian.
    EXPECT_EQ(outputThemeName(OutputTheme::system, false), u"System"_qs);
    EXPECT_EQ(outputThemeName(OutputTheme::dark, true), u"Тёмная"_qs);
    EXPECT_EQ(outputTintValue(true, false), u"On — Acme Red"_qs);
    EXPECT_EQ(outputTintValue(false, true), u"Выкл"_qs);
    EXPECT_EQ(outputAppliedText(OutputTheme::light, false), u"Light applied to all screens"_qs);
    EXPECT_EQ(outputAppliedText(OutputTheme::system, true),
              u"Системная применена ко всем экранам"_qs);
}

// The fill the sample page (680 wide) is animating to.
tk::Color samplePageFill(const tk::ViewTester& tester)
{
    for (tk::Element* e : tester.findAll(tk::Finder::byType<tk::AnimatedContainer>())) {
        // The view's properties hold the target of the animation, not the colour of the current
        // frame, so the result does not depend on how far the fade has run.
        const auto& props = static_cast<const tk::AnimatedContainer&>(e->view()).props();
        // The width is the only mark that tells the page from other animated containers; changing
        // it on the screen means changing it here.
        if (props.width == 680.0)
            return *std::static_pointer_cast<const tk::BoxDecoration>(props.decoration)
                        ->props()
                        .color;
    }
    // Records a failure without stopping the test, so a plain colour still has to be returned.
    ADD_FAILURE() << "no sample page";
    return {};
}

TEST_F(SampleScreensTest, OutputThemeChoosesThemeAndTintAndFollowsTheEditor)
{
    show(tk::make<AiOutputThemeScreen>({}));
    auto& s = state<AiOutputThemeScreenState, AiOutputThemeScreen>();
    EXPECT_EQ(s.theme(), OutputTheme::light);
    EXPECT_FALSE(s.brandTint());
    EXPECT_TRUE(shows(u"Off"_qs));
    EXPECT_EQ(count(u"Light"_qs), 2) << "the card and the property";
    EXPECT_EQ(samplePageFill(tester), OutputPalette::light().background);

    // The tint block's title and hint do not toggle; only the switch does.
    tap(u"Brand Kit accent tint"_qs);
    tap(u"Apply Brand Kit accent color to generated design"_qs);
    EXPECT_FALSE(s.brandTint());

    tap(u"Dark"_qs);
    EXPECT_EQ(s.theme(), OutputTheme::dark);
    // The second label is the property row, which now repeats the name of the chosen card.
    EXPECT_EQ(count(u"Dark"_qs), 2);
    wait(400);
    EXPECT_EQ(samplePageFill(tester), OutputPalette::dark().background);

    // "Export" and "Done — this screen" change nothing.
    tap(u"Export"_qs);
    tap(u"Done — this screen"_qs);
    EXPECT_EQ(s.theme(), OutputTheme::dark);
    EXPECT_FALSE(s.showApplied());

    tap(u"System"_qs);
    EXPECT_EQ(samplePageFill(tester), OutputPalette::dark().background) << "a dark editor";
    // The editor turns light while the screen is open: the page follows at once.
    show(tk::make<AiOutputThemeScreen>({}), QuorlEditorTheme::light());
    // The state is fetched again after the second show and still holds the earlier choice, so the
    // light fill below comes from the new editor theme and not from a fresh screen, which would
    // start at light.
    EXPECT_EQ((state<AiOutputThemeScreenState, AiOutputThemeScreen>().theme()),
              OutputTheme::system);
    EXPECT_EQ(samplePageFill(tester), OutputPalette::light().background);
    // The tester collects problems raised while pumping; none may have come up along the way.
    EXPECT_TRUE(tester.takeIssues().empty());
}

TEST_F(SampleScreensTest, OutputThemeTintSwitchNamesTheKit)
{
    show(tk::make<AiOutputThemeScreen>({}));
    auto& s = state<AiOutputThemeScreenState, AiOutputThemeScreen>();
    // Calls the state directly because the texts beside the switch do not toggle it. The settling
    // lets the property row rebuild before it is read.
    s.toggleBrandTint();
    settle();
    EXPECT_TRUE(shows(u"On — Acme Red"_qs));
    s.toggleBrandTint();
    settle();
    EXPECT_TRUE(shows(u"Off"_qs));
}

TEST_F(SampleScreensTest, OutputThemeToastHidesAtItsFirstHideAndNeverAfterClosing)
{
    show(tk::make<AiOutputThemeScreen>({}));
    auto& s = state<AiOutputThemeScreenState, AiOutputThemeScreen>();
    const QString apply = u"Apply to all screens"_qs;
    // Read before the tap, since the tap helper itself spends 64 ms settling; the hide is due 2400
    // ms after this moment.
    const std::int64_t first = now();
    tap(apply);
    EXPECT_TRUE(shows(u"Light applied to all screens"_qs));
    runTo(first + 1000);
    // This tap schedules a second hide, due at first + 3400, without cancelling the one due at
    // first + 2400.
    tap(apply);
    // Changing the theme while the toast is up renames it.
    s.selectTheme(OutputTheme::dark);
    settle();
    EXPECT_TRUE(shows(u"Dark applied to all screens"_qs));
    // The first tap's hide comes 2400 ms after it, not after the second.
    runTo(first + 2399);
    // One millisecond before the deadline the toast must still be up, which together with the next
    // step pins the delay to exactly 2400 ms.
    EXPECT_TRUE(s.showApplied());
    runTo(first + 2400);
    EXPECT_FALSE(s.showApplied());
    settle();
    EXPECT_FALSE(shows(u"Dark applied to all screens"_qs));
    // A tap after the toast went, while the second hide is still pending, lasts only until it.
    runTo(first + 3000);
    // Its own hide would come at first + 5400, but the one left from the second tap strikes at
    // first + 3400, so this toast lasts 400 ms.
    tap(apply);
    EXPECT_TRUE(s.showApplied());
    runTo(first + 3400);
    EXPECT_FALSE(s.showApplied());

    // Closed within the 2400 ms: the pending hide does nothing.
    tap(apply);
    // Replaces the whole tree, which unmounts the screen while the hides due at first + 5400 and
    // first + 5800 are still pending.
    tester.pumpView(tk::make<tk::AppRoot>({.child = tk::make<tk::Text>({.data = u"gone"_qs})}));
    // Long enough to pass both pending hides; a callback touching the closed screen should show up
    // as an issue.
    wait(3000);
    EXPECT_TRUE(tester.takeIssues().empty());
}

// ---- The handoff screen

// The Part's CSS texts, written out here apart from the screen's table.
const std::pair<const char16_t*, const char16_t*> kExpectedCss[] = {
    {u"title", u".hero-title {\n  font: 700 26px/1.15 Inter;\n  letter-spacing: -0.4px;\n"
               u"  color: #FFFFFF;\n  margin: 0 0 var(--sp-2);\n}"},
    {u"sub", u".hero-sub {\n  font: 400 var(--fs-md)/1.5 Inter;\n"
             u"  color: rgba(255,255,255,.55);\n  margin-top: var(--sp-2);\n}"},
    {u"cta",
     u".btn-primary {\n  padding: 0 22px;\n  height: 40px;\n  font: 600 var(--fs-md) Inter;\n"
     u"  background: var(--primary-pressed); /* #6938EF */\n  color: var(--on-primary);\n"
     u"  border-radius: var(--rad-md);\n}"},
    {u"card", u".pricing-card {\n  padding: var(--sp-4);\n  background: rgba(255,255,255,.05);\n"
              u"  border: 1px solid rgba(255,255,255,.08);\n  border-radius: var(--rad-lg);\n}"},
};

// The outlines of the inspectable elements, as (colour, width) pairs.
std::vector<std::pair<std::uint32_t, double>> outlines(const tk::ViewTester& tester)
{
    std::vector<std::pair<std::uint32_t, double>> found;
    for (tk::Element* e : tester.findAll(tk::Finder::byType<tk::Container>())) {
        const auto& decoration =
            static_cast<const tk::Container&>(e->view()).props().foregroundDecoration;
        // The cast gives null both for a container without a foreground decoration and for one of
        // another kind, so those are skipped along with boxes that have no border.
        const auto box = std::dynamic_pointer_cast<const tk::BoxDecoration>(decoration);
        if (!box || !box->props().border)
            continue;
        // Borders may depend on the text direction, so a direction is needed to resolve them. The
        // top side is taken to stand for the whole outline.
        const tk::BorderSide top = box->props().border->resolve(tk::TextDirection::ltr).top;
        found.emplace_back(top.color.value(), top.width);
    }
    return found;
}

int outlinesOf(const tk::ViewTester& tester, std::uint32_t colour, double width)
{
    // Colour and width must both match exactly, which is what separates the 2 wide selected
    // outline from the 1 wide redlines.
    int n = 0;
    for (const auto& [c, w] : outlines(tester))
        n += c == colour && w == width ? 1 : 0;
    return n;
}

TEST(SpecHandoffData, TablesShareTheirKeysAndRowsShowTheirTokens)
{
    // Elements and CSS are looked up separately by key, so a key added to one table but not to the
    // other fails here.
    for (const QString& key : specHandoffKeys()) {
        ASSERT_NE(specHandoffElement(key), nullptr);
        EXPECT_FALSE(specHandoffCss(key).isEmpty());
    }
    // Unknown keys give null and an empty text, so callers must check the element before using it.
    EXPECT_EQ(specHandoffElement(u"nope"), nullptr);
    EXPECT_TRUE(specHandoffCss(u"nope").isEmpty());
    const SpecElement& title = *specHandoffElement(u"title");
    EXPECT_EQ(title.sections.size(), 4u);
    // A row with a token joins three parts with dots: the value, the token's name and what it
    // resolves to. The size row further down has no token and shows its value alone.
    EXPECT_EQ(title.sections[1].rows[0].shownValue(), u"0 0 8px · --sp-2 · 8px"_qs);
    EXPECT_EQ(title.sections[0].rows[0].shownValue(), u"444 × 32 px"_qs);
    EXPECT_EQ(specHandoffElement(u"card")->sections.size(), 3u);
    for (const auto& [key, css] : kExpectedCss)
        EXPECT_EQ(specHandoffCss(key), QString::fromUtf16(css))
            << QString::fromUtf16(key).toStdString();
}

TEST_F(SampleScreensTest, SpecHandoffSelectsOutlinesAndIgnoresUnknownKeys)
{
    show(tk::make<AiSpecHandoffScreen>({}));
    auto& s = state<AiSpecHandoffScreenState, AiSpecHandoffScreen>();
    EXPECT_TRUE(shows(u"Heading · H1"_qs));
    EXPECT_TRUE(shows(u"0 0 8px · --sp-2 · 8px"_qs));
    // The title is selected from the start and has the one strong outline; the remaining five
    // elements carry the thin one.
    EXPECT_EQ(outlinesOf(tester, 0xFFE35B5B, 2), 1);
    EXPECT_EQ(outlinesOf(tester, 0x669B8AFB, 1), 5) << "subheading, button and three cards";

    // An unknown key leaves the previous selection standing instead of clearing it.
    s.select(u"nope"_qs);
    settle();
    EXPECT_EQ(s.selectedKey(), u"title"_qs);

    tap(u"Team"_qs); // a pricing card
    EXPECT_EQ(s.selectedKey(), u"card"_qs);
    EXPECT_TRUE(shows(u"Card · Pricing tier"_qs));
    // Adding both spellings accepts the heading in capitals or as written, but only once in total.
    EXPECT_EQ(count(u"GRID GAP"_qs) + count(u"Grid gap"_qs), 1);
    // The three cards share one key, so tapping any of them outlines all three; the thin outlines
    // left are the title, the subheading and the button.
    EXPECT_EQ(outlinesOf(tester, 0xFFE35B5B, 2), 3);
    EXPECT_EQ(outlinesOf(tester, 0x669B8AFB, 1), 3);

    tap(u"Redlines"_qs);
    EXPECT_FALSE(s.redlines());
    // Turning redlines off removes only the thin outlines. The selection keeps its strong ones
    // and, as the next tap shows, can still be moved.
    EXPECT_EQ(outlinesOf(tester, 0xFFE35B5B, 2), 3);
    EXPECT_EQ(outlinesOf(tester, 0x669B8AFB, 1), 0);
    tap(u"Start for free"_qs);
    EXPECT_EQ(outlinesOf(tester, 0xFFE35B5B, 2), 1);
    EXPECT_TRUE(shows(u"Button · primary"_qs));

    // Share, export, download and the format change nothing but the format row's look.
    const int writes = tester.clipboard().writes();
    for (const QString& text :
         {u"Share link"_qs, u"Export"_qs, u"Download spec"_qs, u"Redline spec"_qs})
        tap(text);
    EXPECT_EQ(s.selectedKey(), u"cta"_qs);
    EXPECT_FALSE(s.showCopied());
    EXPECT_EQ(tester.clipboard().writes(), writes);
}

TEST_F(SampleScreensTest, SpecHandoffCopiesEachKeysCssAndItsToastHidesOnce)
{
    show(tk::make<AiSpecHandoffScreen>({}));
    auto& s = state<AiSpecHandoffScreenState, AiSpecHandoffScreen>();
    // Selects through the state, so one button is tried with each of the four keys and the
    // clipboard is compared in full every time.
    for (const auto& [key, css] : kExpectedCss) {
        s.select(QString::fromUtf16(key));
        settle();
        tap(u"Copy CSS"_qs);
        EXPECT_EQ(tester.clipboard().text(), QString::fromUtf16(css));
    }
    // One write per copy: selecting a key must not touch the clipboard.
    EXPECT_EQ(tester.clipboard().writes(), 4);
    EXPECT_TRUE(shows(u"CSS copied to clipboard"_qs));
    // Counted from after the last copy, so the hides of all four copies have run and none is left
    // to disturb the timing check below.
    wait(kSampleToastMillis);
    EXPECT_FALSE(s.showCopied());

    const std::int64_t first = now();
    tap(u"Copy CSS"_qs);
    runTo(first + 1000);
    // Schedules a hide for first + 3400, yet the toast still goes at first + 2400 with the earlier
    // one.
    tap(u"Copy CSS"_qs);
    runTo(first + 2399);
    EXPECT_TRUE(s.showCopied());
    runTo(first + 2400);
    EXPECT_FALSE(s.showCopied()) << "the first copy's hide is not postponed";
}

TEST_F(SampleScreensTest, SpecHandoffWithoutAClipboardShowsNoToast)
{
    show(tk::make<AiSpecHandoffScreen>({}));
    // Removed after the screen is up, so the copy has to cope with a clipboard that is absent at
    // the moment of the tap. The toast must not claim a copy that did not happen.
    tester.binding().setClipboard(nullptr);
    tap(u"Copy CSS"_qs);
    EXPECT_FALSE((state<AiSpecHandoffScreenState, AiSpecHandoffScreen>().showCopied()));
    EXPECT_FALSE(shows(u"CSS copied to clipboard"_qs));
}

// ---- Version history

TEST_F(SampleScreensTest, VersionHistoryShowsItsEmptyTimelineFiltersAndSampleDiff)
{
    show(tk::make<AiVersionHistoryScreen>({}));
    auto& s = state<AiVersionHistoryScreenState, AiVersionHistoryScreen>();
    EXPECT_TRUE(shows(u"Version history"_qs));
    EXPECT_TRUE(shows(u"· 0"_qs));
    EXPECT_TRUE(s.filteredVersions().empty());
    // The label and the kind are named differently: "Named" filters by manual versions, and "All"
    // further down clears the filter to no value.
    tap(u"Named"_qs);
    EXPECT_EQ(s.kindFilter(), VersionKind::manual);
    EXPECT_TRUE(s.filteredVersions().empty());
    tap(u"Auto"_qs);
    EXPECT_EQ(s.kindFilter(), VersionKind::automatic);
    tap(u"All"_qs);
    EXPECT_EQ(s.kindFilter(), std::nullopt);

    tap(u"Compare"_qs);
    EXPECT_TRUE(s.compareMode());
    // The compare pane starts with two fixed ids, even though the timeline has no versions to take
    // them from.
    EXPECT_TRUE(shows(u"v5"_qs));
    EXPECT_TRUE(shows(u"v6"_qs));
    EXPECT_TRUE(shows(u"+0 added"_qs));
    EXPECT_TRUE(shows(u"-0 removed"_qs));
    const std::span<const SampleDiffLine> diff = versionSampleDiff();
    // Stops the test if the length is off, because the first and the last line are read by index
    // next.
    ASSERT_EQ(diff.size(), 9u);
    EXPECT_EQ(QString::fromUtf16(diff[0].text), u"  #padding only:all:16"_qs);
    EXPECT_EQ(QString::fromUtf16(diff[8].text), u"  Column children"_qs);
    int removed = 0, added = 0;
    for (const SampleDiffLine& line : diff) {
        EXPECT_TRUE(shows(QString::fromUtf16(line.text)))
            << QString::fromUtf16(line.text).toStdString();
        // The flags count as 0 or 1 when added, so the sums give the number of removed and added
        // lines.
        removed += line.removed;
        added += line.added;
    }
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(added, 2);
    // The picker's menu lists the versions: none.
    tap(u"v5"_qs);
    EXPECT_EQ(s.compareFrom(), u"v5"_qs);
    settle();

    // Back to the preview and to compare again: the ids are kept.
    tap(u"Preview"_qs);
    tap(u"Compare"_qs);
    EXPECT_EQ(s.compareFrom(), u"v5"_qs);
    EXPECT_EQ(s.compareTo(), u"v6"_qs);

    // The button changes nothing: the selection stays, compare mode stays on and no dialog opens.
    tap(u"Restore this version"_qs);
    EXPECT_EQ(s.selectedId(), u"v6"_qs);
    EXPECT_TRUE(s.compareMode());
    EXPECT_FALSE(s.namingOpen());
}

TEST_F(SampleScreensTest, VersionHistoryNamingDialogClosesAlike)
{
    show(tk::make<AiVersionHistoryScreen>({}));
    auto& s = state<AiVersionHistoryScreenState, AiVersionHistoryScreen>();
    EXPECT_FALSE(shows(u"Name this version"_qs)) << "no version entry opens it";
    // Saving and cancelling are run through the same steps because both merely close the dialog.
    for (const QString& closer : {u"Save name"_qs, u"Cancel"_qs}) {
        // Opened through the state, since an empty timeline offers no entry to open it from.
        s.openNaming();
        settle();
        EXPECT_TRUE(shows(u"Name this version"_qs));
        tap(u"Version name"_qs); // a tap on the card does nothing
        EXPECT_TRUE(s.namingOpen());
        tap(closer);
        EXPECT_FALSE(s.namingOpen()) << closer.toStdString();
        EXPECT_FALSE(shows(u"Name this version"_qs));
    }
    // The barrier closes it too.
    s.openNaming();
    settle();
    // A point near the window's corner, away from the dialog's card, so the tap lands on the
    // barrier.
    tester.tapAt({20, 20});
    settle();
    EXPECT_FALSE(s.namingOpen());
    // Selecting a version goes back to the preview.
    s.setCompareMode(true);
    s.selectVersion(u"v2"_qs);
    EXPECT_FALSE(s.compareMode());
}

// ---- Style library

TEST_F(SampleScreensTest, StyleLibraryFiltersAlwaysShowTheDash)
{
    show(tk::make<AiStyleLibraryScreen>({}));
    auto& s = state<AiStyleLibraryScreenState, AiStyleLibraryScreen>();
    EXPECT_TRUE(shows(u"0 recipes"_qs));
    // The dash takes the place of the recipe list, which is empty here whatever filter is set.
    EXPECT_TRUE(shows(u"—"_qs));
    tap(u"QUORL"_qs);
    EXPECT_EQ(s.scopeFilter(), StyleRecipeScope::quorl);
    tap(u"Bold"_qs);
    EXPECT_EQ(s.styleFilter(), u"Bold"_qs);
    EXPECT_TRUE(shows(u"—"_qs));
    tap(u"All styles"_qs);
    // The two filters clear differently: no style is an empty text, while no scope is an unset
    // value.
    EXPECT_TRUE(s.styleFilter().isEmpty());
    tap(u"All"_qs);
    EXPECT_EQ(s.scopeFilter(), std::nullopt);
    // Tries the four pairs of scope and style, so both filters are active together while the list
    // stays empty.
    for (const QString& scope : {u"Mine"_qs, u"Team"_qs}) {
        tap(scope);
        for (const QString& style : {u"Minimal"_qs, u"Editorial"_qs}) {
            tap(style);
            EXPECT_TRUE(s.filteredRecipes().empty());
            EXPECT_TRUE(shows(u"—"_qs));
        }
    }
}

TEST_F(SampleScreensTest, StyleLibraryDialogStartsPrivateAndTheLinkGoesToBrandKits)
{
    QStringList routes;
    // The callback only records the route, so the test sees where the link leads without any
    // navigation.
    show(tk::make<AiStyleLibraryScreen>(
        {.goToRoute = [&routes](const QString& route) { routes << route; }}));
    auto& s = state<AiStyleLibraryScreenState, AiStyleLibraryScreen>();
    tap(u"Save current style as recipe"_qs);
    EXPECT_TRUE(s.saveOpen());
    EXPECT_FALSE(s.saveForTeam());
    // Two "Team" labels: the scope segment's and, drawn last, the dialog's.
    const std::vector<tk::Element*> teams = tester.findAll(label(u"Team"_qs));
    // The next line takes the last match, which is the dialog's label only if exactly these two
    // exist.
    ASSERT_EQ(teams.size(), 2u);
    const tk::Element* dialogTeam = teams.back();
    // Finds the element by its address, because a search by text would match the scope segment as
    // well.
    tester.tap(tk::Finder::byPredicate(
        u"the dialog's Team"_qs, [dialogTeam](const tk::Element& e) { return &e == dialogTeam; }));
    settle();
    EXPECT_TRUE(s.saveForTeam());
    EXPECT_EQ(s.scopeFilter(), std::nullopt) << "the scope behind the barrier is untouched";
    tap(u"Save recipe"_qs);
    EXPECT_FALSE(s.saveOpen());
    // Opened again after the team choice was made, so a choice carried over from the last opening
    // would be caught.
    tap(u"Save current style as recipe"_qs);
    EXPECT_FALSE(s.saveForTeam()) << "each opening starts private";
    tap(u"Cancel"_qs);
    EXPECT_FALSE(s.saveOpen());

    tap(u"Go to Brand Kits"_qs);
    EXPECT_EQ(routes, QStringList{u"/brand-kits"_qs});
}

} // namespace
} // namespace quorl::testing
