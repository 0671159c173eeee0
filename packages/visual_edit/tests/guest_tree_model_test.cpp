/*
 * Checks the tree model without any view: which rows are visible, where the cursor stands, what is
 * selected and when to scroll. The fixture joins a real bus to the model and records highlight
 * requests and scroll calls. The model is told of a changed selection by calling onBusChanged
 * directly, so each test decides when it reacts.
 */
#include "visual_edit/guest_tree_model.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::Literals::StringLiterals;

InspectorTreeNode node(QString id, int depth)
{
    InspectorTreeNode n;
    n.id = id;
    n.name = id;
    n.depth = depth;
    return n;
}

// Nodes A, B, C, D of depths 0, 1, 2, 1.
class GuestTreeModelTest : public ::testing::Test {
protected:
    // The body runs after the members are initialised, so the model is built on an empty bus and
    // must pick up nodes set later.
    GuestTreeModelTest()
    {
        bus.setData({node(u"A"_s, 0), node(u"B"_s, 1), node(u"C"_s, 2), node(u"D"_s, 1)}, {},
                    std::nullopt);
        bus.onHighlight = [this](QString id) -> Task<> {
            highlighted << id;
            co_return;
        };
    }

    // Maps the visible indices back to node ids, so the checks read as tree rows.
    QStringList rows() const
    {
        QStringList ids;
        for (int i : model.visibleNodes())
            ids << bus.nodes()[std::size_t(i)].id;
        return ids;
    }

    // The bus and the lists come before the model, which is built on the bus and scrolls into a
    // list, so they are destroyed after it.
    GuestInspectorBus bus;
    QStringList highlighted;
    std::vector<int> scrolls;
    GuestTreeModel model{bus, {{}, [this](int row) { scrolls.push_back(row); }}};
};

TEST_F(GuestTreeModelTest, CollapsingHidesTheSubtreeAndPutsTheCursorOnTheNode)
{
    model.toggleCollapse(1);
    EXPECT_EQ(rows(), (QStringList{u"A"_s, u"B"_s, u"D"_s}));
    EXPECT_EQ(model.cursor(), 1);
    EXPECT_FALSE(bus.selectedId());
    model.toggleCollapse(1);
    EXPECT_EQ(rows().size(), 4);
}

TEST_F(GuestTreeModelTest, ArrowsMoveSelectExpandAndGoToTheParent)
{
    // With no cursor yet, up lands on the first row and selects it, hence the "A" that opens the
    // highlighted list below.
    EXPECT_TRUE(model.onKey(TreeKey::up));
    EXPECT_EQ(model.cursor(), 0);
    model.select(2);
    EXPECT_TRUE(model.onKey(TreeKey::left));
    EXPECT_EQ(model.cursor(), 1);
    EXPECT_EQ(bus.selectedId(), u"B"_s);
    EXPECT_EQ(highlighted, (QStringList{u"A"_s, u"C"_s, u"B"_s}));

    // "B" is expanded, so left collapses it and does not move to its parent.
    EXPECT_TRUE(model.onKey(TreeKey::left));
    EXPECT_EQ(rows(), (QStringList{u"A"_s, u"B"_s, u"D"_s}));
    EXPECT_TRUE(model.onKey(TreeKey::right));
    EXPECT_EQ(rows().size(), 4);

    model.select(3);
    // "D" is a leaf: the key is taken, but the cursor stays.
    EXPECT_TRUE(model.onKey(TreeKey::right));
    EXPECT_EQ(model.cursor(), 3);
    EXPECT_FALSE(model.onKey(TreeKey::other));
}

TEST_F(GuestTreeModelTest, FollowsTheBusButNotIntoACollapsedAncestor)
{
    bus.setSelectedId(u"D"_s);
    model.onBusChanged();
    EXPECT_EQ(model.cursor(), 3);
    EXPECT_EQ(scrolls, std::vector<int>{3});
    model.toggleCollapse(1);
    bus.setSelectedId(u"C"_s);
    model.onBusChanged();
    // The selected "C" is hidden under "B", so no row is current and "B" stays collapsed.
    EXPECT_EQ(model.cursor(), -1);
    EXPECT_EQ(rows().size(), 3);
}

TEST_F(GuestTreeModelTest, ScrollsOnlyWhenTheRowIsOutOfViewAndWidensForDeepRows)
{
    // Rows are 22 high. Row 10 ends at 242, so a viewport of 100 scrolls to 142; row 2 spans 44 to
    // 66 and needs nothing; row 30 would need 582 but is held to the maximum of 50.
    EXPECT_EQ(GuestTreeModel::ensureVisibleOffset(0, 44, 100, 500), 0.0);
    EXPECT_EQ(GuestTreeModel::ensureVisibleOffset(10, 0, 100, 500), 22 * 11 - 100.0);
    EXPECT_FALSE(GuestTreeModel::ensureVisibleOffset(2, 0, 100, 500));
    EXPECT_EQ(GuestTreeModel::ensureVisibleOffset(30, 0, 100, 50), 50.0);

    std::vector<InspectorTreeNode> deep;
    for (int d = 0; d <= 10; ++d)
        deep.push_back(node(QString::number(d), d));
    bus.setData(deep, {}, std::nullopt);
    // The deepest row sets the width, so 200 available and no known width give the same result.
    EXPECT_EQ(model.stripWidth(200.0), 416.0);
    EXPECT_EQ(model.stripWidth(std::nullopt), 416.0);
}

} // namespace
} // namespace quorl
