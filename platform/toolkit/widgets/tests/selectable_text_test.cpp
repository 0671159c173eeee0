// SelectableText: a drag selects the text it crosses, the keyboard extends and moves the
// selection once a tap gave the view focus, and the selection is painted behind the glyphs.
// Control-C copies the selection to the clipboard, and a right click or a long press opens the
// selection menu with the items that apply.

#include "layout_test_support.h"
#include "toolkit/widgets/layout_views.h"

#include "toolkit/painting/display_list.h"
#include "toolkit/rendering/paragraph_box.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/fake_clipboard.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/text/font_registry.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/overlay.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/selectable_text.h"
#include "toolkit/widgets/text_selection_menu.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace {

// Pumps one SelectableText showing "hello world" into a 400 by 100 tester, bare or inside an
// Overlay, and gives the tests input helpers and probes. Input goes through the tester; results
// come back through the ranges the view reports, the draw operations of the last scene, the fake
// clipboard and the menu views found in the tree. The probes see only what has been pumped, so a
// pump has to stand between an input and a check of the scene or the menu.
class SelectableTextTest : public ::testing::Test {
protected:
    // The callback captures the fixture, so every view built here reports into the same `ranges`.
    // The selection colour has to stay equal to the one selectionPainted() looks for.
    ViewPtr selectableText(bool showCursor = false, Alignment alignment = Alignment::topLeft())
    {
        return make<Align>({.alignment = alignment,
                            .child = make<SelectableText>(
                                {.text = TextSpan{.text = kText},
                                 .style = TextStyle{.fontFamily = kInterFamily, .fontSize = 20},
                                 .showCursor = showCursor,
                                 .selectionColor = Color(0xFF00FF00),
                                 .onSelectionChanged = [this](const TextSelectionRange& range) {
                                     ranges.push_back(range);
                                 }})});
    }
    void show(bool showCursor = false) { tester.pumpView(selectableText(showCursor)); }
    // The text in an overlay, where its selection menu opens.
    void showInOverlay(Alignment alignment = Alignment::topLeft())
    {
        // The builder runs after this function has returned, so it takes `alignment` by value.
        page = std::make_shared<OverlayEntry>(
            OverlayEntry::Options{.builder = [this, alignment](BuildContext&) {
                return selectableText(false, alignment);
            }});
        tester.pumpView(make<Overlay>({.initialEntries = {page}}));
    }
    // Measures the RichText inside the SelectableText, the box that holds the glyphs, because the
    // tests turn parts of its width into character positions.
    Rect textRect() const
    {
        return tester.globalRect(
            Finder::descendant(Finder::byType<SelectableText>(), Finder::byType<RichText>()));
    }
    // Whether the last frame drew a rectangle in the selection colour.
    bool selectionPainted() const
    {
        // Looks through the plain rectangles of the whole scene; get_if gives null for other kinds
        // of operation. The colour must match exactly, and no other view in these tests is given
        // this green.
        bool found = false;
        for (const DisplayOp& op : tester.binding().lastScene()->ops()) {
            if (const auto* rect = std::get_if<DrawRectOp>(&op))
                found = found || rect->paint.color == Color(0xFF00FF00);
        }
        return found;
    }

    // One pixel inside the left edge falls in the first half of the "h", so a press here puts the
    // caret at offset 0, not 1.
    Offset textStart() const
    {
        const Rect rect = textRect();
        return {rect.left + 1, (rect.top + rect.bottom) / 2};
    }
    // Focuses the text with a tap at its start, then selects its first `count` characters with
    // shift and the right arrow.
    void selectFirst(int count)
    {
        // Long enough after any earlier click not to make a double click of it.
        tester.pump(quorl::Duration::fromSeconds(1));
        // The tap both gives the focus that the keys need and collapses any earlier selection to
        // offset 0. With a count of 5, the five shifted arrows then leave {0, 5}, "hello"; with 0
        // the selection stays empty.
        tester.tapAt(textStart());
        tester.pump();
        for (int i = 0; i < count; ++i)
            tester.sendKey(LogicalKeyboardKey::arrowRight, 0, kShiftModifier);
        tester.pump();
    }
    void rightClickAt(Offset position)
    {
        tester.tapAt(position, kSecondaryButton);
        tester.pump();
    }
    bool menuShown() const { return !tester.findAll(Finder::byType<TextSelectionMenu>()).empty(); }
    // Matches only Text views inside the menu whose shown text equals the label, so the same words
    // elsewhere on the page don't count. The predicate keeps its own copy of the label because it
    // runs after this function returns.
    static Finder menuItem(const QString& label)
    {
        return Finder::descendant(
            Finder::byType<TextSelectionMenu>(),
            Finder::byPredicate(u"menu item " + label, [label](const Element& e) {
                return dynamic_cast<const Text*>(&e.view()) && e.view().shownText() == label;
            }));
    }
    bool menuHas(const QString& label) const { return !tester.findAll(menuItem(label)).empty(); }

    // The offsets in the tests depend on this text: "hello" is {0, 5}, the space is character 5,
    // "world" is {6, 11}, and the length is 11.
    static inline const QString kText = QStringLiteral("hello world");
    // The corner test's limits of 400 and 100, and the outside tap at {390, 90}, follow from this
    // size.
    ViewTester tester{{.size = {400, 100}}};
    // Every reported range in order. Nothing clears it within a test, so back() is the latest
    // report, which may come from an earlier step.
    std::vector<TextSelectionRange> ranges;
    // Set only by showInOverlay(), which shares the entry with the Overlay.
    OverlayEntryPtr page;
};

TEST_F(SelectableTextTest, ADragSelectsTheTextItCrosses)
{
    show();
    const Rect rect = textRect();
    ASSERT_GT(rect.right - rect.left, 0);
    // Checked before the drag, so that the green found at the end must come from the selection.
    EXPECT_FALSE(selectionPainted());
    const double middle = (rect.top + rect.bottom) / 2;
    // The second argument is a distance, not an end point: the drag ends one pixel past the middle
    // of the text.
    tester.dragFrom({rect.left + 1, middle}, {(rect.right - rect.left) / 2, 0});
    ASSERT_FALSE(ranges.empty());
    const TextSelectionRange last = ranges.back();
    EXPECT_EQ(last.base, 0);
    // The character under the middle depends on glyph widths, so the extent is only held between 4
    // and 10: well into the text, but short of its end.
    EXPECT_GT(last.extent, 3);
    EXPECT_LT(last.extent, int(kText.size()));
    EXPECT_TRUE(selectionPainted());
}

// The offset of the point at `fraction` of the text's width, half-way down.
Offset along(const Rect& rect, double fraction)
{
    // For a text from x = 0 to x = 100, a fraction of 0.2 gives x = 20.
    return {rect.left + (rect.right - rect.left) * fraction, (rect.top + rect.bottom) / 2};
}

// The end of a range is exclusive, so {0, 5} covers characters 0 to 4 and leaves out the space at
// 5. The case at 0.43 lands on the "o" right beside that space, where taking it in by mistake is
// most likely.
TEST_F(SelectableTextTest, ADoubleClickSelectsTheWordWithoutTheSpaceAfterIt)
{
    struct Case {
        const char* name;
        // Where the two clicks land, as a fraction of the text's width ("hello world").
        double at;
        TextSelectionRange word;
    };
    const Case cases[] = {
        {"inside the first word", 0.2, {0, 5}},
        {"on its last letter, by the space", 0.43, {0, 5}},
        {"inside the second word", 0.8, {6, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show();
        // Keeps the first click of this case from pairing with the last click of the case before.
        tester.pump(quorl::Duration::fromSeconds(1));
        const Offset at = along(textRect(), c.at);
        tester.tapAt(at);
        tester.pump(quorl::Duration::fromMilliseconds(100));
        tester.tapAt(at);
        tester.pump();
        ASSERT_FALSE(ranges.empty());
        EXPECT_EQ(ranges.back(), c.word);
    }
    // Two clicks far apart in time are two single clicks.
    show();
    tester.pump(quorl::Duration::fromSeconds(1));
    const Offset at = along(textRect(), 0.2);
    tester.tapAt(at);
    // At 900 ms the second click starts anew, while the 100 ms used above makes a double click.
    tester.pump(quorl::Duration::fromMilliseconds(900));
    tester.tapAt(at);
    tester.pump();
    EXPECT_TRUE(ranges.back().isCollapsed());
}

TEST_F(SelectableTextTest, AShiftClickExtendsTheSelectionFromWhereItStarted)
{
    show();
    const Rect rect = textRect();
    tester.tapAt(along(rect, 0.1));
    // Without this wait the shift click could count as the second half of a double click and
    // select a word.
    tester.pump(quorl::Duration::fromSeconds(1));
    // Taken from the report instead of written as a number, since the character at a tenth of the
    // width depends on the font.
    const int start = ranges.back().base;
    // tapAt() is given only a position here, so shift is held down by a real key event that lasts
    // over both clicks and is released at the end.
    tester.sendKeyEvent({.kind = KeyEventKind::down,
                         .physical = kUsbLeftShift,
                         .logical = LogicalKeyboardKey::shift});
    tester.tapAt(along(rect, 0.9));
    tester.pump(quorl::Duration::fromSeconds(1));
    EXPECT_EQ(ranges.back().base, start);
    EXPECT_GT(ranges.back().extent, 8);
    // Again, further back: the start stays.
    tester.tapAt(along(rect, 0.5));
    tester.pump();
    EXPECT_EQ(ranges.back().base, start);
    // The extent moves back from beyond 8 to below it while the base stays, so the second shift
    // click replaces the extent and doesn't start a new selection.
    EXPECT_LT(ranges.back().extent, 8);
    tester.sendKeyEvent({.kind = KeyEventKind::up,
                         .physical = kUsbLeftShift,
                         .logical = LogicalKeyboardKey::shift});
}

TEST_F(SelectableTextTest, TheKeyboardExtendsAndMovesTheSelectionOnceFocused)
{
    show(true);
    const Rect rect = textRect();
    tester.tapAt({rect.left + 1, (rect.top + rect.bottom) / 2});
    tester.pump();

    struct Step {
        const char* name;
        std::uint64_t key;
        int modifiers;
        TextSelectionRange after;
    };
    const int length = int(kText.size());
    // The steps build on each other, so their order matters. Left without shift starts from {0,
    // 11} and gives {10, 10}: it moves one character back from the extent instead of stopping at
    // the selection's start.
    const Step steps[] = {
        {"shift right", LogicalKeyboardKey::arrowRight, kShiftModifier, {0, 1}},
        {"shift right again", LogicalKeyboardKey::arrowRight, kShiftModifier, {0, 2}},
        {"shift end", LogicalKeyboardKey::end, kShiftModifier, {0, length}},
        {"left collapses and moves", LogicalKeyboardKey::arrowLeft, 0, {length - 1, length - 1}},
        {"home", LogicalKeyboardKey::home, 0, {0, 0}},
        {"control A selects everything", u'a', kControlModifier, {0, length}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // sendKey() returns whether the key was taken, which is as much a part of each step as the
        // new range.
        EXPECT_TRUE(tester.sendKey(step.key, 0, step.modifiers));
        tester.pump();
        EXPECT_EQ(ranges.back(), step.after);
    }
    EXPECT_TRUE(selectionPainted());
}

TEST_F(SelectableTextTest, KeysAreNotTakenWithoutFocus)
{
    show();
    // No tap came first, so the view has no focus: the key must be refused and no range reported.
    EXPECT_FALSE(tester.sendKey(LogicalKeyboardKey::end, 0, kShiftModifier));
    EXPECT_TRUE(ranges.empty());
}

TEST_F(SelectableTextTest, ControlCCopiesTheSelectionAndNothingWhenItIsEmpty)
{
    struct Case {
        const char* name;
        int selected;
        bool copies;
        QString clipboard;
    };
    // The empty case comes first because the clipboard keeps its text between cases; after "hello"
    // had been copied, its expected text would no longer match.
    const Case cases[] = {
        {"nothing selected", 0, false, QString()},
        {"the first word", 5, true, QStringLiteral("hello")},
        {"everything", int(kText.size()), true, kText},
    };
    show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int writesBefore = tester.clipboard().writes();
        selectFirst(c.selected);
        EXPECT_EQ(tester.sendKey(u'c', 0, kControlModifier), c.copies);
        // Counts the writes of this case alone, which also catches a write that leaves the text
        // unchanged.
        EXPECT_EQ(tester.clipboard().writes() - writesBefore, c.copies ? 1 : 0);
        EXPECT_EQ(tester.clipboard().text(), c.clipboard);
    }
}

TEST_F(SelectableTextTest, ARightClickOpensAMenuWithTheItemsThatApply)
{
    struct Case {
        const char* name;
        int selected;
        bool copy;
        bool selectAll;
    };
    const Case cases[] = {
        {"nothing selected", 0, false, true},
        {"part selected", 5, true, true},
        {"all selected", int(kText.size()), true, false},
    };
    showInOverlay();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selectFirst(c.selected);
        rightClickAt(textStart());
        ASSERT_TRUE(menuShown());
        EXPECT_EQ(menuHas(QStringLiteral("Copy")), c.copy);
        EXPECT_EQ(menuHas(QStringLiteral("Select all")), c.selectAll);
        // The right click kept the selection.
        const TextSelectionRange kept = ranges.empty() ? TextSelectionRange{} : ranges.back();
        EXPECT_EQ(kept, (TextSelectionRange{0, c.selected}));
        // Escape has to be taken by the open menu and close it, so that the next case starts
        // without one.
        EXPECT_TRUE(tester.sendKey(LogicalKeyboardKey::escape));
        tester.pump();
        EXPECT_FALSE(menuShown());
    }
}

TEST_F(SelectableTextTest, TheMenuOpensAtThePointer)
{
    showInOverlay();
    selectFirst(5);
    // Ten pixels along from the usual point, so a menu placed at the text's corner or at a fixed
    // spot would fail.
    const Offset pointer = textStart() + Offset{10, 0};
    rightClickAt(pointer);
    ASSERT_TRUE(menuShown());
    const Rect near = tester.globalRect(
        Finder::descendant(Finder::byType<TextSelectionMenu>(), Finder::byType<TapRegion>()));
    EXPECT_EQ(near.topLeft(), pointer);
}

TEST_F(SelectableTextTest, NearTheCornerTheMenuMovesToStayInsideTheOverlay)
{
    showInOverlay(Alignment::bottomRight());
    selectFirst(5);
    const Rect text = textRect();
    // The text sits in the bottom right corner, so a menu opening down and right from this point
    // would run out of the overlay on both sides.
    rightClickAt({text.right - 1, text.bottom - 1});
    ASSERT_TRUE(menuShown());
    const Rect corner = tester.globalRect(
        Finder::descendant(Finder::byType<TextSelectionMenu>(), Finder::byType<TapRegion>()));
    EXPECT_LT(corner.left, text.right - 1);
    EXPECT_LT(corner.top, text.bottom - 1);
    EXPECT_LE(corner.right, 400);
    EXPECT_LE(corner.bottom, 100);
    // Moving up must not push the menu past the top either: it has to fit in the height of 100.
    EXPECT_GE(corner.top, 0);
}

TEST_F(SelectableTextTest, ChoosingAnItemRunsItAndClosesTheMenu)
{
    showInOverlay();
    selectFirst(5);
    rightClickAt(textStart());
    tester.tap(menuItem(QStringLiteral("Copy")));
    tester.pump();
    EXPECT_EQ(tester.clipboard().text(), QStringLiteral("hello"));
    EXPECT_FALSE(menuShown());

    // Copying left {0, 5} selected, which is not the whole text, so "Select all" is still offered.
    rightClickAt(textStart());
    tester.tap(menuItem(QStringLiteral("Select all")));
    tester.pump();
    EXPECT_EQ(ranges.back(), (TextSelectionRange{0, int(kText.size())}));
    EXPECT_FALSE(menuShown());
    // One write over the whole test: "Copy" made it, and "Select all" left the clipboard alone.
    EXPECT_EQ(tester.clipboard().writes(), 1);
}

TEST_F(SelectableTextTest, ATapOutsideClosesTheMenuAndALongPressOpensIt)
{
    showInOverlay();
    selectFirst(5);
    rightClickAt(textStart());
    ASSERT_TRUE(menuShown());
    // Near the bottom right corner, away from the menu that opened at the text in the top left.
    tester.tapAt({390, 90});
    tester.pump();
    EXPECT_FALSE(menuShown());

    tester.longPress(Finder::byType<SelectableText>());
    tester.pump();
    EXPECT_TRUE(menuShown());
    EXPECT_TRUE(menuHas(QStringLiteral("Select all")));
}

TEST_F(SelectableTextTest, NoMenuWithoutAnOverlay)
{
    // show() pumps the text without an Overlay, so the menu has nowhere to open and the right
    // click must pass without one.
    show();
    rightClickAt(textStart());
    EXPECT_FALSE(menuShown());
}

// Tab onto the text shows its focus colour behind it; a press that focuses it shows none, and
// the colour goes with the focus.
TEST_F(SelectableTextTest, TheFocusColourShowsWhileTheKeyboardBroughtTheFocus)
{
    const Color focus(0xFF123456);
    // The colour of a panel's texts, given once above them.
    tester.pumpView(make<SelectableTextFocusColor>(
        {.color = focus,
         .child = make<Align>(
             {.alignment = Alignment::topLeft(),
              .child = make<SelectableText>(
                  {.text = TextSpan{.text = kText},
                   .style = TextStyle{.fontFamily = kInterFamily, .fontSize = 20}})})}));
    // Looks for rounded rectangles, unlike selectionPainted(), so a selection's plain rectangle is
    // not taken for the focus sign. It reads the last scene at each call, hence the pump before
    // each check.
    const auto focusShown = [&] {
        bool found = false;
        for (const DisplayOp& op : tester.binding().lastScene()->ops())
            if (const auto* rrect = std::get_if<DrawRRectOp>(&op))
                found = found || rrect->paint.color == focus;
        return found;
    };
    EXPECT_FALSE(focusShown());
    tester.sendKey(LogicalKeyboardKey::tab);
    tester.pump();
    EXPECT_TRUE(focusShown()) << "Tab brought the focus";
    tester.tapAt(textStart());
    tester.pump();
    EXPECT_FALSE(focusShown()) << "a press on the focused text takes the sign away";
    // Drops the focus so that the next press has to bring it back itself; the press before only
    // landed on a text that already had it.
    tester.binding().focusManager().primaryFocus()->unfocus();
    tester.pump();
    // Separates the next tap from the one before, which landed on the same point and could
    // otherwise make it a double click.
    tester.pump(quorl::Duration::fromSeconds(1));
    tester.tapAt(textStart());
    tester.pump();
    EXPECT_FALSE(focusShown()) << "a press gave the focus";
}

} // namespace
} // namespace tk
