/*
 * Tests the layers panel against a real EditSelectionController, which stands between the panel
 * and the surface that owns the element tree. A surface publishes its id, nodes and selection, and
 * the panel draws one row for each node. Taps and keys travel the other way as requests on the
 * controller, and the selection moves on only when the surface publishes again. The tests play the
 * surface's part, so they publish by hand and pump a frame before looking at rows.
 */
#include "visual_edit/layers_panel_widget.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editing/edit_selection_controller.h"

#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/golden/image_golden.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::Literals::StringLiterals;

// Leaves the geometry and source at their defaults, since these tests set only the id, name, depth
// and visual flag of a row.
InspectorTreeNode layer(QString id, QString name, int depth, bool nonVisual = false)
{
    InspectorTreeNode made;
    made.id = std::move(id);
    made.name = std::move(name);
    made.depth = depth;
    made.nonVisual = nonVisual;
    return made;
}

// Lists the nodes in preorder, with nesting expressed by depth alone: d lies three levels deep
// under a, b and c, while e and f return to depth 1 as siblings of b. Row e is the one non-visual
// entry.
InspectorNodeList tree()
{
    return std::make_shared<const std::vector<InspectorTreeNode>>(std::vector<InspectorTreeNode>{
        layer(u"a"_s, u"Scaffold"_s, 0), layer(u"b"_s, u"Column"_s, 1),
        layer(u"c"_s, u"Padding"_s, 2), layer(u"d"_s, u"Text 'Hello'"_s, 3),
        layer(u"e"_s, u"Variable count"_s, 1, true), layer(u"f"_s, u"ElevatedButton"_s, 1)});
}

class LayersPanelTest : public ::testing::Test {
protected:
    // The default height of 220 has room for six rows of 22, which need 132, so the rows can be
    // looked up without scrolling.
    void show(tk::Size size = {280, 220})
    {
        tester.pumpView(EditorThemeScope::wrap(
                            QuorlEditorTheme::dark(),
                            tk::make<tk::ColoredBox>(
                                {.color = QuorlEditorTheme::dark().colors().backgroundSurface,
                                 .child = tk::make<LayersPanelWidget>(
                                     {.editSelection = selection,
                                      .emptyText = layersEmptyText(false)})})),
                        size);
        tester.pump();
    }

    // The Text view of a name (not the RichText it builds).
    tk::Rect nameRect(const QString& name)
    {
        // The cast to Text matters because a search by the string alone could also meet the
        // RichText below it. The name is captured by value, so the predicate does not depend on
        // the caller's string.
        return tester.globalRect(tk::Finder::byPredicate(name, [name](const tk::Element& e) {
            const auto* text = dynamic_cast<const tk::Text*>(&e.view());
            return text && text->props().data == name;
        }));
    }

    // Row keys derive from the node id, so two rows with equal names can still be told apart.
    tk::Rect rowRect(const QString& id)
    {
        return tester.globalRect(tk::Finder::byKey(Value(LayersPanelWidget::rowKey(id))));
    }

    // Declared before the tester, so the tester and its views are destroyed first.
    std::shared_ptr<EditSelectionController> selection =
        std::make_shared<EditSelectionController>();
    tk::ViewTester tester;
};

TEST_F(LayersPanelTest, ShowsOnlyTheEmptyStateBeforeAnythingWasPublished)
{
    show();
    EXPECT_FALSE(tester.findAll(tk::Finder::byText(u"Select an element in the preview"_s)).empty());
    EXPECT_TRUE(tester.findAll(tk::Finder::byType<tk::ListView>()).empty());
    // The flag chooses the language: true gives the Russian text, while show() passes false for
    // the English one found above.
    EXPECT_EQ(layersEmptyText(true), u"Выберите элемент в превью"_s);
}

TEST_F(LayersPanelTest, IndentsByDepthAndFollowsEveryPublication)
{
    show();
    selection->publish(u"live"_s, tree(), u"b"_s);
    tester.pump();
    ASSERT_TRUE(tester.element(tk::Finder::byKey(Value(LayersPanelWidget::rowKey(u"d"_s)))));
    EXPECT_DOUBLE_EQ(rowRect(u"d"_s).height(), 22);
    EXPECT_DOUBLE_EQ(layerRowIndent(3), 54);
    // The row's first drawn part, its 5 px dot, starts after the indent; 6 px on, the name.
    const tk::Rect text = nameRect(u"Text 'Hello'"_s);
    // The name begins 65 px into the row: 54 of indent at depth 3, 5 for the dot and 6 of gap.
    EXPECT_DOUBLE_EQ(text.left - rowRect(u"d"_s).left, 54 + 5 + 6);
    const tk::Rect column = nameRect(u"Column"_s);
    // Depth 3 against depth 1 leaves two indent steps; the dot and gap cancel out in the
    // difference.
    EXPECT_DOUBLE_EQ(text.left - column.left, 2 * kLayerIndentStep);

    // A tree that shrinks while shown drops its rows.
    selection->publish(u"live"_s,
                       std::make_shared<const std::vector<InspectorTreeNode>>(
                           std::vector<InspectorTreeNode>{layer(u"a"_s, u"Scaffold"_s, 0)}),
                       u"a"_s);
    tester.pump();
    EXPECT_TRUE(tester.findAll(tk::Finder::byKey(Value(LayersPanelWidget::rowKey(u"d"_s)))).empty());
    EXPECT_TRUE(tester.element(tk::Finder::byKey(Value(LayersPanelWidget::rowKey(u"a"_s)))));
}

TEST_F(LayersPanelTest, ATapAsksTheSurfaceThatPublishedToSelect)
{
    show();
    // Publishes without a selection and under an id other than "live", so a panel that addressed a
    // fixed surface would fail here.
    selection->publish(u"board-home"_s, tree(), std::nullopt);
    tester.pump();
    tester.tap(tk::Finder::byKey(Value(LayersPanelWidget::rowKey(u"c"_s))));
    // The serial counts requests, so 1 means that the tap caused exactly one.
    EXPECT_EQ(selection->requestSerial(), 1);
    EXPECT_EQ(selection->requestSurfaceId(), u"board-home"_s) << "the artboard, not \"live\"";
    EXPECT_EQ(selection->requestedId(), u"c"_s);
}

TEST_F(LayersPanelTest, TheArrowKeysHomeAndEndSelectRowsOfTheFocusedList)
{
    show();
    selection->publish(u"live"_s, tree(), std::nullopt);
    tester.pump();
    // The tap only requests b. The publication below makes b the selected row, and the arrow steps
    // start from there.
    tester.tap(tk::Finder::byKey(Value(LayersPanelWidget::rowKey(u"b"_s))));
    tester.pump();
    // The surface answers by publishing its new selection.
    selection->publish(u"live"_s, selection->nodes(), selection->requestedId());
    tester.pump();

    // Completes one round trip: the key produces a request, the publication confirms it, and the
    // pump lets the panel see the new selection before the next key. Without the confirmation, the
    // next arrow would start from the old row.
    const auto stepTo = [&](std::uint64_t key) {
        EXPECT_TRUE(tester.sendKey(key));
        tester.pump();
        selection->publish(u"live"_s, selection->nodes(), selection->requestedId());
        tester.pump();
        return selection->requestedId().value_or(QString());
    };
    using Keys = tk::LogicalKeyboardKey;
    EXPECT_EQ(stepTo(Keys::arrowDown), u"c"_s);
    EXPECT_EQ(stepTo(Keys::arrowUp), u"b"_s);
    EXPECT_EQ(stepTo(Keys::end), u"f"_s);
    // Taken after End has been confirmed, so an unchanged serial shows that Down on the last row
    // sends nothing. The requested id alone could not show this, as it would be f either way.
    const int serial = selection->requestSerial();
    EXPECT_EQ(stepTo(Keys::arrowDown), u"f"_s) << "the last row stays";
    EXPECT_EQ(selection->requestSerial(), serial) << "no request for the row already selected";
    EXPECT_EQ(stepTo(Keys::home), u"a"_s);
}

TEST_F(LayersPanelTest, MatchesItsGoldenWithASelectedAndANonVisualRow)
{
    // Six rows of 22 px need 132, so the image height of 160 shows the whole tree, including the
    // selected c and the non-visual e.
    show({280, 160});
    selection->publish(u"live"_s, tree(), u"c"_s);
    tester.pump();
    // The directory macro must expand to a string literal, because QStringLiteral accepts nothing
    // else.
    const tk::GoldenResult result = tk::matchesGolden(
        tester.captureImage(), QStringLiteral(VISUAL_EDIT_GOLDEN_DIR), u"layers_panel_dark"_s);
    EXPECT_TRUE(result.matches) << qPrintable(result.message);
}

} // namespace
} // namespace quorl
