#pragma once

// QuorlInspectorTag ties a rendered element to its box, so that picking in a preview can map a box
// back to the element. The tag is a single-child view whose box registers the element with the
// surface's inspector registry while the box is attached, with a flag for elements that draw
// nothing themselves (data and state elements).
//
// The registry belongs to whoever renders the surface (the preview's inspector, the artboard's
// edit registry); it is used on the engine's thread only. A registry that highlights elements
// (the preview's selection and hover) answers shouldHighlight, and the tag strokes a 2-pixel
// outline in highlightColorFor over its child.

#include "toolkit/rendering/single_child_box.h"
#include "toolkit/widgets/render_object_view.h"

#include <cstdint>
#include <memory>

namespace quorl {

class QuorlElement;

class QuorlInspectorRegistry {
public:
    virtual ~QuorlInspectorRegistry();
    // The box now shows the element.
    virtual void registerBox(const std::shared_ptr<QuorlElement>& element, tk::RenderBox& box,
                             bool nonVisual) = 0;
    // The box left the tree (or shows another element next).
    virtual void unregisterBox(tk::RenderBox& box) = 0;

    // Whether the tags of the element draw the highlight outline (none by default).
    [[nodiscard]] virtual bool shouldHighlight(const QuorlElement& element) const;
    // The outline's colour, 0xAARRGGBB.
    [[nodiscard]] virtual std::uint32_t highlightColorFor(const QuorlElement& element) const;
};

class QuorlInspectorTag final : public tk::SingleChildRenderObjectView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::weak_ptr<QuorlElement> element{};
        std::shared_ptr<QuorlInspectorRegistry> registry{};
        bool nonVisual = false;
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(QuorlInspectorTag)
    TK_VIEW_FACTORY(QuorlInspectorTag)
    explicit QuorlInspectorTag(Props props)
        : tk::SingleChildRenderObjectView(props.key)
        , m_props(std::move(props))
    {}

    const Props& props() const { return m_props; }
    const tk::ViewPtr& child() const override { return m_props.child; }
    // The tags of two elements of different names are matched as views of two classes.
    bool sameKindAs(const tk::View& other) const override;
    std::unique_ptr<tk::RenderObject> createRenderObject(tk::BuildContext& context) const override;
    void updateRenderObject(tk::BuildContext& context,
                            tk::RenderObject& renderObject) const override;

private:
    Props m_props;
};

// The tag's box: lays out and paints as its child, with the registry's outline over it while the
// registry highlights the element. A box that has not been laid out is never hit.
class RenderQuorlInspectorTag final : public tk::RenderProxyBox {
public:
    ~RenderQuorlInspectorTag() override;

    void configure(std::weak_ptr<QuorlElement> element,
                   std::shared_ptr<QuorlInspectorRegistry> registry, bool nonVisual);
    const std::weak_ptr<QuorlElement>& element() const { return m_element; }
    bool nonVisual() const { return m_nonVisual; }
    const std::shared_ptr<QuorlInspectorRegistry>& registry() const { return m_registry; }

    void attach(tk::PipelineOwner& owner) override;
    void detach() override;
    void paint(tk::PaintingContext& context, tk::Offset offset) override;
    bool hitTest(tk::BoxHitTestResult& result, tk::Offset position) override;
    QString typeName() const override { return QStringLiteral("RenderQuorlInspectorTag"); }

private:
    void registerNow();
    void unregisterNow();

    std::weak_ptr<QuorlElement> m_element;
    std::shared_ptr<QuorlInspectorRegistry> m_registry;
    bool m_nonVisual = false;
    bool m_registered = false;
};

} // namespace quorl
