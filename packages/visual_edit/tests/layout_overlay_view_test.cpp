/*
 * Drives the layout overlay as a user would, with taps, drags and keys sent through a view tester,
 * and checks what gets selected and which callbacks fire. Each test describes a small page as a
 * list of nodes, and the ratio of view size to guest size sets the scale between pointer positions
 * and node positions. The callbacks only record or answer, so the node list stays as it was even
 * after a committed reorder or a delete. The delete key and the text edit button act on the
 * selected element, so a tap on it has to come first.
 */
#include "visual_edit/layout_overlay_view.h"

#include "visual_edit/layout_overlay_painter.h"

#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/services/key_event.h"
#include "toolkit/widgets/editable_text.h"
#include "toolkit/widgets/icon.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::Literals::StringLiterals;

// Gives a node in guest coordinates, before any scaling to the view. No parent is set here: the
// depth and the place in the list are what tie a Text to the Column before it.
InspectorTreeNode textNode(QString id, QString name, int depth, double top, double height, int line)
{
    InspectorTreeNode n;
    n.id = id;
    n.name = name;
    n.depth = depth;
    n.left = 0;
    n.top = top;
    n.width = 200;
    n.height = height;
    // The column assumes two spaces of indent per level, so a node at depth 1 sits at column 2.
    // The line is what the recording callbacks print, so it has to differ between the nodes of one
    // test.
    n.source = InspectorNodeSource{u"main.quorl"_s, line, 2 * depth, {}, {}};
    return n;
}

// The overlay over a Column of three Texts, designed at 200x600 and shown at half size, driven
// through the toolkit's real pointer and key path.
TEST(LayoutOverlayView, ClickSelectsDragReordersAndDeleteRemovesThroughThePointerPath)
{
    // Declared before the tester so that they outlive it: the config holds a pointer to the
    // selection, and its callbacks capture the list by reference.
    EditSelectionController selection;
    QStringList calls;
    LayoutOverlayConfig config;
    config.nodes = std::make_shared<const std::vector<InspectorTreeNode>>(std::vector{
        textNode(u"c"_s, u"Column"_s, 0, 0, 600, 1), textNode(u"a"_s, u"Text"_s, 1, 0, 200, 2),
        textNode(u"b"_s, u"Text"_s, 1, 200, 200, 3), textNode(u"t"_s, u"Text"_s, 1, 400, 200, 4)});
    config.guestSize = QSizeF(200, 600);
    config.viewSize = QSizeF(100, 300);
    config.editSelection = &selection;
    config.callbacks.onReorder = [&](InspectorNodeSource parent, int from, int to, bool commit) {
        // The last number is the commit flag: 0 marks a step while dragging, 1 the release.
        calls << u"reorder %1 %2->%3 %4"_s.arg(parent.line).arg(from).arg(to).arg(commit);
    };
    config.callbacks.onClearTransient = [&] { calls << u"clear"_s; };
    config.callbacks.onDelete = [&](InspectorNodeSource source) {
        calls << u"delete %1"_s.arg(source.line);
    };

    tk::ViewTester t;
    t.pumpView(tk::make<LayoutOverlay>({.config = config}), tk::Size{100, 300});
    t.pump();
    // At half size the middle Text covers 100 to 200 in the view, so y = 150 is guest position
    // 300, inside "b".
    t.tapAt({50, 150});
    t.pumpAndSettle();
    EXPECT_EQ(selection.surfaceId(), u"live"_s);
    EXPECT_EQ(selection.selectedId(), u"b"_s);

    t.setDragDevice(tk::PointerDeviceKind::mouse);
    // Ends at y = 260, which is guest position 520: past the middle (500) of the last Text, so "b"
    // goes from index 1 to index 2.
    t.dragFrom({50, 150}, {0, 110}, 10);
    t.pumpAndSettle();
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.last(), u"reorder 1 1->2 1"_s) << calls.join(u", "_s).toStdString();
    // The same move must also have been reported uncommitted on the way, otherwise the drag would
    // show no preview before the release.
    EXPECT_TRUE(calls.contains(u"reorder 1 1->2 0"_s)) << calls.join(u", "_s).toStdString();

    // Far from the last tap: the walk starts again at the deepest element.
    t.tapAt({50, 250});
    t.pumpAndSettle();
    EXPECT_TRUE(t.sendKey(tk::LogicalKeyboardKey::del));
    t.pumpAndSettle();
    EXPECT_EQ(calls.last(), u"delete 4"_s);
    // Deleting also drops the selection, which would otherwise name an element that is gone.
    EXPECT_FALSE(selection.selectedId());
}

// A zoomed-out board shows small elements: the pointer's first motion event may already lie on
// the neighbour, and the element grabbed is still the one pressed.
TEST(LayoutOverlayView, ADragGrabsThePressedElementWhenItsFirstMotionLandsOnTheNeighbour)
{
    // No selection controller is set here, so the drag has to find its element from the press
    // alone.
    QStringList calls;
    LayoutOverlayConfig config;
    config.nodes = std::make_shared<const std::vector<InspectorTreeNode>>(std::vector{
        textNode(u"c"_s, u"Column"_s, 0, 0, 200, 1), textNode(u"a"_s, u"Text"_s, 1, 0, 20, 2),
        textNode(u"b"_s, u"Text"_s, 1, 20, 20, 3), textNode(u"t"_s, u"Text"_s, 1, 40, 20, 4)});
    config.guestSize = QSizeF(200, 600);
    config.viewSize = QSizeF(100, 300);
    config.callbacks.onReorder = [&](InspectorNodeSource parent, int from, int to, bool commit) {
        calls << u"reorder %1 %2->%3 %4"_s.arg(parent.line).arg(from).arg(to).arg(commit);
    };
    config.callbacks.onClearTransient = [&] { calls << u"clear"_s; };

    tk::ViewTester t;
    t.pumpView(tk::make<LayoutOverlay>({.config = config}), tk::Size{100, 300});
    t.pump();
    t.setDragDevice(tk::PointerDeviceKind::mouse);
    // Shown at half size the Texts are 10 pixels high; each motion moves 8 pixels.
    t.dragFrom({50, 5}, {0, 32}, 4);
    t.pumpAndSettle();
    ASSERT_FALSE(calls.isEmpty());
    // Index 0 as the start proves that "a" was grabbed; taking the element under the first motion
    // would give 1->2.
    EXPECT_EQ(calls.last(), u"reorder 1 0->2 1"_s) << calls.join(u", "_s).toStdString();
}

// The selected Text's edit button sits above the label that names the selection and leaves it
// readable, also where the element is near the top of the view.
TEST(LayoutOverlayView, TheTextEditButtonLeavesTheSelectionLabelUncovered)
{
    // The two positions leave different room above the element: 120 pixels and only 40, where a
    // button placed above the label has less space.
    for (const double top : {120.0, 40.0}) {
        SCOPED_TRACE(top);
        EditSelectionController selection;
        LayoutOverlayConfig config;
        config.nodes = std::make_shared<const std::vector<InspectorTreeNode>>(std::vector{
            textNode(u"c"_s, u"Column"_s, 0, 0, 300, 1), textNode(u"t"_s, u"Text"_s, 1, top, 30, 2)});
        // Guest and view have the same size, so node positions can be compared with positions on
        // screen without scaling.
        config.guestSize = QSizeF(200, 300);
        config.viewSize = QSizeF(200, 300);
        config.editSelection = &selection;
        tk::ViewTester t;
        t.pumpView(tk::make<LayoutOverlay>({.config = config}), tk::Size{200, 300});
        t.pump();
        t.tapAt({100, top + 15});
        t.pumpAndSettle();
        // The button belongs to the selected Text, so a missed tap must stop the test here rather
        // than show up as a missing icon.
        ASSERT_EQ(selection.selectedId(), u"t"_s);
        const tk::Finder icon = tk::Finder::byType<tk::Icon>();
        ASSERT_EQ(t.findAll(icon).size(), 1u) << "the Text's edit button shows";
        // The button is its icon on a padding of 9.
        const tk::Rect shown = t.globalRect(icon).inflate(9);
        const QRectF button(shown.left, shown.top, shown.width(), shown.height());
        const QRectF selected(0, top, 200, 30);
        // The box comes from the painter's own functions, so the check follows the label if its
        // text or placement changes.
        const QRectF label = LayoutOverlayPainter::labelBox(
            selected, LayoutOverlayPainter::selectionLabel(u"Text"_s, selected, 1));
        // Rectangles that merely share an edge do not intersect, so the button may touch the
        // label.
        EXPECT_FALSE(button.intersects(label))
            << "button " << button.top() << ".." << button.bottom() << ", label " << label.top()
            << ".." << label.bottom();
    }
}

// The text edit opened from the button takes the keys: Shift+Enter breaks the line, Enter
// writes the text.
TEST(LayoutOverlayView, EnterWritesTheEditedTextAndShiftEnterBreaksTheLine)
{
    EditSelectionController selection;
    QStringList committed;
    LayoutOverlayConfig config;
    config.nodes = std::make_shared<const std::vector<InspectorTreeNode>>(std::vector{
        textNode(u"c"_s, u"Column"_s, 0, 0, 300, 1), textNode(u"t"_s, u"Text"_s, 1, 120, 30, 2)});
    config.guestSize = QSizeF(200, 300);
    config.viewSize = QSizeF(200, 300);
    config.editSelection = &selection;
    // Supplies the text the editor opens with. The empty second field means a plain literal, with
    // no translation named above the field.
    config.callbacks.onBeginEdit = [](InspectorNodeSource) -> Task<std::optional<EditTarget>> {
        co_return EditTarget{u"Hi"_s, std::nullopt};
    };
    // Returning true reports the write as done, after which the editor is expected to close.
    config.callbacks.onCommitText = [&](InspectorNodeSource source, QString text) -> Task<bool> {
        committed << u"%1: %2"_s.arg(source.line).arg(text);
        co_return true;
    };
    tk::ViewTester t;
    t.pumpView(tk::make<LayoutOverlay>({.config = config}), tk::Size{200, 300});
    t.pump();
    t.tapAt({100, 135});
    t.pumpAndSettle();
    t.tap(tk::Finder::byType<tk::Icon>());
    // The callbacks are coroutines, so the pump gives the answer time to arrive and the editor
    // time to be built.
    t.pump(Duration::fromMilliseconds(50));
    ASSERT_EQ(t.findAll(tk::Finder::byType<tk::EditableText>()).size(), 1u) << "the editor opens";
    t.sendKey(tk::LogicalKeyboardKey::enter, 0, tk::kShiftModifier);
    t.pump(Duration::fromMilliseconds(50));
    // Shift+Enter must stay inside the field. A commit at this point would close the editor before
    // the second line could be typed.
    EXPECT_TRUE(committed.isEmpty()) << committed.join(u", "_s).toStdString();
    EXPECT_TRUE(t.sendKey(tk::LogicalKeyboardKey::enter));
    t.pump(Duration::fromMilliseconds(50));
    // Exactly one write, so the earlier Shift+Enter did not cause a late one.
    ASSERT_EQ(committed.size(), 1);
    EXPECT_TRUE(committed.front().startsWith(u"2: "_s));
    EXPECT_TRUE(committed.front().contains(u"Hi"_s));
    // Only the presence of the break is checked, not its place, so the test does not depend on
    // where the caret starts.
    EXPECT_TRUE(committed.front().contains(u'\n')) << committed.front().toStdString();
    EXPECT_TRUE(t.findAll(tk::Finder::byType<tk::EditableText>()).empty()) << "the editor closes";
}

// A translated text's editor names the key and locale it writes above the field, as a
// translation in the editor's language.
TEST(LayoutOverlayView, ATranslatedTextsEditorIsLabelledAsATranslation)
{
    // The key and locale part is the same in both cases; only the word before it follows the
    // editor's language.
    const struct {
        const EditorLocalizations* texts;
        QString label;
    } cases[] = {{&EditorLocalizations::english(), u"translation: greeting · en"_s},
                 {&EditorLocalizations::russian(), u"перевод: greeting · en"_s}};
    for (const auto& c : cases) {
        EditSelectionController selection;
        LayoutOverlayConfig config;
        config.nodes = std::make_shared<const std::vector<InspectorTreeNode>>(
            std::vector{textNode(u"c"_s, u"Column"_s, 0, 0, 300, 1),
                        textNode(u"t"_s, u"Text"_s, 1, 120, 30, 2)});
        config.guestSize = QSizeF(200, 300);
        config.viewSize = QSizeF(200, 300);
        config.editSelection = &selection;
        config.callbacks.onBeginEdit = [](InspectorNodeSource) -> Task<std::optional<EditTarget>> {
            // The second field is the label of the translation, ready-made as key and locale. The
            // overlay only has to put the localized word in front.
            co_return EditTarget{u"Hello"_s, u"greeting · en"_s};
        };
        tk::ViewTester t;
        // The scope wraps the overlay because the localized texts are looked up from an enclosing
        // view.
        t.pumpView(tk::make<EditorLocalizationsScope>(
                       {.texts = c.texts, .child = tk::make<LayoutOverlay>({.config = config})}),
                   tk::Size{200, 300});
        t.pump();
        t.tapAt({100, 135});
        t.pumpAndSettle();
        t.tap(tk::Finder::byType<tk::Icon>());
        t.pump(Duration::fromMilliseconds(50));
        ASSERT_EQ(t.findAll(tk::Finder::byType<tk::EditableText>()).size(), 1u);
        EXPECT_FALSE(t.findAll(tk::Finder::byText(c.label)).empty()) << c.label.toStdString();
    }
}

// The in-place editor writes at the size the picked text has on screen (a preview at half size
// shows a 28-pixel line 14 pixels high: type of 9.8), up to its own size for a tall
// paragraph.
TEST(LayoutOverlayView, TheTextEditorTakesThePickedTextsSizeOnScreen)
{
    // Half of 28 is 14 pixels on screen, and 14 × 0.7 = 9.8. Half of 200 is 100, which the same
    // factor would turn into 70, so the limit of 14 applies.
    const struct {
        double height;
        double fontSize;
    } cases[] = {{28, 9.8}, {200, 14}};
    for (const auto& c : cases) {
        EditSelectionController selection;
        LayoutOverlayConfig config;
        config.nodes = std::make_shared<const std::vector<InspectorTreeNode>>(
            std::vector{textNode(u"c"_s, u"Column"_s, 0, 0, 600, 1),
                        textNode(u"t"_s, u"Text"_s, 1, 100, c.height, 2)});
        config.guestSize = QSizeF(200, 600);
        config.viewSize = QSizeF(100, 300);
        config.editSelection = &selection;
        config.callbacks.onBeginEdit = [](InspectorNodeSource) -> Task<std::optional<EditTarget>> {
            co_return EditTarget{u"Hi"_s, std::nullopt};
        };
        tk::ViewTester t;
        t.pumpView(tk::make<LayoutOverlay>({.config = config}), tk::Size{100, 300});
        t.pump();
        // The Text starts at guest 100, which is 50 in the view, and a quarter of its guest height
        // is half its height on screen. The tap therefore hits the middle: y = 57 for the first
        // case and y = 100 for the second.
        t.tapAt({50, 50 + c.height / 4});
        t.pumpAndSettle();
        t.tap(tk::Finder::byType<tk::Icon>());
        t.pump(Duration::fromMilliseconds(50));
        const std::vector<tk::Element*> fields = t.findAll(tk::Finder::byType<tk::EditableText>());
        ASSERT_EQ(fields.size(), 1u) << c.height;
        // The cast relies on the finder, which matched elements by this very view type.
        const auto& field = static_cast<const tk::EditableText&>(fields.front()->view());
        // A style without a font size counts as 0 and fails. The tolerance only absorbs rounding
        // of the scaled product.
        EXPECT_NEAR(field.props().style.fontSize.value_or(0), c.fontSize, 1e-9) << c.height;
    }
}

} // namespace
} // namespace quorl
