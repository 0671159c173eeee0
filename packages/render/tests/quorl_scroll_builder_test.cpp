// The QuorlScroll element through the page pipeline: its items from children or a template, its
// configuration object, the empty box it shows without items, and its two callbacks.

#include "element_test_support.h"

#include "fs/files.h"
#include "scroll/quorl_scroll_view.h"
#include "scroll/scroll_item_manager.h"

#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/text_views.h"

namespace quorl::testing {
namespace {

class QuorlScrollBuilderTest : public ElementsTest {
protected:
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const tk::RichText* paragraph : viewsOf<tk::RichText>())
            texts << paragraph->props().text.toPlainText();
        return texts;
    }
    // Returns the first list found, or null when the element shows its empty box. On a page with
    // nested lists, the tests rely on this being the outer one.
    const QuorlScrollView* scrollView() const
    {
        const std::vector<const QuorlScrollView*> views = viewsOf<QuorlScrollView>();
        return views.empty() ? nullptr : views.front();
    }
    // Dereferences the list without a check, so it may be used only when one is shown.
    const ScrollConfig& config() const { return *scrollView()->props().config; }
};

TEST_F(QuorlScrollBuilderTest, ChildItemsFollowTheItemCount)
{
    const QString children = u"\n  Text 'a'\n  Text 'b'\n  Text 'c'"_qs;
    show(u"QuorlScroll itemCount:5"_qs + children);
    ASSERT_NE(scrollView(), nullptr);
    // The given count is kept even though there are only three children. A smaller count cuts the
    // children off, as 2 does below, and without a count the number of children is used.
    EXPECT_EQ(scrollView()->props().itemCount, 5);
    EXPECT_EQ(shownTexts(), (QStringList{u"a"_qs, u"b"_qs, u"c"_qs})); // items 3 and 4 are empty

    show(u"QuorlScroll itemCount:2"_qs + children);
    EXPECT_EQ(shownTexts(), (QStringList{u"a"_qs, u"b"_qs}));

    show(u"QuorlScroll"_qs + children);
    EXPECT_EQ(scrollView()->props().itemCount, 3);
}

TEST_F(QuorlScrollBuilderTest, WithoutItemsItShowsAnEmptyBox)
{
    // Three ways to have no items: a count with a template of another id, an item template without
    // a count, and neither of them.
    for (const char* markup :
         {"QuorlScroll itemCount:4\n  @Macros id:selectorBuilder\n    Text 's'",
          "QuorlScroll\n  @Macros id:itemBuilder index:0\n    Text 'no count'", "QuorlScroll"}) {
        SCOPED_TRACE(markup);
        show(QString::fromUtf8(markup));
        EXPECT_EQ(scrollView(), nullptr);
    }
}

TEST_F(QuorlScrollBuilderTest, TemplatesSeeTheirIndexAndTheCountIsBounded)
{
    show(u"QuorlScroll itemCount:3\n  @Macros id:itemBuilder index:0 isFocused:false\n"
         "    SizedBox height:40\n      Text $'item ${index}'"_qs);
    // The template declares index 0, but each item sees its own position in place of that value.
    EXPECT_EQ(shownTexts(), (QStringList{u"item 0"_qs, u"item 1"_qs, u"item 2"_qs}));

    // A count of 10^12 does not fit in 32 bits, so it also tests that the value is bounded before
    // it could be narrowed to a smaller integer.
    show(u"QuorlScroll itemCount:1000000000000\n  @Macros id:itemBuilder index:0\n"
         "    SizedBox height:40"_qs);
    EXPECT_EQ(scrollView()->props().itemCount, ScrollItemManager::kMaxItemCount);
}

TEST_F(QuorlScrollBuilderTest, ConfigurationObject)
{
    show(u"QuorlScroll\n  #config direction:'Horizontal' spacing:'wide' crossSpacing:-4\n"
         "    #gridDelegate fixedCount\n    #animationConfig spring\n  Text 'a'"_qs);
    // 'Horizontal' matches no direction name, so the vertical default remains. The unreadable
    // spacing and the negative cross spacing both read 0.
    EXPECT_EQ(config().direction, tk::Axis::vertical); // the name is case-sensitive
    EXPECT_EQ(config().spacing, 0);
    EXPECT_EQ(config().crossSpacing, 0);
    // A fixedCount grid without a count falls back to a single column.
    EXPECT_EQ(std::get<FixedCountDelegate>(config().gridDelegate).crossAxisCount, 1);
    // The spring is named without any values, so the numbers below are its defaults.
    const auto& spring = std::get<SpringAnimationConfig>(config().animationConfig);
    EXPECT_EQ(spring.stiffness, 200);
    EXPECT_EQ(spring.damping, 25);
    EXPECT_EQ(spring.mass, 1);
    EXPECT_EQ(spring.tolerance.distance, 0.5);
    EXPECT_EQ(spring.tolerance.time, 0.001);
    EXPECT_EQ(spring.tolerance.velocity, 0.5);

    show(u"QuorlScroll\n  #config direction:'horizontal' defaultBehavior:'ensureVisible' "
         "keyDebounce:150\n    #gridDelegate maxExtent\n    #estimatedItemSize width:0 "
         "height:20\n  Text 'a'"_qs);
    EXPECT_EQ(config().direction, tk::Axis::horizontal);
    EXPECT_EQ(config().defaultBehavior, QuorlScrollBehavior::ensureVisible);
    EXPECT_EQ(config().keyDebounce, Duration::fromMilliseconds(150));
    // Without a given extent the limit is the largest double, which in effect leaves the item
    // width unbounded.
    EXPECT_EQ(std::get<MaxExtentDelegate>(config().gridDelegate).maxCrossAxisExtent,
              std::numeric_limits<double>::max());
    EXPECT_EQ(config().estimatedItemSize, (tk::Size{1, 20})); // an estimate of 0 reads 1

    // Without the object, the element's own parameters of the same names configure it.
    show(u"QuorlScroll direction:'horizontal' spacing:8 keepAliveEnabled:true\n  Text 'a'"_qs);
    EXPECT_EQ(config().direction, tk::Axis::horizontal);
    EXPECT_EQ(config().spacing, 8);
    EXPECT_TRUE(config().keepAliveEnabled);
}

TEST_F(QuorlScrollBuilderTest, CallbacksGetTheIndexAndTheFocus)
{
    // Both callbacks append to one variable that the page shows as text, so the sequence of calls
    // can be read from the screen. Each index entry ends in f or n, for focused or not.
    show(u"@events:''\nColumn\n  Text $'events ${events}'\n  Expanded\n"
         "    QuorlScroll autofocus:true onIndexChanged:(index, isFocused) "
         "{events = events + index + (isFocused ? 'f' : 'n') + ' '} onSelect:(index) "
         "{events = events + 'select' + index + ' '}\n"
         "      SizedBox height:40\n      SizedBox height:40"_qs);
    tester.pump();
    tester.sendKeyEvent(
        {.kind = tk::KeyEventKind::down, .logical = tk::LogicalKeyboardKey::arrowDown});
    // The key is released before the next one is pressed, so the Space below arrives with no arrow
    // key held.
    tester.sendKeyEvent(
        {.kind = tk::KeyEventKind::up, .logical = tk::LogicalKeyboardKey::arrowDown});
    tester.sendKeyEvent({.kind = tk::KeyEventKind::down, .logical = tk::LogicalKeyboardKey::space});
    tester.pump();
    // In order: item 0 is current without focus, autofocus then gives it the focus, Down moves to
    // item 1, and Space selects that item. The page's own text comes first because it stands above
    // the list in the Column.
    EXPECT_EQ(shownTexts().front(), u"events 0n 0f 1f select1 ");
}

// The page of 1,000 cards with a row in every tenth: the row of card 0 has the keyboard focus after
// the first frame, Down in it moves the list, and the row of card 10 takes the focus again.
TEST_F(QuorlScrollBuilderTest, TheCardsPageHandsTheFocusIntoItsRowsAndBack)
{
    const Result<QString> source =
        readTextFile(QStringLiteral(RENDER_TEST_DATA "/scroll/cards.quorl"));
    ASSERT_TRUE(source);
    show(*source, {600, 700});
    tester.pump(Duration::fromMilliseconds(16));
    // Sends a full key press and runs one frame, so focus and scroll changes are applied before
    // the next key. The result tells only whether the key going down was handled.
    auto press = [this](std::uint64_t key) {
        const bool handled = tester.sendKeyEvent({.kind = tk::KeyEventKind::down, .logical = key});
        tester.sendKeyEvent({.kind = tk::KeyEventKind::up, .logical = key});
        tester.pump(Duration::fromMilliseconds(16));
        return handled;
    };
    ASSERT_EQ(viewsOf<QuorlScrollView>().size(), 2u); // the list and the row of card 0
    EXPECT_EQ(scrollView()->props().itemCount, 1000);
    EXPECT_TRUE(press(tk::LogicalKeyboardKey::arrowRight)); // the row has the focus
    EXPECT_TRUE(shownTexts().contains(u"Card 0 · selected -1"_qs));
    // Ten steps lead from card 0 to card 10, the next card that has a row. Each Down has to be
    // handled, although the focus starts inside a row that moves sideways. Moving selects nothing,
    // so the selection still reads -1.
    for (int step = 0; step < 10; ++step)
        EXPECT_TRUE(press(tk::LogicalKeyboardKey::arrowDown));
    EXPECT_TRUE(shownTexts().contains(u"Card 10 · selected -1"_qs));
    EXPECT_TRUE(press(tk::LogicalKeyboardKey::arrowRight)); // the row of card 10
    // Undoes the Right before it, bringing the row back to its first item. The next Left has
    // nowhere to go inside the row and is therefore not handled.
    EXPECT_TRUE(press(tk::LogicalKeyboardKey::arrowLeft));
    EXPECT_FALSE(press(tk::LogicalKeyboardKey::arrowLeft)); // its start: back to the list
    // The list has the focus again, so Space selects its current card and the text changes from -1
    // to 10.
    EXPECT_TRUE(press(tk::LogicalKeyboardKey::space));
    EXPECT_TRUE(shownTexts().contains(u"Card 10 · selected 10"_qs));
}

} // namespace
} // namespace quorl::testing
