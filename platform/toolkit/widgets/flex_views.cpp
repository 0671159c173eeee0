/*
 * Turns the flex views into RenderFlex objects and gives their children flex factors. Flex, Row
 * and Column share one path: their properties become a RenderFlex::Config, which is set on a new
 * render object or on the existing one at an update. Flexible and Expanded create no layout of
 * their own here; they write factor and fit into the parent data of their child, which must belong
 * to a flex.
 */
#include "toolkit/widgets/flex_views.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/layout_views.h"

namespace tk {

namespace {

// Works for Flex::Props and FlexLineProps alike because their fields share names. The direction is
// passed separately, since FlexLineProps has none. Directionality is consulted only when no text
// direction was given.
template <class P> RenderFlex::Config flexConfig(BuildContext& context, Axis direction, const P& p)
{
    return {.direction = direction,
            .mainAxisAlignment = p.mainAxisAlignment,
            .mainAxisSize = p.mainAxisSize,
            .crossAxisAlignment = p.crossAxisAlignment,
            .textDirection = p.textDirection ? *p.textDirection : Directionality::of(context),
            .verticalDirection = p.verticalDirection,
            .textBaseline = p.textBaseline,
            .clipBehavior = p.clipBehavior,
            .spacing = p.spacing};
}

std::unique_ptr<RenderObject> makeFlex(const RenderFlex::Config& config)
{
    auto flex = std::make_unique<RenderFlex>();
    flex->setConfig(config);
    return flex;
}

// A negative flex factor means nothing; it counts as 0 (not flexible), reported.
int checkedFlex(int flex, const char* view)
{
    // Zero is accepted without a report; -2 is reported under the view's name and becomes 0.
    if (flex >= 0)
        return flex;
    reportIssue(IssueKind::Layout, QString::fromLatin1(view) + u" was given the flex factor " +
                                       QString::number(flex) + u"; using 0");
    return 0;
}

ParentDataView::ApplyResult applyFlex(ParentData* data, int flex, FlexFit fit)
{
    auto* flexData = dynamic_cast<FlexParentData*>(data);
    // The cast gives null for missing data as well as for another parent's type, so both count as
    // the wrong parent.
    if (!flexData)
        return ParentDataView::ApplyResult::wrongParent;
    // Comparing first lets the caller tell a real change from a view that was merely rebuilt with
    // equal values.
    if (flexData->flex == flex && flexData->fit == fit)
        return ParentDataView::ApplyResult::unchanged;
    flexData->flex = flex;
    flexData->fit = fit;
    return ParentDataView::ApplyResult::changed;
}

const QString kFlexParents = QStringLiteral("a Row, Column or Flex");

} // namespace

std::unique_ptr<RenderObject> Flex::createRenderObject(BuildContext& context) const
{
    return makeFlex(flexConfig(context, m_props.direction, m_props));
}

// The whole configuration is built anew from the current properties, so a property dropped from
// the view returns to its default.
void Flex::updateRenderObject(BuildContext& context, RenderObject& renderObject) const
{
    renderObjectAs<RenderFlex>(renderObject)
        .setConfig(flexConfig(context, m_props.direction, m_props));
}

std::unique_ptr<RenderObject> Row::createRenderObject(BuildContext& context) const
{
    return makeFlex(flexConfig(context, Axis::horizontal, m_props));
}

void Row::updateRenderObject(BuildContext& context, RenderObject& renderObject) const
{
    renderObjectAs<RenderFlex>(renderObject)
        .setConfig(flexConfig(context, Axis::horizontal, m_props));
}

std::unique_ptr<RenderObject> Column::createRenderObject(BuildContext& context) const
{
    return makeFlex(flexConfig(context, Axis::vertical, m_props));
}

void Column::updateRenderObject(BuildContext& context, RenderObject& renderObject) const
{
    renderObjectAs<RenderFlex>(renderObject)
        .setConfig(flexConfig(context, Axis::vertical, m_props));
}

// A missing child is replaced by a shrunken box, so the base class gets a view in either case. The
// factor is checked once here, and applyParentData() can use it as it stands.
Flexible::Flexible(Props props)
    : ParentDataView(props.key, props.child ? props.child : SizedBox::shrink())
    , m_flex(checkedFlex(props.flex, "Flexible"))
    , m_fit(props.fit)
{}

ParentDataView::ApplyResult Flexible::applyParentData(ParentData* data) const
{
    return applyFlex(data, m_flex, m_fit);
}

QString Flexible::expectedParent() const
{
    return kFlexParents;
}

Expanded::Expanded(Props props)
    : ParentDataView(props.key, props.child ? props.child : SizedBox::shrink())
    , m_flex(checkedFlex(props.flex, "Expanded"))
{}

// The fit is fixed to tight, which is all that sets this apart from Flexible when the data is
// applied.
ParentDataView::ApplyResult Expanded::applyParentData(ParentData* data) const
{
    return applyFlex(data, m_flex, FlexFit::tight);
}

QString Expanded::expectedParent() const
{
    return kFlexParents;
}

// The factor is passed on unchecked and goes through Expanded's check, so a negative one is
// reported under the name Expanded.
ViewPtr Spacer::build(BuildContext&) const
{
    return make<Expanded>({.flex = m_flex, .child = SizedBox::shrink()});
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Flexible)
TK_DEFINE_VIEW_FACTORY(tk::Expanded)
TK_DEFINE_VIEW_FACTORY(tk::Spacer)
TK_DEFINE_VIEW_FACTORY(tk::Flex)
TK_DEFINE_VIEW_FACTORY(tk::Row)
TK_DEFINE_VIEW_FACTORY(tk::Column)
