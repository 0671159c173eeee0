#include "toolkit/widgets/parent_data_view.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/rendering/render_object.h"

namespace tk {

std::unique_ptr<Element> ParentDataView::createElement() const
{
    return std::make_unique<ParentDataElement>(shared_from_this());
}

void ParentDataElement::applyParentDataTo(RenderObject& object)
{
    const auto& parentDataView = static_cast<const ParentDataView&>(view());
    switch (parentDataView.applyParentData(object.parentData())) {
    case ParentDataView::ApplyResult::wrongParent:
        if (!m_misuseReported) {
            m_misuseReported = true;
            reportIssue(IssueKind::Layout, describe() + u" belongs directly under " +
                                               parentDataView.expectedParent() +
                                               u"; here it is ignored");
        }
        break;
    case ParentDataView::ApplyResult::unchanged:
        break;
    case ParentDataView::ApplyResult::changed:
        if (RenderObject* parent = object.parent())
            parent->markNeedsLayout();
        break;
    }
}

void ParentDataElement::updated(const ProxyView&)
{
    if (RenderObject* object = renderObject())
        applyParentDataTo(*object);
}

void applyAncestorParentData(Element& element, RenderObject& object)
{
    for (Element* e = element.parent(); e && !e->asRenderObjectHost(); e = e->parent()) {
        if (auto* parentData = dynamic_cast<ParentDataElement*>(e))
            parentData->applyParentDataTo(object);
    }
}

} // namespace tk
