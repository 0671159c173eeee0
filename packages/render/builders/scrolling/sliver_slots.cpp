/*
 * Fits child views to the kind of place they stand in. quorlBuildSlivers builds child elements and
 * wraps those that are not slivers, while the other two functions take a view already built and
 * check the view itself. A wrong kind is adapted where an adapter exists, otherwise turned into a
 * layout error.
 */
#include "render/builders/scrolling/sliver_slots.h"

#include "render/pipeline.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/rendering/sliver.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/sliver_views.h"

namespace quorl {

std::vector<tk::ViewPtr> quorlBuildSlivers(const std::vector<QuorlElementRef>& children)
{
    std::vector<tk::ViewPtr> slivers;
    slivers.reserve(children.size());
    for (const QuorlElementRef& child : children) {
        tk::ViewPtr view = buildWidgetFromQuorlElement(child);
        // Tested before wrapping, since an adapter around null would add a sliver for a child that
        // has no view.
        if (!view)
            continue;
        if (!quorlElementIsSliver(child))
            view = tk::make<tk::SliverToBoxAdapter>({.child = std::move(view)});
        slivers.push_back(std::move(view));
    }
    return slivers;
}

tk::ViewPtr quorlSliverChild(const tk::ViewPtr& child, const QString& elementName)
{
    if (!child || child->isSliver())
        return child;
    tk::reportIssue(tk::IssueKind::Layout, elementName +
                                               u" needs a sliver child; the ordinary view "_qs +
                                               QString::fromUtf8(child->viewClass().name) +
                                               u" is shown in a SliverToBoxAdapter"_qs);
    return tk::make<tk::SliverToBoxAdapter>({.child = child});
}

tk::ViewPtr quorlBoxChild(const tk::ViewPtr& child, const QString& elementName)
{
    if (!child || !child->isSliver())
        return child;
    const QString message = elementName +
                            u" needs an ordinary view as its child, not the sliver "_qs +
                            QString::fromUtf8(child->viewClass().name);
    // The throw waits until layout, so that building the rest of the tree goes on. The closure
    // holds only the finished message; the sliver itself is dropped.
    return tk::make<tk::LayoutBuilder>(
        {.builder = [message](tk::BuildContext&, const tk::BoxConstraints&) -> tk::ViewPtr {
            throw tk::LayoutError(message.toStdString());
        }});
}

} // namespace quorl
