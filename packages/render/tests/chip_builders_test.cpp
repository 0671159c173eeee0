// The chips through the page pipeline: no label, no chip; a filter chip reports its new state
// and shows the checkmark only once the document's variable says so; delete handlers only where
// "onDeleted" is given; press actions reach the handler above the chip.

#include "frame_test_support.h"

#include "toolkit/material/chip.h"

namespace quorl::testing {
namespace {

class ChipBuildersTest : public FramePageTest {};

TEST_F(ChipBuildersTest, AChipWithoutALabelIsTheEmptyBox)
{
    // Neither child fills the label slot: one carries the avatar id and the other has no id, so
    // the second text must not be taken for a label.
    for (const char* chip : {"Chip", "ChoiceChip", "FilterChip", "InputChip", "ActionChip"}) {
        showPage(u"Align alignment:topLeft\n  %1 key:'chip'\n    Text 'A' id:avatar\n"
                 "    Text 'not a label'"_qs.arg(QString::fromUtf8(chip)));
        EXPECT_TRUE(tester.findAll(tk::Finder::byType<tk::RawChip>()).empty()) << chip;
        // Align passes loose constraints down, which lets the empty box really measure 0 x 0;
        // tight ones would stretch it.
        EXPECT_EQ(rectOf(u"chip"_qs).size(), (tk::Size{0, 0})) << chip;
    }
}

TEST_F(ChipBuildersTest, AFilterChipReportsItsNewStateAndWaitsForTheVariable)
{
    // The handler writes only to heard and leaves on alone, so after the tap heard is true while
    // selected still reads false from the variable.
    showPage(u"@on:false\n@heard:null\nAlign alignment:topLeft\n"
             "  FilterChip selected:$on onSelected:(selected) {heard = selected} key:'chip'\n"
             "    Text 'Unread' id:label"_qs);
    tapKey(u"chip"_qs);
    EXPECT_EQ(valueOf(u"heard"_qs), Value(true));
    EXPECT_FALSE(viewsOf<tk::FilterChip>().at(0)->props().selected);
    EXPECT_FALSE(viewsOf<tk::RawChip>().at(0)->props().selected);

    set(u"on"_qs, Value(true));
    EXPECT_TRUE(viewsOf<tk::RawChip>().at(0)->props().selected);
    // The reported value is the opposite of the current selected state: with on now true, the same
    // tap reports false.
    tapKey(u"chip"_qs);
    EXPECT_EQ(valueOf(u"heard"_qs), Value(false));
}

TEST_F(ChipBuildersTest, OnlyOnDeletedGivesADeleteHandler)
{
    // The first chip has a deleteIcon but no onDeleted, so the icon alone must not create a
    // handler. The other two give onDeleted as a function and as an action name, and both forms
    // count. Tapping the second chip's icon takes deleted from 0 to 1.
    showPage(u"@deleted:0\nColumn\n"
             "  Chip key:'plain'\n    Text 'Plain' id:label\n    Text 'x' id:deleteIcon\n"
             "  Chip onDeleted:() {deleted = deleted + 1} key:'deletable'\n"
             "    Text 'Tag' id:label\n    Text 'x' id:deleteIcon key:'delete'\n"
             "  InputChip onDeleted:'remove'\n    Text 'Input' id:label"_qs);
    const auto chips = viewsOf<tk::RawChip>();
    ASSERT_EQ(chips.size(), 3u);
    EXPECT_FALSE(chips[0]->props().onDeleted);
    EXPECT_TRUE(chips[1]->props().onDeleted);
    EXPECT_TRUE(chips[2]->props().onDeleted);
    tapKey(u"delete"_qs);
    EXPECT_EQ(valueOf(u"deleted"_qs), Value(1));
}

TEST_F(ChipBuildersTest, PressActionsReachTheHandlerAboveTheChip)
{
    showPage(u"Column\n"
             "  ActionChip onPressed:'refresh' key:'action'\n    Text 'Refresh' id:label\n"
             "  InputChip onPressed:'open' key:'input'\n    Text 'Open' id:label"_qs);
    tapKey(u"action"_qs);
    tapKey(u"input"_qs);
    // Comparing the whole list checks the order too, and that each tap delivered its action
    // exactly once.
    EXPECT_EQ(heardActions, (QStringList{u"refresh"_qs, u"open"_qs}));
}

} // namespace
} // namespace quorl::testing
