/*
 * Connects the sliver group views to their render objects. The two group views carry no settings
 * besides their children, so their updates are empty. SliverCrossAxisExpanded creates no render
 * object here: it writes its flex into the SliverGroupParentData of its child.
 */
#include "toolkit/widgets/sliver_group_views.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/rendering/sliver_groups.h"
#include "toolkit/widgets/sliver_views.h"

namespace tk {

std::unique_ptr<RenderObject> SliverMainAxisGroup::createRenderObject(BuildContext&) const
{
    return std::make_unique<RenderSliverMainAxisGroup>();
}

void SliverMainAxisGroup::updateRenderObject(BuildContext&, RenderObject&) const {}

std::unique_ptr<RenderObject> SliverCrossAxisGroup::createRenderObject(BuildContext&) const
{
    return std::make_unique<RenderSliverCrossAxisGroup>();
}

void SliverCrossAxisGroup::updateRenderObject(BuildContext&, RenderObject&) const {}

namespace {

// Keeps the rule that a stored flex is at least 1: 3 stays 3, while 0 or -2 is reported and
// becomes 1.
int checkedCrossAxisFlex(int flex)
{
    if (flex >= 1)
        return flex;
    reportIssue(IssueKind::Layout, u"SliverCrossAxisExpanded was given the flex factor " +
                                       QString::number(flex) + u"; using 1");
    return 1;
}

} // namespace

// A missing child is replaced by an empty SliverToBoxAdapter, so the base class gets a sliver in
// either case.
SliverCrossAxisExpanded::SliverCrossAxisExpanded(Props props)
    : ParentDataView(props.key, props.child ? std::move(props.child) : make<SliverToBoxAdapter>({}))
    , m_flex(checkedCrossAxisFlex(props.flex))
{}

ParentDataView::ApplyResult SliverCrossAxisExpanded::applyParentData(ParentData* data) const
{
    // The cast also gives null for null data, so that case too ends as wrongParent.
    auto* groupData = dynamic_cast<SliverGroupParentData*>(data);
    if (!groupData)
        return ApplyResult::wrongParent;
    // The comparison lets the caller tell a real change from a rebuild with the same flex.
    if (groupData->crossAxisFlex == m_flex)
        return ApplyResult::unchanged;
    groupData->crossAxisFlex = m_flex;
    return ApplyResult::changed;
}

QString SliverCrossAxisExpanded::expectedParent() const
{
    return QStringLiteral("a SliverCrossAxisGroup");
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::SliverCrossAxisExpanded)
TK_DEFINE_VIEW_FACTORY(tk::SliverMainAxisGroup)
TK_DEFINE_VIEW_FACTORY(tk::SliverCrossAxisGroup)
