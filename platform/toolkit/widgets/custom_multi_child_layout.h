#pragma once

// CustomMultiChildLayout hands the placement of its children to a delegate: each child is named
// by the id of a LayoutId around it, and the delegate lays out and places children by those ids
// in one pass, in the order it needs (a page frame lays out its bars before its body). The box
// is as big as the delegate says (the biggest size allowed by default).
//
//   make<CustomMultiChildLayout>({.delegate = myDelegate, .children = {
//       make<LayoutId>({.id = kHeader, .child = header}),
//       make<LayoutId>({.id = kBody, .child = body})}});
//
// Children paint in the order given. A child without an id, or one the delegate leaves out, is
// reported once and neither shown nor hit.

#include "toolkit/rendering/container_box.h"
#include "toolkit/widgets/parent_data_view.h"
#include "toolkit/widgets/render_object_view.h"

#include <memory>
#include <optional>
#include <unordered_map>

namespace tk {

class MultiChildLayoutParentData : public BoxParentData {
public:
    std::optional<int> id;
};

// What a delegate may do with the children during its layout.
class MultiChildLayoutContext {
public:
    virtual ~MultiChildLayoutContext() = default;
    [[nodiscard]] virtual bool hasChild(int id) const = 0;
    // Lays the child out (once per layout) and returns its size; a zero size without that child.
    virtual Size layoutChild(int id, const BoxConstraints& constraints) = 0;
    virtual void positionChild(int id, Offset offset) = 0;
};

// Immutable; a new delegate that shouldRelayout() against the old one lays the box out again.
class MultiChildLayoutDelegate {
public:
    virtual ~MultiChildLayoutDelegate() = default;
    // The box's size; the biggest allowed by default (the smallest where unbounded).
    [[nodiscard]] virtual Size getSize(const BoxConstraints& constraints) const;
    virtual void performLayout(MultiChildLayoutContext& context, Size size) const = 0;
    [[nodiscard]] virtual bool shouldRelayout(const MultiChildLayoutDelegate& old) const = 0;
};

using MultiChildLayoutDelegatePtr = std::shared_ptr<const MultiChildLayoutDelegate>;

class RenderCustomMultiChildLayoutBox final : public ContainerRenderBox,
                                              private MultiChildLayoutContext {
public:
    void setDelegate(MultiChildLayoutDelegatePtr delegate);
    const MultiChildLayoutDelegatePtr& delegate() const { return m_delegate; }
    void paint(PaintingContext& context, Offset offset) override;
    QString typeName() const override { return QStringLiteral("RenderCustomMultiChildLayoutBox"); }

protected:
    void setupParentData(RenderObject& child) override;
    void performLayout() override;
    Size computeDryLayout(const BoxConstraints& constraints) override;
    bool hitTestChildren(BoxHitTestResult& result, Offset position) override;

private:
    bool hasChild(int id) const override;
    Size layoutChild(int id, const BoxConstraints& constraints) override;
    void positionChild(int id, Offset offset) override;
    // Whether the delegate placed `child` in the last layout.
    bool isPlaced(const RenderBox& child) const;

    MultiChildLayoutDelegatePtr m_delegate;
    std::unordered_map<int, RenderBox*> m_byId;
    std::unordered_map<const RenderBox*, bool> m_placed;
    bool m_unplacedReported = false;
};

class CustomMultiChildLayout final : public MultiChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        MultiChildLayoutDelegatePtr delegate{};
        std::vector<ViewPtr> children{};
    };
    TK_MULTI_CHILD_VIEW(CustomMultiChildLayout)
};

// Names a child of a CustomMultiChildLayout for its delegate.
class LayoutId final : public ParentDataView {
public:
    struct Props {
        KeyPtr key{};
        int id = 0;
        ViewPtr child{};
    };
    TK_VIEW_CLASS(LayoutId)
    TK_VIEW_FACTORY(LayoutId)
    explicit LayoutId(Props props);
    int id() const { return m_id; }
    ApplyResult applyParentData(ParentData* data) const override;
    QString expectedParent() const override;

private:
    int m_id;
};

} // namespace tk
