#pragma once

// Parent-data views configure how their parent lays out their child (Expanded in a Flex,
// Positioned in a Stack) without a render object of their own: their element writes the data
// into the child's render object's ParentData whenever that render object is attached below the
// parent, and again when the view changes. The parent relays out only when the data changed.
//
// Under a parent of another kind (Expanded outside a Flex) the data is ignored and the misuse
// reported once per element.

#include "toolkit/widgets/inherited.h"

namespace tk {

class ParentData;
class RenderObject;

class ParentDataView : public ProxyView {
public:
    enum class ApplyResult { wrongParent, unchanged, changed };

    using ProxyView::ProxyView;
    bool isParentDataView() const override { return true; }
    std::unique_ptr<Element> createElement() const override;

    // Writes this view's data into `data` when `data` is of the kind this view configures.
    virtual ApplyResult applyParentData(ParentData* data) const = 0;
    // The parents this view belongs under, for the report ("a Flex (Row, Column)").
    virtual QString expectedParent() const = 0;
};

class ParentDataElement final : public ProxyElement {
public:
    using ProxyElement::ProxyElement;

    // Writes the view's data into `object` (the child's render object).
    void applyParentDataTo(RenderObject& object);

protected:
    void updated(const ProxyView& oldView) override;

private:
    bool m_misuseReported = false;
};

// Applies the parent data of every parent-data element between `element` and the element that
// hosts its render object. Render-object elements call this when they attach their object.
void applyAncestorParentData(Element& element, RenderObject& object);

} // namespace tk
