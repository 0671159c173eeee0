/*
 * Ties SliverLayoutBuilder to the generic LayoutCallbackElement, which takes its render object,
 * child, constraint and view types from a traits struct. The element and the render object are
 * created separately, and both must agree on RenderSliverLayoutBuilder.
 */
#include "toolkit/widgets/sliver_layout_builder.h"

#include "toolkit/rendering/sliver_adapters.h"
#include "toolkit/widgets/layout_callback_element.h"
#include "toolkit/widgets/sliver_views.h"

namespace tk {

namespace {

struct SliverLayoutCallback {
    using Host = RenderSliverLayoutBuilder;
    using Child = RenderSliver;
    using Constraints = SliverConstraints;
    using View = SliverLayoutBuilder;
    // An error view is a box: it stands in an adapter where a sliver belongs.
    static ViewPtr failureView(ViewPtr errorView)
    {
        return make<SliverToBoxAdapter>({.child = std::move(errorView)});
    }
};

} // namespace

std::unique_ptr<Element> SliverLayoutBuilder::createElement() const
{
    // The element receives shared ownership of this view, so the view must already be held by a
    // shared_ptr when this is called.
    return std::make_unique<LayoutCallbackElement<SliverLayoutCallback>>(shared_from_this());
}

std::unique_ptr<RenderObject> SliverLayoutBuilder::createRenderObject(BuildContext&) const
{
    return std::make_unique<RenderSliverLayoutBuilder>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::SliverLayoutBuilder)
