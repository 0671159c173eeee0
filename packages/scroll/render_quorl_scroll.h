#pragma once

// The render object of a focus-driven scroll view: it creates, lays out, places, paints and
// hit-tests only the children of the active window (plus the focused item when it lies outside),
// asking its child manager for them during layout. Four kinds of child exist: an underlay under
// each item, one selector behind the focused item, the items, and a separator after each item;
// they paint in that order.
//
// The main size of each index is cached at the largest ever measured, so an item that shrinks
// keeps its cell; line starts over that cache are prefix sums, like the item manager's.

#include "scroll/scroll_config.h"
#include "scroll/scroll_state.h"

#include "toolkit/rendering/render_box.h"

#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

namespace quorl {

struct ScrollSlotKey {
    ScrollSlotType kind = ScrollSlotType::item;
    int index = 0;

    // Paint order: underlays, the selector, items, separators; by index within a kind.
    int layer() const;
    friend bool operator==(ScrollSlotKey, ScrollSlotKey) = default;
    friend bool operator<(ScrollSlotKey a, ScrollSlotKey b)
    {
        return a.layer() != b.layer() ? a.layer() < b.layer() : a.index < b.index;
    }
};

class ScrollSlotParentData final : public tk::BoxParentData {
public:
    ScrollSlotKey key{};
};

class QuorlScrollChildManager {
public:
    virtual ~QuorlScrollChildManager();
    // Builds the child of `key`; its box arrives through insertChild. Null when nothing was built.
    virtual tk::RenderBox* createChild(ScrollSlotKey key) = 0;
    // Takes the child out: destroyed, or kept alive (then the render object holds it dormant).
    virtual void removeChild(tk::RenderBox& child) = 0;
    virtual bool hasBuilder(ScrollSlotType kind) const = 0;
    // Runs `build` inside the manager's build scope.
    virtual void runBuild(const std::function<void()>& build) = 0;
};

class RenderQuorlScroll final : public tk::RenderBox {
public:
    using ItemMeasured = std::function<void(int index, tk::Size size)>;
    using ViewportChanged = std::function<void(tk::Size size)>;

    explicit RenderQuorlScroll(ScrollConfigRef config);
    ~RenderQuorlScroll() override;

    void setConfig(ScrollConfigRef config);
    const ScrollConfig& config() const { return *m_config; }
    void setItemCount(int count);
    int itemCount() const { return m_itemCount; }
    const ScrollState& scrollState() const { return m_state; }
    void setScrollState(const ScrollState& state);
    void setSelectorPaintOffset(std::optional<tk::Offset> offset);
    void setItemMeasured(ItemMeasured callback) { m_itemMeasured = std::move(callback); }
    void setViewportChanged(ViewportChanged callback) { m_viewportChanged = std::move(callback); }
    void setChildManager(QuorlScrollChildManager* manager) { m_manager = manager; }

    // The child manager's element inserts and removes the boxes it builds.
    void insertChild(tk::RenderBox& child, ScrollSlotKey key);
    void removeChild(tk::RenderBox& child);
    // A kept-alive child: it stays adopted but is neither laid out, painted nor hit.
    void makeDormant(tk::RenderBox& child);
    const std::map<ScrollSlotKey, tk::RenderBox*>& children() const { return m_children; }
    std::size_t dormantCount() const { return m_dormant.size(); }
    static const ScrollSlotParentData* slotDataOf(const tk::RenderObject& child);

    // The cell of an index in the view's coordinates (the zero rectangle when there is none).
    tk::Rect cellRect(int index) const;
    int layoutCount() const { return m_layoutCount; }
    int paintCount() const { return m_paintCount; }

    void visitChildren(const std::function<void(tk::RenderObject&)>& visitor) const override;
    void paint(tk::PaintingContext& context, tk::Offset offset) override;
    QString typeName() const override { return QStringLiteral("RenderQuorlScroll"); }

protected:
    void performLayout() override;
    bool hitTestChildren(tk::BoxHitTestResult& result, tk::Offset position) override;
    void setupParentData(tk::RenderObject& child) override;

private:
    struct Metrics {
        double crossAvailable = 0;
        int count = 1;
        double extent = 0;
    };
    Metrics computeMetrics(tk::Size size) const;
    void recomputeMetrics();
    double estimateMain() const;
    double lineLength(int line) const;
    double lineStart(int line) const;
    double contentLength(int items) const;
    void rebuildLines();
    void cacheMainSize(int index, double main);
    tk::BoxConstraints itemConstraints() const;
    void buildWindow(IndexRange window);
    tk::RenderBox* ensure(ScrollSlotKey key);
    void layoutItem(tk::RenderBox& item, int index);
    void fillForward(IndexRange window);
    void placeChildren();
    tk::Offset placeOf(ScrollSlotKey key) const;
    void reportViewport(tk::Size size);

    ScrollConfigRef m_config;
    int m_itemCount = 0;
    ScrollState m_state{};
    std::optional<tk::Offset> m_selectorOffset{};
    ItemMeasured m_itemMeasured;
    ViewportChanged m_viewportChanged;
    QuorlScrollChildManager* m_manager = nullptr;
    std::map<ScrollSlotKey, tk::RenderBox*> m_children;
    std::set<tk::RenderBox*> m_dormant;
    std::optional<tk::Size> m_reportedViewport{};

    Metrics m_metrics{};
    std::unordered_map<int, double> m_mainCache;
    int m_maxCachedIndex = -1;
    // Per line of the item count: R(l), and the running sums of R + spacing (stale from a line).
    std::vector<double> m_lineLengths;
    mutable std::vector<double> m_lineEnds;
    mutable int m_staleFrom = 0;

    bool m_inLayout = false;
    int m_layoutCount = 0;
    int m_paintCount = 0;
};

} // namespace quorl
