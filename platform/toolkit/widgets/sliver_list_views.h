#pragma once

// Lazy lists and grids as slivers. Their children come from a SliverChildDelegate: a fixed list
// of views, or a builder called by index as the viewport needs children (with a count, or
// without one for a list that has no end). A builder that throws for one index shows the error
// view in that place; the list goes on.
//
//   SliverList              children of any extent
//   SliverFixedExtentList   children of one extent (an extent not above 0 counts as none)
//   SliverGrid              a grid with a fixed column count or a maximum cell extent
//
// Each child is wrapped in a repaint boundary, so scrolling moves pictures instead of painting
// again. A child whose subtree holds the focused node stays mounted while scrolled out of view.

#include "toolkit/rendering/sliver_multi_box.h"
#include "toolkit/widgets/render_object_view.h"

#include <optional>

namespace tk {

struct SliverChildDelegate {
    using Builder = std::function<ViewPtr(BuildContext&, int index)>;

    // Builds children by index; a null view ends the list.
    Builder builder{};
    // With a builder: the number of children, none for no end. A negative count counts as 0.
    std::optional<int> childCount{};
    // Without a builder: the children.
    std::vector<ViewPtr> children{};
    bool addRepaintBoundaries = true;

    static SliverChildDelegate list(std::vector<ViewPtr> children);
    static SliverChildDelegate builderOf(Builder builder, std::optional<int> childCount = {});
    // Items with separators between them: `count` items and count - 1 separators, where the
    // separator at i follows item i.
    static SliverChildDelegate separated(Builder itemBuilder, Builder separatorBuilder, int count);

    std::optional<int> count() const;
    // The view at `index`, or null when there is none there.
    ViewPtr build(BuildContext& context, int index) const;
};

class SliverMultiBoxAdaptorView : public RenderObjectView {
public:
    using RenderObjectView::RenderObjectView;
    virtual const SliverChildDelegate& delegate() const = 0;
    bool isSliver() const override { return true; }
    std::unique_ptr<Element> createElement() const override;
};

class SliverList final : public SliverMultiBoxAdaptorView {
public:
    struct Props {
        KeyPtr key{};
        SliverChildDelegate delegate{};
    };
    TK_VIEW_CLASS(SliverList)
    TK_VIEW_FACTORY(SliverList)
    explicit SliverList(Props props)
        : SliverMultiBoxAdaptorView(props.key)
        , m_props(std::move(props))
    {}
    const SliverChildDelegate& delegate() const override { return m_props.delegate; }
    std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;

private:
    Props m_props;
};

class SliverFixedExtentList final : public SliverMultiBoxAdaptorView {
public:
    struct Props {
        KeyPtr key{};
        double itemExtent = 0;
        // When set, items are this fraction of the viewport's extent (pages).
        std::optional<double> viewportFraction{};
        SliverChildDelegate delegate{};
    };
    TK_VIEW_CLASS(SliverFixedExtentList)
    TK_VIEW_FACTORY(SliverFixedExtentList)
    explicit SliverFixedExtentList(Props props)
        : SliverMultiBoxAdaptorView(props.key)
        , m_props(std::move(props))
    {}
    const SliverChildDelegate& delegate() const override { return m_props.delegate; }
    std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
    void updateRenderObject(BuildContext& context, RenderObject& object) const override;

private:
    Props m_props;
};

class SliverGrid final : public SliverMultiBoxAdaptorView {
public:
    struct Props {
        KeyPtr key{};
        SliverGridDelegate gridDelegate{};
        SliverChildDelegate delegate{};
    };
    TK_VIEW_CLASS(SliverGrid)
    TK_VIEW_FACTORY(SliverGrid)
    explicit SliverGrid(Props props)
        : SliverMultiBoxAdaptorView(props.key)
        , m_props(std::move(props))
    {}
    const SliverChildDelegate& delegate() const override { return m_props.delegate; }
    std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
    void updateRenderObject(BuildContext& context, RenderObject& object) const override;

private:
    Props m_props;
};

} // namespace tk
