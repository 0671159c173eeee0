/*
 * Drives the overlay's state object without any view: tests feed it pointer, key and tree updates
 * and read back its state and the edit intents it emits. Overlay bundles the state with a
 * Recorder, whose callbacks turn each intent into a line of text. A drag goes from panStart
 * through panUpdate to panEnd; intents during the move end in 0 for a preview, and the release
 * sends the last one again with 1. Elements appear in the lines by source line number, so the
 * trees give each node a distinct one.
 */
#include "visual_edit/layout_overlay_state.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::Literals::StringLiterals;

// Positions are absolute and in design units, not relative to the parent. The line number serves
// as the node's identity in the recorded calls, while the column merely follows the depth.
InspectorTreeNode node(QString id, QString name, int depth, double left, double top,
                       double width, double height, int line, QString file = u"main.quorl"_s)
{
    InspectorTreeNode n;
    n.id = id;
    n.name = name;
    n.depth = depth;
    n.left = left;
    n.top = top;
    n.width = width;
    n.height = height;
    n.source = InspectorNodeSource{file, line, 2 * depth, {}, {}};
    return n;
}

// The list is shared and const, so a refreshed tree is passed as a new list instead of a change to
// the old one.
InspectorNodeList list(std::vector<InspectorTreeNode> nodes)
{
    return std::make_shared<const std::vector<InspectorTreeNode>>(std::move(nodes));
}

// A Column of three 100-high Texts, shown at its design size.
InspectorNodeList columnOfThree()
{
    return list({node(u"c"_s, u"Column"_s, 0, 0, 0, 100, 300, 1), node(u"a"_s, u"Text"_s, 1, 0, 0, 100, 100, 2),
                 node(u"b"_s, u"Text"_s, 1, 0, 100, 100, 100, 3),
                 node(u"t"_s, u"Text"_s, 1, 0, 200, 100, 100, 4)});
}

// Records every intent as a line.
struct Recorder {
    // Grows over the whole test, so many checks look only at the last entry.
    QStringList calls;

    // Only the line is recorded; in columnOfThree that makes 1 the Column and 2, 3 and 4 its
    // children.
    static QString at(const InspectorNodeSource& source) { return QString::number(source.line); }

    // The lambdas capture this, so the Recorder must stay at its address for as long as the state
    // can call them.
    LayoutOverlayCallbacks callbacks(bool withDuplicateInto = false)
    {
        LayoutOverlayCallbacks c;
        c.onReorder = [this](InspectorNodeSource parent, int from, int to, bool commit) {
            calls << QStringLiteral("reorder %1 %2->%3 %4").arg(at(parent)).arg(from).arg(to).arg(commit);
        };
        c.onReparent = [this](InspectorNodeSource e, InspectorNodeSource p, int index, bool commit) {
            calls << QStringLiteral("reparent %1 into %2 at %3 %4").arg(at(e), at(p)).arg(index).arg(commit);
        };
        // Left empty unless asked for, because the presence of this callback decides whether an
        // Alt drag can duplicate into another parent.
        if (withDuplicateInto)
            c.onDuplicateInto = [this](InspectorNodeSource e, InspectorNodeSource p, int index,
                                       bool commit) {
                calls << QStringLiteral("duplicateInto %1 into %2 at %3 %4").arg(at(e), at(p)).arg(index).arg(commit);
            };
        c.onClearTransient = [this] { calls << QStringLiteral("clear"); };
        c.onDuplicate = [this](InspectorNodeSource e) { calls << QStringLiteral("duplicate ") + at(e); };
        c.onDelete = [this](InspectorNodeSource e) { calls << QStringLiteral("delete ") + at(e); };
        c.onSetPadding = [this](InspectorNodeSource e, EdgeInsets d, bool commit) {
            calls << QStringLiteral("padding %1 %2 %3 %4 %5 %6").arg(at(e)).arg(d.left).arg(d.top).arg(d.right).arg(d.bottom).arg(commit);
        };
        c.onStackMove = [this](InspectorNodeSource e, QPointF p, bool commit) {
            calls << QStringLiteral("stack %1 %2,%3 %4").arg(at(e)).arg(p.x()).arg(p.y()).arg(commit);
        };
        c.onCommitText = [this](InspectorNodeSource e, QString text) -> Task<bool> {
            calls << QStringLiteral("text %1 %2").arg(at(e), text);
            co_return true;
        };
        // Reads beginEditResult at the time of the call, so a test can change the answer between
        // two edits. It returns without waiting, which lets the tests inspect the state directly
        // after beginTextEdit.
        c.onBeginEdit = [this](InspectorNodeSource) -> Task<std::optional<EditTarget>> {
            co_return beginEditResult;
        };
        c.onUndo = [this] { calls << QStringLiteral("undo"); };
        c.onRedo = [this] { calls << QStringLiteral("redo"); };
        c.onOpenSource = [this](QString file, int line) {
            calls << QStringLiteral("open %1:%2").arg(file).arg(line);
        };
        return c;
    }

    // Empty by default, meaning that the text cannot be edited in place.
    std::optional<EditTarget> beginEditResult;
};

struct Overlay {
    // The default view and design sizes are equal, giving scale 1, so pointer positions and node
    // coordinates coincide unless a test says otherwise.
    explicit Overlay(InspectorNodeList nodes, QSizeF view = QSizeF(100, 300),
                     std::optional<QSizeF> design = QSizeF(100, 300),
                     EditSelectionController* selection = nullptr, QString surface = u"live"_s,
                     bool withDuplicateInto = false)
        : state(config(std::move(nodes), view, design, selection, std::move(surface),
                       withDuplicateInto),
                LayoutOverlayHooks{})
    {}

    // Also used after construction to build a complete replacement config, since update() takes
    // the whole config and not only the nodes.
    LayoutOverlayConfig config(InspectorNodeList nodes, QSizeF view, std::optional<QSizeF> design,
                               EditSelectionController* selection, QString surface,
                               bool withDuplicateInto)
    {
        LayoutOverlayConfig c;
        c.nodes = std::move(nodes);
        c.viewSize = view;
        c.guestSize = design;
        c.editSelection = selection;
        c.surfaceId = std::move(surface);
        c.callbacks = recorder.callbacks(withDuplicateInto);
        return c;
    }

    // Presses at `from` and moves to each point in turn.
    void drag(QPointF from, std::initializer_list<QPointF> points)
    {
        // The delta passed along is the step from the previous point, not the distance from the
        // press. The pointer stays down at the end, so a test that wants a commit must call panEnd
        // itself.
        state.panStart(from);
        QPointF last = from;
        for (QPointF p : points) {
            state.panUpdate(p, p - last);
            last = p;
        }
    }

    // Must stay declared before state: members are initialised in this order, and building the
    // state's config already takes callbacks from the recorder. Destruction runs the other way, so
    // the state goes first.
    Recorder recorder;
    LayoutOverlayState state;
};

TEST(LayoutOverlayDrag, StartsAfterFourPixelsWithOneChoiceThatRevertsOverItsOwnPlace)
{
    Overlay overlay(columnOfThree());
    // Distances of 1 and 3 px stay pending; the move to 154 makes 4 and begins the session. The
    // Text is then still over its own place, so the only intent is a clear and no reorder.
    overlay.drag({50, 150}, {{50, 151}, {50, 153}});
    EXPECT_TRUE(overlay.recorder.calls.isEmpty());
    EXPECT_TRUE(overlay.state.pending());
    overlay.state.panUpdate({50, 154}, {0, 1});
    EXPECT_EQ(overlay.recorder.calls, QStringList{u"clear"_s});
    ASSERT_TRUE(overlay.state.session());
    EXPECT_EQ(overlay.state.paintInput().ghostLabel, QString(u"Text"_s));
}

TEST(LayoutOverlayDrag, ReordersBelowTheThirdChildAndClearsWhenMovedBack)
{
    Overlay overlay(columnOfThree());
    // The dragged Text is child 1. At 260 the pointer is past the last child's middle at 250,
    // which is slot 3 counted with the dragged child in place; once that child is taken out, it
    // becomes index 2.
    overlay.drag({50, 150}, {{50, 154}, {50, 260}});
    EXPECT_EQ(overlay.recorder.calls, (QStringList{u"clear"_s, u"reorder 1 1->2 0"_s}));
    // Back over its own place there is nothing to move, so the preview is withdrawn with a clear
    // instead of a reorder from 1 to 1.
    overlay.state.panUpdate({50, 150}, {0, -110});
    EXPECT_EQ(overlay.recorder.calls.last(), u"clear"_s);
    overlay.state.panUpdate({50, 262}, {0, 112});
    overlay.state.panEnd();
    EXPECT_EQ(overlay.recorder.calls.last(), u"reorder 1 1->2 1"_s);
    EXPECT_FALSE(overlay.state.session());
    EXPECT_FALSE(overlay.state.paintInput().ghostRect);
}

TEST(LayoutOverlayDrag, MovesTheLastChildUpAndWritesItEvenWhenTheTransientTreeArrivesMidDrag)
{
    Overlay overlay(columnOfThree());
    // The first step of 5 px starts the drag. At 120 the pointer lies between the middles of the
    // other two children, 50 and 150, so the last child goes from 2 to 1.
    overlay.drag({50, 250}, {{50, 245}, {50, 120}});
    EXPECT_EQ(overlay.recorder.calls.last(), u"reorder 1 2->1 0"_s);
    // The transient render reports the reordered tree while the pointer is still down.
    overlay.state.update(overlay.config(
        list({node(u"c"_s, u"Column"_s, 0, 0, 0, 100, 300, 1),
              node(u"a"_s, u"Text"_s, 1, 0, 0, 100, 100, 2),
              node(u"t"_s, u"Text"_s, 1, 0, 100, 100, 100, 3),
              node(u"b"_s, u"Text"_s, 1, 0, 200, 100, 100, 4)}),
        QSizeF(100, 300), QSizeF(100, 300), nullptr, u"live"_s, false));
    // In the preview tree the dragged Text already sits at index 1. Measured against that tree,
    // the move would look finished and nothing would be written; the drag therefore keeps the
    // indices from its start, and the release still says 2->1.
    overlay.state.panUpdate({50, 118}, {0, -2});
    overlay.state.panEnd();
    EXPECT_EQ(overlay.recorder.calls.last(), u"reorder 1 2->1 1"_s)
        << overlay.recorder.calls.join(u" | "_s).toStdString();
}

TEST(LayoutOverlayDrag, HysteresisKeepsTheSlotForFivePixelsAndGivesWayAtEight)
{
    Overlay overlay(columnOfThree());
    overlay.drag({50, 150}, {{50, 154}, {50, 260}});
    // This index counts slots with the dragged child still in the list, so it is 3 where the
    // recorded reorder says 2.
    ASSERT_EQ(overlay.state.dropTarget()->index, 3);
    // The last child's middle at 250 divides slots 2 and 3. At 245 the pointer is 5 px past it and
    // the slot holds; at 242 it is 8 px past it and the slot changes. The margin stops the target
    // from flickering around the middle.
    overlay.state.panUpdate({50, 245}, {0, -15});
    EXPECT_EQ(overlay.state.dropTarget()->index, 3);
    overlay.state.panUpdate({50, 242}, {0, -3});
    EXPECT_EQ(overlay.state.dropTarget()->index, 2);
}

TEST(LayoutOverlayDrag, ReleaseBeforeFourPixelsDoesNothing)
{
    Overlay overlay(columnOfThree());
    // Two pixels each way make a distance of about 2.8, below the threshold of 4.
    overlay.drag({50, 150}, {{52, 152}});
    overlay.state.panEnd();
    EXPECT_TRUE(overlay.recorder.calls.isEmpty());
    EXPECT_FALSE(overlay.state.pending());
}

TEST(LayoutOverlayDrag, NestedRowOfTheDraggedElementIsNeverATarget)
{
    // Column > [Text, Row > [Text]]: the Row is dragged by its free part and moved over itself.
    Overlay column(list({node(u"c"_s, u"Column"_s, 0, 0, 0, 200, 200, 1),
                         node(u"a"_s, u"Text"_s, 1, 0, 0, 200, 100, 2),
                         node(u"r"_s, u"Row"_s, 1, 0, 100, 200, 100, 3),
                         node(u"r1"_s, u"Text"_s, 2, 0, 100, 50, 100, 4)}),
                   QSizeF(200, 200), QSizeF(200, 200));
    // At x = 150 the press misses the inner Text, which ends at 50, and so picks up the Row
    // itself.
    column.drag({150, 150}, {{150, 130}});
    ASSERT_TRUE(column.state.session());
    EXPECT_EQ(column.state.session()->id, u"r"_s);
    ASSERT_TRUE(column.state.dropTarget());
    EXPECT_EQ(column.state.dropTarget()->source.line, 1);
    // This point lies over the Row's own Text. The Row and its contents are passed over as
    // targets, since an element cannot be put inside itself, and the Column stays the target.
    column.state.panUpdate({20, 150}, {-130, 20});
    EXPECT_EQ(column.state.dropTarget()->source.line, 1);
}

TEST(LayoutOverlayDrag, MovingIntoAnotherColumnReparentsAndAltOnABoardCellDuplicates)
{
    auto twoColumns = [] {
        return list({node(u"row"_s, u"Row"_s, 0, 0, 0, 200, 100, 1),
                     node(u"l"_s, u"Column"_s, 1, 0, 0, 100, 100, 2),
                     node(u"x"_s, u"Text"_s, 2, 0, 0, 100, 50, 3),
                     node(u"r"_s, u"Column"_s, 1, 100, 0, 100, 100, 4),
                     node(u"y"_s, u"Text"_s, 2, 100, 0, 100, 50, 5)});
    };
    Overlay live(twoColumns(), {200, 100}, QSizeF(200, 100));
    live.state.setModifiers({.alt = true});
    // The single jump both starts the drag and finds the target. At y = 80 the pointer is below
    // the middle of the existing Text at 25, hence index 1. Alt is held, yet without
    // onDuplicateInto the result is a reparent.
    live.drag({50, 25}, {{150, 80}});
    EXPECT_EQ(live.recorder.calls.last(), u"reparent 3 into 4 at 1 0"_s);

    // The same drag with the callback present: Alt now turns it into a duplicate, and the release
    // commits it.
    Overlay cell(twoColumns(), {200, 100}, QSizeF(200, 100), nullptr, u"/home"_s, true);
    cell.state.setModifiers({.alt = true});
    cell.drag({50, 25}, {{150, 80}});
    cell.state.panEnd();
    EXPECT_EQ(cell.recorder.calls.last(), u"duplicateInto 3 into 4 at 1 1"_s);
}

TEST(LayoutOverlayDrag, StackChildBeatsTheColumnAndMovesInDesignUnits)
{
    // Column > Stack > Text, shown at half size.
    Overlay overlay(list({node(u"c"_s, u"Column"_s, 0, 0, 0, 360, 640, 1),
                          node(u"s"_s, u"Stack"_s, 1, 0, 40, 360, 300, 2),
                          node(u"t"_s, u"Text"_s, 2, 12, 60, 100, 50, 3)}),
                    {180, 320}, QSizeF(360, 640));
    EXPECT_DOUBLE_EQ(overlay.state.scale(), 0.5);
    // The press at 10,35 is 20,70 in design units, inside the Text. Relative to the Stack at 0,40
    // the Text starts at 12,20. A move of 30 view pixels is 60 design units, giving 72,20; the
    // pixels spent reaching the drag threshold count too.
    overlay.drag({10, 35}, {{25, 35}, {40, 35}});
    ASSERT_TRUE(overlay.state.stackDrag());
    EXPECT_EQ(overlay.recorder.calls.last(), u"stack 3 72,20 0"_s);
    overlay.state.panEnd();
    EXPECT_EQ(overlay.recorder.calls.last(), u"stack 3 72,20 1"_s);
}

TEST(LayoutOverlayDrag, PaddingHandleGrabsAtElevenPixelsAndNotAtTwelve)
{
    auto tree = [] {
        return list({node(u"c"_s, u"Column"_s, 0, 0, 0, 200, 200, 1),
                     node(u"p"_s, u"Padding"_s, 1, 0, 0, 200, 100, 2)});
    };
    for (const auto& [distance, grabs] : {std::pair{11.0, true}, std::pair{12.0, false}}) {
        Overlay overlay(tree(), {200, 200}, QSizeF(200, 200));
        // Select first: the padding handles belong to the selected Padding, and without a
        // selection the press would be an ordinary drag.
        overlay.state.tapUp({100, 50});
        ASSERT_EQ(overlay.state.selected()->name, u"Padding"_s);
        // The press is measured from the middle of the top edge at 100,0. Within 11 px the handle
        // takes it at once, with no 4 px threshold; at 12 px it becomes a pending element drag
        // instead.
        overlay.state.panStart({100, distance});
        EXPECT_EQ(bool(overlay.state.paddingDrag()), grabs) << distance;
        EXPECT_EQ(bool(overlay.state.pending()), !grabs) << distance;
    }
}

TEST(LayoutOverlayDrag, PaddingDeltaIsInDesignUnitsAndPositiveInward)
{
    Overlay overlay(list({node(u"p"_s, u"Padding"_s, 0, 0, 0, 100, 100, 1)}), {200, 200},
                    QSizeF(100, 100));
    ASSERT_DOUBLE_EQ(overlay.state.scale(), 2);
    // The scale is 200 / 100 = 2, so 20 view pixels are 10 units. Moving the right edge left goes
    // inward and adds padding; moving the bottom edge down goes outward and takes it away.
    EXPECT_EQ(overlay.state.padDelta({{}, PaddingSide::right, {}, {-20, 0}}),
              (EdgeInsets{0, 0, 10, 0}));
    EXPECT_EQ(overlay.state.padDelta({{}, PaddingSide::bottom, {}, {0, 20}}),
              (EdgeInsets{0, 0, 0, -10}));
}

TEST(LayoutOverlayScale, FollowsTheWidthThenTheHeightElseOne)
{
    Overlay half(columnOfThree(), {180, 320}, QSizeF(360, 640));
    EXPECT_DOUBLE_EQ(half.state.scale(), 0.5);
    // A design width of 0 cannot be divided by, so the height decides: 400 / 800 = 0.5. With no
    // design size the scale falls back to 1.
    Overlay byHeight(columnOfThree(), {100, 400}, QSizeF(0, 800));
    EXPECT_DOUBLE_EQ(byHeight.state.scale(), 0.5);
    Overlay none(columnOfThree(), {100, 400}, std::nullopt);
    EXPECT_DOUBLE_EQ(none.state.scale(), 1);
}

TEST(LayoutOverlayTap, WalksOutwardFromTheDeepestAndRestartsSevenPixelsAway)
{
    Overlay overlay(list({node(u"g"_s, u"Column"_s, 0, 0, 0, 300, 300, 1),
                          node(u"p"_s, u"Padding"_s, 1, 0, 0, 200, 200, 2),
                          node(u"t"_s, u"Text"_s, 2, 0, 0, 100, 100, 3)}),
                    {300, 300}, QSizeF(300, 300));
    QStringList picked;
    // Each tap on the same spot moves one ancestor outward, from Text to Padding to Column. The
    // fourth stays on the outermost node and does not wrap round to the Text.
    for (int i = 0; i < 4; ++i) {
        overlay.state.tapUp({50, 50});
        picked << overlay.state.selected()->id;
    }
    EXPECT_EQ(picked, (QStringList{u"t"_s, u"p"_s, u"g"_s, u"g"_s}));
    // Seven pixels away counts as a new spot, so the walk starts again at the deepest node,
    // although 57,50 still lies in all three.
    overlay.state.tapUp({57, 50});
    EXPECT_EQ(overlay.state.selected()->id, u"t"_s);
    overlay.state.tapUp({250, 250});
    EXPECT_EQ(overlay.state.selected()->id, u"g"_s);
    // Outside each node there is nothing to select, and the old selection is dropped.
    overlay.state.tapUp({350, 350});
    EXPECT_FALSE(overlay.state.selected());
}

TEST(LayoutOverlayKeys, DeleteAndDuplicateNeedASelectionUndoDoesNot)
{
    Overlay overlay(columnOfThree());
    // A false result means that the key was not handled. Undo and redo act on the document, so
    // they work with nothing selected.
    EXPECT_FALSE(overlay.state.keyDown(OverlayKey::d, {.control = true}));
    EXPECT_FALSE(overlay.state.keyDown(OverlayKey::deleteKey, {}));
    EXPECT_TRUE(overlay.state.keyDown(OverlayKey::z, {.meta = true}));
    EXPECT_TRUE(overlay.state.keyDown(OverlayKey::z, {.control = true, .shift = true}));
    EXPECT_EQ(overlay.recorder.calls, (QStringList{u"undo"_s, u"redo"_s}));

    overlay.state.tapUp({50, 150});
    // Duplicate accepts Control but not Meta, unlike undo, which takes either one.
    EXPECT_FALSE(overlay.state.keyDown(OverlayKey::d, {.meta = true}));
    EXPECT_TRUE(overlay.state.keyDown(OverlayKey::d, {.control = true}));
    EXPECT_EQ(overlay.recorder.calls.last(), u"duplicate 3"_s);
    EXPECT_FALSE(overlay.state.selected());
    overlay.state.tapUp({50, 150});
    EXPECT_TRUE(overlay.state.keyDown(OverlayKey::backspace, {}));
    EXPECT_EQ(overlay.recorder.calls.last(), u"delete 3"_s);
}

TEST(LayoutOverlayKeys, EscapeCancelsADragThenClosesTheEditorThenDeselects)
{
    Overlay overlay(columnOfThree());
    // The move of 10 px passes the threshold, so there is a running session for Escape to cancel.
    overlay.drag({50, 150}, {{50, 160}});
    EXPECT_TRUE(overlay.state.keyDown(OverlayKey::escape, {}));
    EXPECT_EQ(overlay.recorder.calls.last(), u"clear"_s);
    EXPECT_FALSE(overlay.state.session());

    overlay.state.tapUp({50, 150});
    ASSERT_TRUE(overlay.state.toolbarRect());
    // Must be set before the edit begins, because an empty result opens the source and no editor
    // appears.
    overlay.recorder.beginEditResult = EditTarget{QStringLiteral("Hello"), std::nullopt};
    (void)overlay.state.beginTextEdit();
    ASSERT_TRUE(overlay.state.textEdit());
    // The toolbar gives way while the text editor is open.
    EXPECT_FALSE(overlay.state.toolbarRect());
    // Each Escape undoes one layer: this one closes the editor and keeps the selection, and the
    // next one drops the selection.
    EXPECT_TRUE(overlay.state.keyDown(OverlayKey::escape, {}));
    EXPECT_FALSE(overlay.state.textEdit());
    EXPECT_TRUE(overlay.state.selected());
    EXPECT_TRUE(overlay.state.keyDown(OverlayKey::escape, {}));
    EXPECT_FALSE(overlay.state.selected());
}

TEST(LayoutOverlayText, CommitsTheTypedTextOrOpensTheSourceWhenNotEditable)
{
    Overlay overlay(columnOfThree());
    overlay.state.tapUp({50, 150});
    (void)overlay.state.beginTextEdit();
    // With no edit target the overlay falls back to opening the source at the Text's own line, 3.
    EXPECT_EQ(overlay.recorder.calls.last(), u"open main.quorl:3"_s);
    EXPECT_FALSE(overlay.state.textEdit());

    overlay.recorder.beginEditResult = EditTarget{u"Hi"_s, u"hint"_s};
    (void)overlay.state.beginTextEdit();
    ASSERT_TRUE(overlay.state.textEditorRect());
    // The editor starts 20 px above the Text, whose top is at 100, and takes the full view width
    // of 100.
    EXPECT_EQ(*overlay.state.textEditorRect(), QRectF(0, 80, 100, 100));
    (void)overlay.state.commitTextEdit(QStringLiteral("Bye"));
    EXPECT_EQ(overlay.recorder.calls.last(), u"text 3 Bye"_s);
    EXPECT_FALSE(overlay.state.textEdit());
}

TEST(LayoutOverlayText, ToolbarAndEditorClampIntoSmallViews)
{
    // The view is barely larger than a tap target, so the toolbar is held at the corner and the
    // editor is cut to the view's 30 by 20.
    Overlay overlay(list({node(u"t"_s, u"Text"_s, 0, 0, 0, 30, 20, 1)}), {30, 20}, QSizeF(30, 20));
    overlay.state.tapUp({5, 5});
    ASSERT_TRUE(overlay.state.toolbarRect());
    EXPECT_EQ(overlay.state.toolbarRect()->topLeft(), QPointF(0, 0));
    overlay.recorder.beginEditResult = EditTarget{QStringLiteral("x"), std::nullopt};
    (void)overlay.state.beginTextEdit();
    EXPECT_EQ(*overlay.state.textEditorRect(), QRectF(0, 0, 30, 20));
}

TEST(LayoutOverlaySelection, FollowsRequestsForItsSurfaceAndYieldsToOtherSurfaces)
{
    // Declared before the overlay, which keeps only a raw pointer to it.
    EditSelectionController selection;
    InspectorNodeList nodes = columnOfThree();
    Overlay overlay(nodes, {100, 300}, QSizeF(100, 300), &selection);
    // Requests carry a surface id; one for another surface must leave this overlay alone.
    selection.requestSelect(u"/board"_s, u"b"_s);
    EXPECT_FALSE(overlay.state.selected());
    selection.requestSelect(u"live"_s, u"b"_s);
    ASSERT_TRUE(overlay.state.selected());
    EXPECT_EQ(overlay.state.selected()->id, u"b"_s);
    // Accepting a request also publishes the result, so the controller names this surface and its
    // selected node.
    EXPECT_EQ(selection.surfaceId(), QString(u"live"_s));
    EXPECT_EQ(selection.selectedId(), QString(u"b"_s));

    // The controller holds one selection for the surfaces together, so a publication by another
    // surface ends this one.
    selection.publish(u"/board"_s, nodes, u"a"_s);
    EXPECT_FALSE(overlay.state.selected());
}

TEST(LayoutOverlaySelection, ReanchorsOnFileAndLineWhenTheTreeIsRefreshed)
{
    Overlay overlay(columnOfThree());
    overlay.state.tapUp({50, 150});
    LayoutOverlayConfig config = overlay.state.config();
    config.nodes = list({node(u"c2"_s, u"Column"_s, 0, 0, 0, 100, 300, 1),
                         node(u"b2"_s, u"Text"_s, 1, 0, 0, 100, 100, 3)});
    overlay.state.update(config);
    ASSERT_TRUE(overlay.state.selected());
    EXPECT_EQ(overlay.state.selected()->id, u"b2"_s);
    EXPECT_EQ(overlay.state.selected()->rect, QRectF(0, 0, 100, 100));

    // An empty list counts as no information yet, not as a deletion, so the selection survives it.
    config.nodes = list({});
    overlay.state.update(config);
    EXPECT_EQ(overlay.state.selected()->id, u"b2"_s);

    config.nodes = list({node(u"c3"_s, u"Column"_s, 0, 0, 0, 100, 300, 1)});
    overlay.state.update(config);
    EXPECT_FALSE(overlay.state.selected());
}

TEST(LayoutOverlayPaint, HoverOfTheSelectedNodeAndAShrunkTreeShowNoHoverFrame)
{
    Overlay overlay(columnOfThree());
    overlay.state.hover({50, 150});
    EXPECT_EQ(overlay.state.paintInput().hoverLabel, QString(u"Text"_s));
    overlay.state.tapUp({50, 150});
    // The pointer is still over the Text, but the selection frame already marks it, so no hover
    // frame is added.
    EXPECT_FALSE(overlay.state.paintInput().hoverRect);
    overlay.state.hover({50, 250});
    LayoutOverlayConfig config = overlay.state.config();
    // The new tree lacks the hovered Text. The Column covers the same point, yet it does not
    // inherit the hover, so no frame is shown.
    config.nodes = list({node(u"c"_s, u"Column"_s, 0, 0, 0, 100, 300, 1)});
    overlay.state.update(config);
    EXPECT_FALSE(overlay.state.paintInput().hoverRect);
}

} // namespace
} // namespace quorl
