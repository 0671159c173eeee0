/*
 * Turns stack views into configured render objects and gives their positioned children the data
 * that places them. Stack and IndexedStack fill the same configuration through one helper, on
 * creation and again on update, so both moments apply the same defaults. Positioned filters its
 * numbers once in the constructor; applyParentData later copies them into the parent data of the
 * child and reports whether anything changed.
 */
#include "toolkit/widgets/stack_views.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/layout_views.h"

#include <cmath>

namespace tk {

namespace {

// A template because the two views have separate Props types; the fit is its own parameter because
// one calls it `fit` and the other `sizing`. The surrounding text direction is looked up only when
// the props give none.
template <class P> RenderStack::Config stackConfig(BuildContext& context, const P& p, StackFit fit)
{
    return {.alignment = p.alignment,
            .textDirection = p.textDirection ? *p.textDirection : Directionality::of(context),
            .fit = fit,
            .clipBehavior = p.clipBehavior};
}

// An absent value passes silently, while NaN or infinity is reported and then treated as absent:
// an infinite left with a width of 100 leaves just the width.
std::optional<double> finiteOrAbsent(std::optional<double> value, const char* field)
{
    if (!value || std::isfinite(*value))
        return value;
    reportIssue(IssueKind::Layout, u"Positioned was given " + QString::number(*value) +
                                       u" as its " + QString::fromLatin1(field) +
                                       u"; it is left out");
    return std::nullopt;
}

} // namespace

std::unique_ptr<RenderObject> Stack::createRenderObject(BuildContext& context) const
{
    auto stack = std::make_unique<RenderStack>();
    stack->setConfig(stackConfig(context, m_props, m_props.fit));
    return stack;
}

void Stack::updateRenderObject(BuildContext& context, RenderObject& renderObject) const
{
    renderObjectAs<RenderStack>(renderObject).setConfig(stackConfig(context, m_props, m_props.fit));
}

std::unique_ptr<RenderObject> IndexedStack::createRenderObject(BuildContext& context) const
{
    auto stack = std::make_unique<RenderIndexedStack>();
    stack->setConfig(stackConfig(context, m_props, m_props.sizing));
    stack->setIndex(m_props.index);
    return stack;
}

void IndexedStack::updateRenderObject(BuildContext& context, RenderObject& renderObject) const
{
    auto& stack = renderObjectAs<RenderIndexedStack>(renderObject);
    stack.setConfig(stackConfig(context, m_props, m_props.sizing));
    stack.setIndex(m_props.index);
}

// A null child becomes an empty box, so the base class is given a real view to wrap.
Positioned::Positioned(Props props)
    : ParentDataView(props.key, props.child ? props.child : SizedBox::shrink())
{
    m_data.left = finiteOrAbsent(props.left, "left");
    m_data.top = finiteOrAbsent(props.top, "top");
    m_data.right = finiteOrAbsent(props.right, "right");
    m_data.bottom = finiteOrAbsent(props.bottom, "bottom");
    m_data.width = finiteOrAbsent(props.width, "width");
    m_data.height = finiteOrAbsent(props.height, "height");
}

ViewPtr Positioned::fill(ViewPtr child, KeyPtr key)
{
    // Zero on all four edges with no width or height ties the child to the stack's own bounds.
    return make<Positioned>({.key = std::move(key),
                             .left = 0.0,
                             .top = 0.0,
                             .right = 0.0,
                             .bottom = 0.0,
                             .child = std::move(child)});
}

ParentDataView::ApplyResult Positioned::applyParentData(ParentData* data) const
{
    // The cast yields null for parent data of another kind and for a null pointer alike, so both
    // are answered with wrongParent.
    auto* stackData = dynamic_cast<StackParentData*>(data);
    if (!stackData)
        return ApplyResult::wrongParent;
    // Equal data is left unwritten and reported as unchanged, which lets the caller tell a real
    // move from a mere rebuild.
    if (*stackData == m_data)
        return ApplyResult::unchanged;
    stackData->left = m_data.left;
    stackData->top = m_data.top;
    stackData->right = m_data.right;
    stackData->bottom = m_data.bottom;
    stackData->width = m_data.width;
    stackData->height = m_data.height;
    return ApplyResult::changed;
}

QString Positioned::expectedParent() const
{
    return QStringLiteral("a Stack or IndexedStack");
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Positioned)
TK_DEFINE_VIEW_FACTORY(tk::Stack)
TK_DEFINE_VIEW_FACTORY(tk::IndexedStack)
