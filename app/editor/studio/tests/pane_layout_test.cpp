/*
 * Tables of inputs and expected texts pin down how the studio's panes are ordered, how wide they
 * are and which give way in a narrow window. An order text is parsed into a pane list, the list
 * goes with the window width and some flags into a layout, and the layout is flattened to one line
 * so that a whole result is compared at once. Dragged widths enter the same path as one more
 * input, and the height clamp for the problems area is checked by itself.
 */
#include "editor/studio/pane_layout.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <limits>

namespace quorl {
namespace {

QString names(const std::vector<StudioPane>& order)
{
    QStringList list;
    for (StudioPane pane : order)
        list << studioPaneName(pane);
    return list.join(u',');
}

QString shown(const std::vector<PlacedPane>& panes)
{
    QStringList list;
    for (const PlacedPane& placed : panes)
        list << studioPaneName(placed.pane) + QLatin1Char('=') + QString::number(placed.width);
    return list.join(u' ');
}

TEST(PaneOrderTest, SkipsUnknownAndRepeatedNamesAndAppendsTheMissingOnes)
{
    struct Case {
        const char16_t* text;
        const char* expected;
    };
    // Names are trimmed but must match in lower case: "RIGHT,,chat," keeps just chat, since RIGHT
    // is unknown and the gaps are empty, and the missing tree, preview and right follow in the
    // default order.
    const Case cases[] = {
        {u"", "tree,chat,preview,right"},
        {u"right,tree", "right,tree,chat,preview"},
        {u"tree,tree,x,chat", "tree,chat,preview,right"},
        {u" preview , chat", "preview,chat,tree,right"},
        {u"RIGHT,,chat,", "chat,tree,preview,right"},
        {u"right,preview,chat,tree", "right,preview,chat,tree"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(parsePaneOrder(QString::fromUtf16(c.text))), QLatin1String(c.expected))
            << QString::fromUtf16(c.text).toStdString();
}

TEST(PaneLayoutTest, WidthsAndHiddenPanesByModeAndWindowWidth)
{
    const std::vector<StudioPane> first = parsePaneOrder(u"");
    const std::vector<StudioPane> rightFirst = parsePaneOrder(u"right,tree");
    struct Case {
        const char* name;
        PaneLayoutInput input;
        const char* expected;
    };
    // The standard widths are tree 240, chat 360 and right 480, and the preview gets the rest:
    // 1600 - 1080 = 520. A side pane goes when the preview would fall below 320, so 1400 fits
    // exactly and 1399 drops the chat, leaving 1399 - 720 = 679. At 1000 the tree goes too,
    // because 240 + 480 + 320 = 1040.
    const Case cases[] = {
        {"wide developer window",
         {first, 1600, false, false},
         "tree=240 chat=360 preview=520 right=480"},
        {"the order text's order",
         {rightFirst, 1600, false, false},
         "right=480 tree=240 chat=360 preview=520"},
        {"designer mode hides the tree",
         {first, 1600, true, false},
         "chat=360 preview=760 right=480"},
        {"a collapsed right panel", {first, 1600, false, true}, "tree=240 chat=360 preview=1000"},
        {"exactly room for the preview's minimum",
         {first, 1400, false, false},
         "tree=240 chat=360 preview=320 right=480"},
        {"narrow: the chat goes first",
         {first, 1399, false, false},
         "tree=240 preview=679 right=480"},
        {"narrower: then the tree", {first, 1000, false, false}, "preview=520 right=480"},
        {"narrow designer window keeps the chat while it fits",
         {first, 1160, true, false},
         "chat=360 preview=320 right=480"},
        {"too narrow for the right panel: it narrows",
         {first, 400, false, false},
         "preview=0 right=400"},
        {"no width at all", {first, -10, false, false}, "preview=0 right=0"},
        {"an empty order is the first order",
         {{}, 1600, false, false},
         "tree=240 chat=360 preview=520 right=480"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(layoutPanes(c.input)), QLatin1String(c.expected)) << c.name;
}

TEST(PaneLayoutTest, TheChatKeyAndDraggedWidthsChangeTheLayout)
{
    const std::vector<StudioPane> first = parsePaneOrder(u"");
    PaneLayoutInput input{first, 1600, false, false};
    input.chatHidden = true;
    EXPECT_EQ(shown(layoutPanes(input)), QLatin1String("tree=240 preview=880 right=480"))
        << "a hidden chat stays hidden though the order names it";

    input.chatHidden = false;
    // With both drags, 300 + 360 + 600 leaves 340 of 1600, still above the preview's 320. At 1500
    // only 240 would be left, so the chat drops and the preview takes 1500 - 900 = 600.
    input.sizes = withPaneSize(input.sizes, StudioPane::Tree, 300);
    input.sizes = withPaneSize(input.sizes, StudioPane::Right, 600);
    EXPECT_EQ(shown(layoutPanes(input)), QLatin1String("tree=300 chat=360 preview=340 right=600"));
    // Wider panes leave the preview less room, so the chat goes sooner.
    input.windowWidth = 1500;
    EXPECT_EQ(shown(layoutPanes(input)), QLatin1String("tree=300 preview=600 right=600"));
}

TEST(PaneLayoutTest, ADraggedWidthKeepsAMinimumAndThePreviewHasNone)
{
    const StudioPaneSizes first;
    EXPECT_EQ(withPaneSize(first, StudioPane::Chat, 20).chat, StudioPaneSizes::kMinimum);
    // NaN compares false with every number, so a plain clamp could let it through; it has to come
    // out as the minimum.
    EXPECT_EQ(withPaneSize(first, StudioPane::Chat, std::numeric_limits<double>::quiet_NaN()).chat,
              StudioPaneSizes::kMinimum);
    // The preview takes what the others leave, so it has no width of its own and setting one
    // returns the sizes unchanged.
    EXPECT_EQ(withPaneSize(first, StudioPane::Preview, 900), first);
    EXPECT_EQ(paneSize(first, StudioPane::Preview), std::nullopt);
    EXPECT_EQ(paneSize(first, StudioPane::Right), StudioPaneWidths::kRight);
}

TEST(ProblemsHeightTest, ClampsBetween120AndTwoThirdsOfTheRoom)
{
    struct Case {
        double stored;
        double available;
        double expected;
    };
    // The cap of two thirds beats the minimum of 120: with 150 available the answer is 100.
    // Infinity is not cut to 400, the cap for a room of 600, but falls back to 120.
    const Case cases[] = {
        {200, 900, 200}, {50, 900, 120},  {900, 600, 400},
        {400, 600, 400}, {200, 150, 100}, {std::numeric_limits<double>::infinity(), 600, 120},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clampProblemsHeight(c.stored, c.available), c.expected)
            << c.stored << " in " << c.available;
}

} // namespace
} // namespace quorl
