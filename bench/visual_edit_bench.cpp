// The layout overlay's work per pointer move on a large screen: the hover hit test, and a drag
// step that resolves the drop target, over 5,000 nodes (a Column of Rows of Texts).
#include "visual_edit/layout_overlay_state.h"

#include <benchmark/benchmark.h>

namespace {

using namespace quorl;

InspectorTreeNode node(int index, const char* name, int depth, double left, double top,
                       double width, double height)
{
    InspectorTreeNode n;
    n.id = QStringLiteral("e") + QString::number(index);
    n.name = QString::fromLatin1(name);
    n.depth = depth;
    n.left = left;
    n.top = top;
    n.width = width;
    n.height = height;
    n.source = InspectorNodeSource{QStringLiteral("main.quorl"), index + 1, 2 * depth, {}, {}};
    return n;
}

// One Column holding Rows of nine Texts each: 5,000 nodes, 20 px per Row.
InspectorNodeList bigScreen()
{
    std::vector<InspectorTreeNode> nodes;
    nodes.push_back(node(0, "Column", 0, 0, 0, 900, 10000));
    double top = 0;
    while (nodes.size() < 5000) {
        nodes.push_back(node(int(nodes.size()), "Row", 1, 0, top, 900, 20));
        for (int i = 0; i < 9 && nodes.size() < 5000; ++i)
            nodes.push_back(node(int(nodes.size()), "Text", 2, i * 100.0, top, 100, 20));
        top += 20;
    }
    return std::make_shared<const std::vector<InspectorTreeNode>>(std::move(nodes));
}

LayoutOverlayConfig config()
{
    LayoutOverlayConfig c;
    c.nodes = bigScreen();
    c.viewSize = QSizeF(900, 10000);
    c.guestSize = QSizeF(900, 10000);
    c.callbacks.onReorder = [](InspectorNodeSource, int, int, bool) {};
    c.callbacks.onReparent = [](InspectorNodeSource, InspectorNodeSource, int, bool) {};
    c.callbacks.onClearTransient = [] {};
    return c;
}

void BM_HoverHitTest(benchmark::State& state)
{
    LayoutOverlayState overlay(config(), {});
    double y = 0;
    for (auto _ : state) {
        overlay.hover(QPointF(450, y));
        y = y >= 9000 ? 0 : y + 7;
    }
}
BENCHMARK(BM_HoverHitTest)->Unit(benchmark::kMicrosecond);

void BM_DragStepResolvesTheDropTarget(benchmark::State& state)
{
    LayoutOverlayState overlay(config(), {});
    overlay.panStart(QPointF(150, 10));
    overlay.panUpdate(QPointF(150, 20), QPointF(0, 10));
    double y = 20;
    for (auto _ : state) {
        const double next = y >= 9000 ? 20 : y + 3;
        overlay.panUpdate(QPointF(150 + (int(next) % 700), next), QPointF(0, next - y));
        y = next;
    }
}
BENCHMARK(BM_DragStepResolvesTheDropTarget)->Unit(benchmark::kMicrosecond);

} // namespace
