// The list rows, the expansion tile, the data table and the stepper through the page pipeline:
// handlers run from the row's place, a surface of its own only under tile colours, the control
// rows controlled through their variables, the parts picked by "id", and the table and stepper
// declared by child roles whose facts are read as written.

#include "text_input_fixture.h"

#include "render/builders/tiles/data_table_builder.h"
#include "render/builders/tiles/expansion_tile_builder.h"
#include "render/builders/tiles/list_tile_builders.h"
#include "render/builders/tiles/stepper_builder.h"
#include "render/document_render.h"
#include "render/quorl_actions.h"

#include "fs/files.h"
#include "testing/support/golden_file.h"

#include "toolkit/material/data_table.h"
#include "toolkit/material/expansion_tile.h"
#include "toolkit/material/list_tile.h"
#include "toolkit/material/material.h"
#include "toolkit/material/sliver_app_bar.h"
#include "toolkit/material/stepper.h"
#include "toolkit/material/toggles.h"
#include "toolkit/testing/finder.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scrollable.h"
#include "toolkit/widgets/text_views.h"

namespace quorl::testing {
namespace {

// Adds to the text input fixture a way to record actions, plus helpers for tapping and for
// counting surfaces. The inherited part supplies show(), valueOf(), set() and viewsOf().
class TileBuildersTest : public TextInputTest {
protected:
    // The page under an actions handler that records the actions that reach it.
    void showWithActions(const QString& markup, tk::Size size = {400, 600})
    {
        // parse() must run before the view is made, because the view is built from the root it
        // sets. The handler sits above the document, so an action has to travel up from the
        // element that fired it in order to be heard.
        parse(markup);
        tester.pumpView(tk::make<tk::AppRoot>(
                            {.child = tk::make<QuorlActions>({.onAction =
                                                                  [this](const QString& action) {
                                                                      heard << action;
                                                                      return true;
                                                                  },
                                                              .child = quorlDocumentView(root)})}),
                        size);
    }
    void tapOn(const tk::Finder& finder)
    {
        // Waits until the page is at rest, so that the variables are written and the rebuild is
        // done. Views collected with viewsOf() before a tap may be out of date after it, so
        // collect them afterwards.
        tester.tap(finder);
        tester.pumpAndSettle();
    }
    // The surfaces of type transparency in the tree.
    std::size_t transparentSurfaces() const
    {
        // Adds a bool per surface, which counts as 1 when the type matches. The total includes
        // surfaces that other views on the page create, so compare it with a base count.
        std::size_t count = 0;
        for (const tk::Material* surface : viewsOf<tk::Material>())
            count += surface->props().type == tk::MaterialType::transparency;
        return count;
    }

    // In the order they were fired. It is not emptied between two calls of showWithActions(), so a
    // test that shows several pages sees the actions of all of them.
    QStringList heard;
};

// The Text view that shows the text (not the paragraph it builds).
tk::Finder tileText(const QString& text)
{
    // Both the Text view and the paragraph under it report the same text. Comparing the view's
    // class by address leaves the Text alone, so a lookup gives one match per text on the page.
    return tk::Finder::byPredicate(u"Text \""_qs + text + u'"', [text](const tk::Element& e) {
        return &e.view().viewClass() == &tk::Text::kViewClass && e.view().shownText() == text;
    });
}

// ---- ListTile

TEST_F(TileBuildersTest, AListTileRunsItsActionFromItsPlaceAndIsInertWithoutHandlers)
{
    showWithActions(u"Column\n"
                    "  ListTile key:'tap' onTap:'open:profile' onLongPress:'menu:profile'\n"
                    "    Text 'Profile' id:'title'\n"
                    "  ListTile key:'plain'\n"
                    "    Text 'Plain' id:'title'"_qs);
    // The tap lands on the title, not on the tile's edge, so the gesture has to reach the row
    // around the text.
    tapOn(tileText(u"Profile"_qs));
    EXPECT_EQ(heard, QStringList{u"open:profile"_qs});
    // A long press must add its own action and nothing else. If it also counted as a tap, a second
    // "open:profile" would show up in the list.
    tester.longPress(tileText(u"Profile"_qs));
    tester.pumpAndSettle();
    EXPECT_EQ(heard, (QStringList{u"open:profile"_qs, u"menu:profile"_qs}));

    const auto tiles = viewsOf<tk::ListTile>();
    ASSERT_EQ(tiles.size(), 2u);
    // Without handlers in the markup the tile gets no callbacks at all, rather than callbacks that
    // do nothing, so the toolkit can treat it as a row that cannot be tapped.
    EXPECT_FALSE(tiles[1]->props().onTap);
    EXPECT_FALSE(tiles[1]->props().onLongPress);
    tapOn(tileText(u"Plain"_qs));
    EXPECT_EQ(heard.size(), 2) << "the plain tile does not react";
}

TEST_F(TileBuildersTest, TheKeyIsOnTheRowAndTileColoursGiveTheRowASurfaceOfItsOwn)
{
    // The four forms are named as in the markup. The same names are compared with the class of the
    // keyed view further down, so they must match the toolkit's class names as well.
    const char* const forms[] = {"ListTile", "SwitchListTile", "CheckboxListTile", "RadioListTile"};
    const struct {
        const char* colours;
        std::size_t surfaces;
    } cases[] = {
        {"", 0},
        {" tileColor:'#FFFFF8E1'", 1},
        {" selectedTileColor:'#FFE8DEF8'", 1},
        {" tileColor:'#FFFFF8E1' selectedTileColor:'#FFE8DEF8' selected:true", 1},
    };
    for (const char* form : forms) {
        // Shows the form without colours first to get its base count, since the forms need not
        // create the same number of surfaces themselves. With both colours given the count must be
        // base + 1 and not base + 2: the row gets one surface, not one per colour.
        show(QString::fromUtf8(form) + u" key:'row'\n  Text 'Row' id:'title'"_qs);
        const std::size_t base = transparentSurfaces();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(form) + c.colours);
            show(QString::fromUtf8(form) + u" key:'row'"_qs + QString::fromUtf8(c.colours) +
                 u"\n  Text 'Row' id:'title'"_qs);
            EXPECT_EQ(transparentSurfaces(), base + c.surfaces);
            // A key on a wrapping surface would be found too, so the class name of the keyed view
            // is checked. It must be the row even when the row has been wrapped for its colour.
            const tk::Element* keyed = tester.element(tk::Finder::byKey(Value(u"row"_qs)));
            ASSERT_TRUE(keyed);
            EXPECT_EQ(QString::fromLatin1(keyed->view().viewClass().name), QString::fromUtf8(form))
                << "the key is on the row itself";
        }
    }
}

TEST_F(TileBuildersTest, TitleAlignmentWordsAndTheirFallback)
{
    using tk::ListTileTitleAlignment;
    // An absent word leaves the value unset, so the toolkit decides. A word that is present but
    // unknown gives threeLine, and since case counts, 'Top' is as unknown as 'middle'.
    const struct {
        const char* written;
        std::optional<ListTileTitleAlignment> expected;
    } cases[] = {
        {"", std::nullopt},
        {" titleAlignment:top", ListTileTitleAlignment::top},
        {" titleAlignment:center", ListTileTitleAlignment::center},
        {" titleAlignment:bottom", ListTileTitleAlignment::bottom},
        {" titleAlignment:titleHeight", ListTileTitleAlignment::titleHeight},
        {" titleAlignment:threeLine", ListTileTitleAlignment::threeLine},
        {" titleAlignment:'middle'", ListTileTitleAlignment::threeLine},
        {" titleAlignment:'Top'", ListTileTitleAlignment::threeLine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        show(u"ListTile"_qs + QString::fromUtf8(c.written) + u"\n  Text 'Row' id:'title'"_qs);
        const auto tiles = viewsOf<tk::ListTile>();
        ASSERT_EQ(tiles.size(), 1u);
        EXPECT_EQ(tiles[0]->props().titleAlignment, c.expected);
    }
}

TEST_F(TileBuildersTest, AListTilePicksItsPartsByIdAndReadsItsLooks)
{
    show(u"ListTile dense:true isThreeLine:true enabled:false horizontalTitleGap:8 "
         "minLeadingWidth:24 textColor:'#FF112233'\n"
         "  #contentPadding symmetric horizontal:10\n"
         "  #visualDensity compact\n"
         "  Icon 'home' id:'leading'\n"
         "  Text 'Title' id:'title'\n"
         "  Text 'Sub' id:'subtitle'\n"
         "  Text 'Ignored' id:'other'"_qs);
    const auto tiles = viewsOf<tk::ListTile>();
    ASSERT_EQ(tiles.size(), 1u);
    const tk::ListTile::Props& p = tiles[0]->props();
    // Each part is chosen by its id and not by its position among the children. The fourth child
    // has an id that names no part and is dropped, which the last check confirms on screen.
    EXPECT_TRUE(p.leading);
    EXPECT_TRUE(p.title);
    EXPECT_TRUE(p.subtitle);
    EXPECT_FALSE(p.trailing) << "a missing part is none";
    EXPECT_EQ(p.dense, true);
    EXPECT_TRUE(p.isThreeLine);
    EXPECT_FALSE(p.enabled);
    EXPECT_EQ(p.horizontalTitleGap, 8);
    EXPECT_EQ(p.minLeadingWidth, 24);
    // A number that was not written must stay unset. Passing 0 instead would override the
    // toolkit's own default.
    EXPECT_EQ(p.minVerticalPadding, std::nullopt);
    EXPECT_EQ(p.textColor, tk::Color(0xFF112233));
    ASSERT_TRUE(p.contentPadding);
    // The padding may depend on the reading direction, so it has to be resolved before it can be
    // compared. "symmetric horizontal:10" gives 10 at the left and right and 0 above and below.
    EXPECT_EQ(p.contentPadding->resolve(tk::TextDirection::ltr), tk::EdgeInsets::symmetric(10, 0));
    EXPECT_TRUE(p.visualDensity);
    EXPECT_TRUE(tester.findAll(tileText(u"Ignored"_qs)).empty())
        << "a child of no part is not shown";
}

// ---- Control tiles

TEST_F(TileBuildersTest, ASwitchRowReportsTheNewValueAndShowsOnlyWhatItsValueHolds)
{
    // Three rows for three cases: the first is bound to a variable that its handler writes, the
    // second has a literal value that its handler cannot change, and the third has no handler.
    show(u"@on:false\n@last:'none'\n@changes:0\nColumn\n"
         "  SwitchListTile key:'bound' value:$on onChanged:(value) {on = value}\n"
         "    Text 'Bound' id:'title'\n"
         "  SwitchListTile key:'fixed' value:true "
         "onChanged:(value) {last = value; changes = changes + 1}\n"
         "    Text 'Fixed' id:'title'\n"
         "  SwitchListTile key:'inert' value:true\n"
         "    Text 'Inert' id:'title'"_qs);
    // The row never flips by itself. The tap reports true, the handler stores it in the variable,
    // and the row is redrawn from there, so the second tap reports false.
    tapOn(tileText(u"Bound"_qs));
    EXPECT_EQ(valueOf(u"on"_qs), Value(true));
    tapOn(tileText(u"Bound"_qs));
    EXPECT_EQ(valueOf(u"on"_qs), Value(false));

    tapOn(tileText(u"Fixed"_qs));
    tapOn(tileText(u"Fixed"_qs));
    // The counter tells two reports from one, which "last" alone cannot do because both reports
    // carry the same value.
    EXPECT_EQ(valueOf(u"changes"_qs), Value(2));
    EXPECT_EQ(valueOf(u"last"_qs), Value(false))
        << "both taps report false: the value stays true until the page changes it";
    const auto switches = viewsOf<tk::Switch>();
    ASSERT_EQ(switches.size(), 3u);
    EXPECT_TRUE(switches[1]->props().value);
    EXPECT_FALSE(switches[2]->props().onChanged) << "no callback: a disabled switch";
    // Each switch row builds a list tile of its own, so index 2 is the row without a handler. It
    // must be disabled as a whole and not just in its switch.
    EXPECT_FALSE(viewsOf<tk::ListTile>()[2]->props().enabled);
}

TEST_F(TileBuildersTest, ACheckboxRowShowsTheMixedStateOnlyWhenTristate)
{
    show(u"@v:false\nColumn\n"
         "  CheckboxListTile key:'mixed' tristate:true onChanged:(value) {v = value}\n"
         "    Text 'Mixed' id:'title'\n"
         "  CheckboxListTile key:'plain'\n"
         "    Text 'Plain' id:'title'"_qs);
    const auto rows = viewsOf<tk::CheckboxListTile>();
    ASSERT_EQ(rows.size(), 2u);
    // Neither row has a value written. With tristate that absence is the mixed state; without it,
    // it has to become false, as a plain checkbox knows two states.
    EXPECT_EQ(rows[0]->props().value, std::nullopt);
    EXPECT_EQ(rows[1]->props().value, false);
    EXPECT_FALSE(rows[1]->props().onChanged);
    tapOn(tileText(u"Mixed"_qs));
    // The variable already starts as false, so this check by itself would also pass if nothing had
    // been reported.
    EXPECT_EQ(valueOf(u"v"_qs), Value(false)) << "the mixed state moves on to false";
}

TEST_F(TileBuildersTest, ARadioRowIsChosenByItsGroupValueAndReportsItsOwnValue)
{
    // Both rows read and write the one variable, so choosing a row also clears the other. The
    // start value 2 makes the second row the chosen one.
    show(u"@choice:2\nColumn\n"
         "  RadioListTile value:1 groupValue:$choice onChanged:(value) {choice = value}\n"
         "    Text 'One' id:'title'\n"
         "  RadioListTile value:2 groupValue:$choice onChanged:(value) {choice = value}\n"
         "    Text 'Two' id:'title'"_qs);
    auto radios = viewsOf<tk::Radio>();
    ASSERT_EQ(radios.size(), 2u);
    EXPECT_EQ(radios[1]->props().value, radios[1]->props().groupValue) << "2 and 2: chosen";
    EXPECT_NE(radios[0]->props().value, radios[0]->props().groupValue);
    tapOn(tileText(u"One"_qs));
    EXPECT_EQ(valueOf(u"choice"_qs), Value(1));
    tapOn(tileText(u"One"_qs));
    EXPECT_EQ(valueOf(u"choice"_qs), Value(1)) << "the chosen row reports nothing again";
}

TEST_F(TileBuildersTest, ControlAffinityWordsAndThePlatformsPlace)
{
    using tk::ListTileControlAffinity;
    // The word is compared exactly. "start" and "Leading" are therefore unknown and leave the
    // place to the platform.
    EXPECT_EQ(parseControlAffinity(u"leading"), ListTileControlAffinity::leading);
    EXPECT_EQ(parseControlAffinity(u"trailing"), ListTileControlAffinity::trailing);
    EXPECT_EQ(parseControlAffinity(u"start"), ListTileControlAffinity::platform);
    EXPECT_EQ(parseControlAffinity(u"Leading"), ListTileControlAffinity::platform);

    for (const char* affinity : {"leading", "trailing", "'middle'"}) {
        SCOPED_TRACE(affinity);
        show(u"CheckboxListTile value:true controlAffinity:"_qs + QString::fromUtf8(affinity) +
             u"\n  Text 'Row' id:'title'"_qs);
        // Compares where the two parts really ended up, by their left edges, so the layout is
        // tested along with the parameter. The unknown word 'middle' must behave like "trailing"
        // here.
        const double box = tester.globalRect(tk::Finder::byType<tk::Checkbox>()).left;
        const double title = tester.globalRect(tileText(u"Row"_qs)).left;
        EXPECT_EQ(box < title, QString::fromUtf8(affinity) == u"leading")
            << "only leading puts the box before the title; the platform puts it at the end";
    }
}

// ---- ExpansionTile

TEST_F(TileBuildersTest, AnExpansionTileTakesItsTitleByIdAndExpandsTheOtherChildren)
{
    show(u"Column\n"
         "  ExpansionTile initiallyExpanded:true\n"
         "    Text 'Heading' id:'title'\n"
         "    Text 'First'\n"
         "    Text 'Second'\n"
         "  ExpansionTile key:'second'\n"
         "    Text 'Only child'"_qs);
    const auto tiles = viewsOf<tk::ExpansionTile>();
    ASSERT_EQ(tiles.size(), 2u);
    // The heading has been taken out of the list, so two of the three children remain and it is
    // not shown a second time in the body.
    EXPECT_EQ(tiles[0]->props().children.size(), 2u);
    EXPECT_TRUE(tester.element(tileText(u"Heading"_qs)));
    EXPECT_TRUE(tester.element(tileText(u"Second"_qs)));
    EXPECT_LT(tester.globalRect(tileText(u"Heading"_qs)).top,
              tester.globalRect(tileText(u"First"_qs)).top);

    // The toolkit gets a real view of zero size in place of a missing title, not a null pointer.
    const auto* emptyTitle = dynamic_cast<const tk::SizedBox*>(tiles[1]->props().title.get());
    ASSERT_TRUE(emptyTitle) << "no title child: an empty title";
    EXPECT_EQ(emptyTitle->props().width, 0);
    EXPECT_EQ(emptyTitle->props().height, 0);
    EXPECT_TRUE(tester.findAll(tileText(u"Only child"_qs)).empty()) << "collapsed at first";
    // This tile has no title text to aim at, so the tap goes to the list tile inside it. The
    // search is limited to the keyed tile because the first one contains a list tile too.
    tapOn(tk::Finder::descendant(tk::Finder::byKey(Value(u"second"_qs)),
                                 tk::Finder::byType<tk::ListTile>()));
    EXPECT_TRUE(tester.element(tileText(u"Only child"_qs))) << "a tap on its row opens it";
}

TEST_F(TileBuildersTest, ExpandedAlignmentIsReadLeftToRightAndUnknownCrossWordsCentre)
{
    // Words with start and end are resolved for text that runs left to right: centerStart becomes
    // centerLeft and bottomEnd becomes bottomRight. An unknown cross axis word gives center, while
    // an absent one stays unset.
    const struct {
        const char* written;
        std::optional<tk::Alignment> alignment;
        std::optional<tk::CrossAxisAlignment> cross;
    } cases[] = {
        {"", std::nullopt, std::nullopt},
        {"expandedAlignment:centerStart expandedCrossAxisAlignment:start",
         tk::Alignment::centerLeft(), tk::CrossAxisAlignment::start},
        {"expandedAlignment:bottomEnd expandedCrossAxisAlignment:end", tk::Alignment::bottomRight(),
         tk::CrossAxisAlignment::end},
        {"expandedAlignment:topCenter expandedCrossAxisAlignment:stretch",
         tk::Alignment::topCenter(), tk::CrossAxisAlignment::stretch},
        {"expandedCrossAxisAlignment:'baseline'", std::nullopt, tk::CrossAxisAlignment::center},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        show(u"ExpansionTile "_qs + QString::fromUtf8(c.written) +
             u"\n  Text 'T' id:'title'\n  Text 'Child'"_qs);
        const auto tiles = viewsOf<tk::ExpansionTile>();
        ASSERT_EQ(tiles.size(), 1u);
        // Checks first whether a value exists on both sides and compares the coordinates only if
        // it does, so a mismatch fails here and no empty optional is read.
        EXPECT_EQ(tiles[0]->props().expandedAlignment.has_value(), c.alignment.has_value());
        if (c.alignment && tiles[0]->props().expandedAlignment) {
            EXPECT_EQ(tiles[0]->props().expandedAlignment->x, c.alignment->x);
            EXPECT_EQ(tiles[0]->props().expandedAlignment->y, c.alignment->y);
        }
        EXPECT_EQ(tiles[0]->props().expandedCrossAxisAlignment, c.cross);
    }
}

TEST_F(TileBuildersTest, CentreStartPutsTheExpandedChildrenAtTheLeft)
{
    show(u"ExpansionTile initiallyExpanded:true expandedAlignment:centerStart\n"
         "  Text 'Heading' id:'title'\n"
         "  Text 'Left'"_qs);
    // The text is narrower than the window, so its left edge can be 0 only if the alignment really
    // took effect; a centred child would start further in.
    EXPECT_EQ(tester.globalRect(tileText(u"Left"_qs)).left, 0);
}

// ---- DataTable

TEST_F(TileBuildersTest, RowsAreCutOrFilledToTheColumnCount)
{
    // The first row has one cell too many and the second has one too few. The child with the id
    // 'caption' stands between the columns and must not count as one, which would make three.
    show(u"DataTable\n"
         "  Text 'A' id:'column'\n"
         "  Text 'B' id:'column'\n"
         "  Text 'not a column' id:'caption'\n"
         "  Row id:'row'\n"
         "    Text 'a1'\n"
         "    Text 'b1'\n"
         "    Text 'extra'\n"
         "  Row id:'row'\n"
         "    Text 'a2'"_qs);
    const auto tables = viewsOf<tk::DataTable>();
    ASSERT_EQ(tables.size(), 1u);
    const tk::DataTable::Props& p = tables[0]->props();
    ASSERT_EQ(p.columns.size(), 2u);
    ASSERT_EQ(p.rows.size(), 2u);
    // Three cells are cut to two and one cell is filled up to two, so both rows match the two
    // columns.
    ASSERT_EQ(p.rows[0].cells.size(), 2u);
    ASSERT_EQ(p.rows[1].cells.size(), 2u);
    EXPECT_TRUE(tester.element(tileText(u"b1"_qs)));
    EXPECT_TRUE(tester.findAll(tileText(u"extra"_qs)).empty());
    EXPECT_TRUE(tester.findAll(tileText(u"not a column"_qs)).empty());
    // The filler is a box of zero size placed at the end, so the cell that was written keeps its
    // column.
    const auto* filled = dynamic_cast<const tk::SizedBox*>(p.rows[1].cells[1].child.get());
    ASSERT_TRUE(filled) << "the missing cell is empty";
    EXPECT_EQ(filled->props().width, 0);
    EXPECT_TRUE(tester.takeIssues().empty()) << "the builder filled the row, not the toolkit";
}

TEST_F(TileBuildersTest, ATableWithoutColumnsShowsNothing)
{
    // Center lets its child be smaller than the window. Directly under the window the empty box
    // could be stretched, and the size check below would say nothing.
    show(u"Center\n  DataTable key:'t'\n    Row id:'row'\n      Text 'alone'"_qs);
    EXPECT_TRUE(viewsOf<tk::DataTable>().empty());
    EXPECT_TRUE(tester.findAll(tileText(u"alone"_qs)).empty());
    EXPECT_EQ(rectOf(u"t"_qs).size(), (tk::Size{0, 0}));
}

TEST_F(TileBuildersTest, RowColoursFromNumbersTextsAndUnreadableValues)
{
    // The number 4294901760 is 0xFFFF0000, opaque red. '#00FF00' has no alpha and is read as
    // opaque, while '0x8000FF00' brings its own alpha of 0x80. Values that cannot be read turn
    // black, which is different from no colour being written.
    const struct {
        const char* written;
        std::optional<tk::Color> colour;
    } cases[] = {
        {"", std::nullopt},
        {" color:4294901760", tk::Color(0xFFFF0000)},
        {" color:'#00FF00'", tk::Color(0xFF00FF00)},
        {" color:'0x8000FF00'", tk::Color(0x8000FF00)},
        {" color:'greenish'", tk::Color(0xFF000000)},
        {" color:true", tk::Color(0xFF000000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        show(u"DataTable\n  Text 'A' id:'column'\n  Row id:'row'"_qs +
             QString::fromUtf8(c.written) + u"\n    Text 'a'"_qs);
        const auto tables = viewsOf<tk::DataTable>();
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(tables[0]->props().rows.at(0).color, c.colour);
    }
}

TEST_F(TileBuildersTest, OnlyTheLiteralTrueMarksNumericSelectedAndActive)
{
    // The variable holds true and the text spells it, yet neither counts: these flags are read as
    // they stand in the markup and are not evaluated. The step's isActive flag follows the same
    // rule as the table's flags.
    show(u"@yes:true\nColumn\n"
         "  DataTable\n"
         "    Text 'Literal' id:'column' numeric:true tooltip:'Counted'\n"
         "    Text 'Variable' id:'column' numeric:$yes\n"
         "    Text 'Text' id:'column' numeric:'true'\n"
         "    Row id:'row' selected:true\n"
         "      Text '1'\n"
         "    Row id:'row' selected:$yes\n"
         "      Text '2'\n"
         "  Stepper\n"
         "    Text 'one' id:'step' title:'One' isActive:true\n"
         "    Text 'two' id:'step' title:'Two' isActive:$yes"_qs,
         {400, 800});
    const auto tables = viewsOf<tk::DataTable>();
    ASSERT_EQ(tables.size(), 1u);
    const tk::DataTable::Props& table = tables[0]->props();
    ASSERT_EQ(table.columns.size(), 3u);
    EXPECT_TRUE(table.columns[0].numeric);
    EXPECT_FALSE(table.columns[1].numeric);
    EXPECT_FALSE(table.columns[2].numeric);
    EXPECT_EQ(table.columns[0].tooltip, u"Counted"_qs);
    // A tooltip that is not written stays unset and does not become an empty text.
    EXPECT_EQ(table.columns[1].tooltip, std::nullopt);
    EXPECT_TRUE(table.rows.at(0).selected);
    EXPECT_FALSE(table.rows.at(1).selected);
    EXPECT_FALSE(table.rows.at(0).onSelectChanged) << "rows carry no selection callback";

    const auto steppers = viewsOf<tk::Stepper>();
    ASSERT_EQ(steppers.size(), 1u);
    EXPECT_TRUE(steppers[0]->props().steps.at(0).isActive);
    EXPECT_FALSE(steppers[0]->props().steps.at(1).isActive);
}

TEST_F(TileBuildersTest, TableParametersReachTheTable)
{
    // Two columns are declared so that sort index 1, counted from zero, names an existing one.
    // dataRowMaxHeight is left out on purpose, to check that it stays unset while its counterpart
    // for the minimum is passed on.
    show(u"DataTable sortColumnIndex:1 sortAscending:false headingRowHeight:40 "
         "dataRowMinHeight:30 columnSpacing:20 showCheckboxColumn:false "
         "headingRowColor:'#FFEEEEEE'\n"
         "  Text 'A' id:'column'\n"
         "  Text 'B' id:'column'"_qs);
    const auto tables = viewsOf<tk::DataTable>();
    ASSERT_EQ(tables.size(), 1u);
    const tk::DataTable::Props& p = tables[0]->props();
    EXPECT_EQ(p.sortColumnIndex, 1);
    EXPECT_FALSE(p.sortAscending);
    EXPECT_EQ(p.headingRowHeight, 40);
    EXPECT_EQ(p.dataRowMinHeight, 30);
    EXPECT_EQ(p.dataRowMaxHeight, std::nullopt);
    EXPECT_EQ(p.columnSpacing, 20);
    EXPECT_FALSE(p.showCheckboxColumn);
    EXPECT_EQ(p.headingRowColor, tk::Color(0xFFEEEEEE));
    EXPECT_TRUE(p.rows.empty()) << "columns alone make a heading row";
}

// ---- Stepper

TEST_F(TileBuildersTest, AStepperWithoutStepsIsTheEmptyBoxAndAStepWithoutTitleHasAnEmptyOne)
{
    // The child has no step role, so the stepper has nothing to show and becomes an empty box that
    // still carries the key.
    show(u"Center\n  Stepper key:'s'\n    Text 'not a step'"_qs);
    EXPECT_TRUE(viewsOf<tk::Stepper>().empty());
    EXPECT_EQ(rectOf(u"s"_qs).size(), (tk::Size{0, 0}));

    show(u"Stepper key:'s'\n  Text 'content' id:'step' subtitle:'Sub'"_qs);
    const auto steppers = viewsOf<tk::Stepper>();
    ASSERT_EQ(steppers.size(), 1u);
    const tk::Step& step = steppers[0]->props().steps.at(0);
    // Here a missing title turns into a Text without characters, unlike the expansion tile, which
    // uses an empty box.
    const auto* title = dynamic_cast<const tk::Text*>(step.title.get());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->props().data, QString());
    const auto* subtitle = dynamic_cast<const tk::Text*>(step.subtitle.get());
    ASSERT_TRUE(subtitle);
    EXPECT_EQ(subtitle->props().data, u"Sub"_qs);
    EXPECT_TRUE(tester.element(tk::Finder::byKey(Value(u"s"_qs)))) << "the key is on the stepper";
    EXPECT_EQ(QString::fromLatin1(
                  tester.element(tk::Finder::byKey(Value(u"s"_qs)))->view().viewClass().name),
              u"Stepper"_qs);
}

TEST_F(TileBuildersTest, OnlyTheExactWordHorizontalLaysTheStepsInARow)
{
    // Any word but the exact lower case "horizontal" gives the vertical layout, including the same
    // word with a capital letter.
    const struct {
        const char* written;
        tk::StepperType type;
    } cases[] = {
        {"", tk::StepperType::vertical},
        {" type:horizontal", tk::StepperType::horizontal},
        {" type:'Horizontal'", tk::StepperType::vertical},
        {" type:'row'", tk::StepperType::vertical},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        show(u"Stepper"_qs + QString::fromUtf8(c.written) +
             u"\n  Text 'a' id:'step' title:'A'\n  Text 'b' id:'step' title:'B'"_qs);
        const auto steppers = viewsOf<tk::Stepper>();
        ASSERT_EQ(steppers.size(), 1u);
        EXPECT_EQ(steppers[0]->props().type, c.type);
    }
}

TEST_F(TileBuildersTest, StepStatesShowTheirMarks)
{
    // The current step is the third, so the marks of the first two come from their states and not
    // from being current.
    show(u"Stepper currentStep:2\n"
         "  Text 'a' id:'step' title:'Done' state:'complete'\n"
         "  Text 'b' id:'step' title:'Odd' state:'finished'\n"
         "  Text 'c' id:'step' title:'Broken' state:'error'"_qs,
         {400, 800});
    const auto steppers = viewsOf<tk::Stepper>();
    ASSERT_EQ(steppers.size(), 1u);
    const std::vector<tk::Step>& steps = steppers[0]->props().steps;
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].state, tk::StepState::complete);
    // 'finished' is not a known state and falls back to the plain numbered one, which also keeps
    // the step usable.
    EXPECT_EQ(steps[1].state, tk::StepState::indexed);
    EXPECT_EQ(steps[2].state, tk::StepState::error);
    std::vector<QString> glyphs;
    for (const tk::Icon* icon : viewsOf<tk::Icon>()) {
        // An icon view may have no icon set, and reading its glyph would then follow a null value.
        if (icon->props().icon)
            glyphs.push_back(icon->props().icon->glyph);
    }
    EXPECT_NE(std::find(glyphs.begin(), glyphs.end(), u"check"_qs), glyphs.end())
        << "the completed step shows the tick";
    // Steps are counted from 0 in the code but from 1 on screen, so the step at index 1 shows "2".
    EXPECT_TRUE(tester.element(tileText(u"2"_qs))) << "the unknown state shows the step number";
}

TEST_F(TileBuildersTest, TappingAHeaderReportsItsIndexAndTheButtonsRunFromTheStepper)
{
    // The variable for the tapped step starts at -1, which is no valid index, so a report can be
    // told from the start value. The header callback is a function, while the two buttons fire
    // plain action texts.
    showWithActions(u"@current:0\n@tapped:-1\n"
                    "Stepper key:'s' currentStep:$current onStepTapped:(step) {tapped = step} "
                    "onStepContinue:'next' onStepCancel:'back'\n"
                    "  Text 'first' id:'step' title:'One'\n"
                    "  Text 'second' id:'step' title:'Two'\n"
                    "  Text 'third' id:'step' title:'Three'"_qs);
    tapOn(tileText(u"Three"_qs));
    // "Three" is the third header and is reported as index 2.
    EXPECT_EQ(valueOf(u"tapped"_qs), Value(2));
    EXPECT_EQ(viewsOf<tk::Stepper>().at(0)->props().currentStep, 0)
        << "the stepper shows what currentStep holds";

    // The buttons are addressed by their captions, and their actions must reach the handler above
    // the page in the order of the taps.
    tapOn(tileText(u"Continue"_qs));
    tapOn(tileText(u"Cancel"_qs));
    EXPECT_EQ(heard, (QStringList{u"next"_qs, u"back"_qs}));

    set(u"current"_qs, Value(1));
    // Writing the variable is what moves the stepper. Once the page has settled, step 1 is current
    // and its content can be found.
    tester.pumpAndSettle();
    EXPECT_EQ(viewsOf<tk::Stepper>().at(0)->props().currentStep, 1);
    EXPECT_TRUE(tester.element(tileText(u"second"_qs)));
}

// ---- Fixture pages

// The fixture pages as a user sees them, compared with their layout dumps; the tiles page is
// then driven through its variables.
TEST_F(TileBuildersTest, FixturePagesLayOutAsTheirDumps)
{
    for (const char* page : {"tiles_page", "expansion_tile", "data_table", "stepper"}) {
        SCOPED_TRACE(page);
        // The markup and its expected layout share one base name and differ in the ending, so a
        // new page needs both files and an entry in the list above.
        const QString base = QStringLiteral(RENDER_TEST_DATA "/tiles/") + QString::fromUtf8(page);
        const Result<QString> source = readTextFile(base + u".quorl");
        ASSERT_TRUE(source.has_value());
        // The dumps hold positions, so they are valid for this window size alone. Another size
        // here would mean new dumps for all four pages.
        showWithActions(*source, {390, 844});
        tester.pumpAndSettle();
        EXPECT_TRUE(reports.empty()) << "no parameter of the page is coerced";
        EXPECT_TRUE(tester.takeIssues().empty());
        expectGoldenText(base + u".layout", tester.dumpLayout());
    }
}

TEST_F(TileBuildersTest, TheTilesPageChangesItsVariablesAsTheUserTaps)
{
    const Result<QString> source =
        readTextFile(QStringLiteral(RENDER_TEST_DATA "/tiles/tiles_page.quorl"));
    ASSERT_TRUE(source.has_value());
    showWithActions(*source, {390, 844});
    QStringList trace;
    const auto note = [&] {
        // Joins the four variables into one line in the order wifi, sync, theme, opened. A tap
        // that changes a second variable by mistake therefore shows up as well.
        trace << valueToText(valueOf(u"wifi"_qs)) + u' ' + valueToText(valueOf(u"sync"_qs)) + u' ' +
                     valueToText(valueOf(u"theme"_qs)) + u' ' + valueToText(valueOf(u"opened"_qs));
    };
    // Records the state before the first tap, so six entries stand for five taps.
    note();
    tapOn(tileText(u"Wi-Fi"_qs));
    note();
    tapOn(tileText(u"Sync in the background"_qs));
    note();
    tapOn(tileText(u"Dark"_qs));
    note();
    tapOn(tileText(u"Quorl Assistant"_qs));
    note();
    // A locked row must ignore the tap, which is why the last two lines of the trace are equal.
    tapOn(tileText(u"Locked setting"_qs));
    note();
    // Each line differs from the one before in a single variable: wifi turns off, sync turns on,
    // theme becomes dark, opened becomes profile, and the locked row changes nothing. The trailing
    // blank in the first four lines is the separator before a variable that is still empty.
    EXPECT_EQ(trace, (QStringList{u"true false light "_qs, u"false false light "_qs,
                                  u"false true light "_qs, u"false true dark "_qs,
                                  u"false true dark profile"_qs, u"false true dark profile"_qs}));
}

// The feed of tiles as a user meets it: the table and the first posts under the bar, a tapped post
// marked, and at the end of the scroll the collapsed bar over the last post.
TEST_F(TileBuildersTest, TheFeedOfTilesScrollsToItsLastPostAndMarksTheOneTapped)
{
    const Result<QString> source =
        readTextFile(QStringLiteral(RENDER_TEST_DATA "/tiles/feed_tiles_page.quorl"));
    ASSERT_TRUE(source.has_value());
    showWithActions(*source, {390, 844});
    tester.pumpAndSettle();
    const auto shown = [this](const QString& text) {
        // Counts the texts currently in the tree. Posts that have been scrolled away and dropped
        // do not count, which the checks at the end of the list depend on.
        return tester.findAll(tileText(text)).size();
    };
    for (const char* text :
         {"Feed · 0%", "Topic", "Posts", "Tech", "31", "Trip photos from Lisbon"})
        EXPECT_GE(shown(QString::fromUtf8(text)), 1u) << text;
    // The texts shown in list tiles marked selected.
    const auto selectedPosts = [this] {
        // The finder runs its test again on each call, so the lambda reports the selection in the
        // tree of that moment and can be used before and after a tap.
        const tk::Finder selectedTile =
            tk::Finder::byPredicate(u"a selected ListTile"_qs, [](const tk::Element& e) {
                const auto* tile = dynamic_cast<const tk::ListTile*>(&e.view());
                return tile && tile->props().selected;
            });
        QStringList texts;
        for (tk::Element* text :
             tester.findAll(tk::Finder::descendant(selectedTile, tk::Finder::byType<tk::Text>())))
            texts << text->view().shownText().value_or(QString());
        return texts;
    };
    EXPECT_TRUE(selectedPosts().isEmpty());

    // The third post (the first of its title: later posts repeat the six titles).
    tk::Element* third = tester.findAll(tileText(u"Trip photos from Lisbon"_qs)).front();
    // Matches the one element by its address, because the title alone would fit later posts too.
    // The address is valid only while that element is mounted, so nothing may be pumped between
    // the lookup and the tap.
    tapOn(tk::Finder::byPredicate(u"the third post"_qs,
                                  [third](const tk::Element& e) { return &e == third; }));
    // The page stores the index counted from 0, while the tile shows the number counted from 1:
    // index 2 is the post marked "3".
    EXPECT_EQ(valueOf(u"opened"_qs), Value(2));
    EXPECT_EQ(selectedPosts(), (QStringList{u"3"_qs, u"Trip photos from Lisbon"_qs, u"Sport"_qs}));

    // The list's extent is known once its end has been laid out.
    tk::ScrollPosition& position =
        tester.state<tk::ScrollableState>(tk::Finder::byType<tk::Scrollable>())->position();
    // The maximum is an estimate until the last posts have been laid out. Each jump brings more of
    // them in and may move the end further, so the jump is repeated with the new maximum.
    for (int step = 0; step < 5; ++step) {
        position.jumpTo(position.maxScrollExtent());
        tester.pumpAndSettle();
    }
    EXPECT_EQ(shown(u"Feed · 100%"_qs), 1u);
    // The choice itself lives in the variable "opened", so dropping the tile from the tree loses
    // no state.
    EXPECT_TRUE(selectedPosts().isEmpty()) << "the marked post scrolled away and was dropped";
    ASSERT_EQ(shown(u"60"_qs), 1u);
    const tk::Rect bar = tester.globalRect(tk::Finder::byType<tk::SliverAppBar>());
    EXPECT_LT(bar.height(), 180.0) << "the bar collapsed";
    // A negative bottom edge means that the table lies wholly above the top of the window, while
    // its view is still in the tree to be measured.
    EXPECT_LT(tester.globalRect(tk::Finder::byType<tk::DataTable>()).bottom, 0.0)
        << "the table scrolled away above the window";
    EXPECT_GE(tester.globalRect(tileText(u"60"_qs)).top, bar.bottom)
        << "the last post shows below the bar";

    // Posts must still react at the very end of the scroll. The post is known to lie below the
    // bar, so the tap cannot land on the bar, and number 60 reports index 59.
    tapOn(tileText(u"60"_qs));
    EXPECT_EQ(valueOf(u"opened"_qs), Value(59));
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(tester.takeIssues().empty());
}

} // namespace
} // namespace quorl::testing
