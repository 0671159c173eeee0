#pragma once

// Building and hosting motion component trees. The renderer hands a "*" element to the
// component builder of its name; the builder walks the element and its "*" descendants once,
// in document order, into a tree of QuorlComponent objects (motion_components.h), carrying the
// clock and the coordinate space in force, and the tree is shown by one QuorlComponentRenderBox:
// the box lays the tree out, paints it (groups by depth when a child declares "z"), publishes
// the animated components' resting values when it first lays the tree out and ticks them from
// its own ticker while a scene plays.
//
// The preview and the exporter find the boxes by walking the render tree (scene_walks.h).
//
// Engine thread only.

#include "render/builder_kinds.h"
#include "render/inspector/scene_tree_source.h"
#include "render/motion/component_walks.h"
#include "render/motion/motion_components.h"

#include "async/lifetime.h"

#include "toolkit/rendering/container_box.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/scheduler/ticker.h"
#include "toolkit/widgets/render_object_view.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

// The component tree of the element and its descendants; none when the element builds nothing
// (a *Marker). A builder's failure propagates (QuorlBuildFailure).
// The views of the view elements met in the tree are appended to `toolkitViews`, when given; a
// bridge component in the tree names each by its index. Without it view elements are left out.
[[nodiscard]] QuorlComponentRef buildQuorlComponentTree(const QuorlElementRef& element,
                                                        const QuorlRegister& reg,
                                                        std::vector<tk::ViewPtr>* toolkitViews =
                                                            nullptr);

// The render box of one component tree.
// Its children are the bridged views, laid out and painted where the tree places them. The
// inspector reads the laid-out tree through SceneTreeSource.
class QuorlComponentRenderBox final : public tk::ContainerRenderBox,
                                      public SceneTreeSource,
                                      private QuorlBridgeHost {
public:
    QuorlComponentRenderBox();
    ~QuorlComponentRenderBox() override;

    QString typeName() const override { return QStringLiteral("QuorlComponentRenderBox"); }
    const QuorlComponentRef& tree() const { return m_tree; }
    // A new tree replaces the old one; its animated components are registered at the next layout.
    void setTree(QuorlComponentRef tree);
    // Ticks every animated component with the last tick time and repaints: after a seek.
    void refreshAnimatedNodes();

    // The tree once it has been laid out; null before.
    const SceneComponentNode* resolvedRoot() const override;
    // The time of the tree's first scene; 0 without one.
    double sceneSeconds() const override;

    void attach(tk::PipelineOwner& owner) override;
    void detach() override;
    void paint(tk::PaintingContext& context, tk::Offset offset) override;

protected:
    void performLayout() override;
    // The box is hit where it has drawn its tree, as a picture is: a click on a scene lands on
    // the scene (and the inspector picks its components), not on what lies behind it.
    bool hitTestSelf(tk::Offset) override { return m_treeLaidOut; }
    // Of the children, only the bridged views painted last; the topmost first.
    bool hitTestChildren(tk::BoxHitTestResult& result, tk::Offset position) override;

private:
    std::optional<tk::Size> layoutBridge(std::size_t index,
                                         const tk::BoxConstraints& constraints) override;
    void paintBridge(std::size_t index, tk::Offset offset) override;

    void registerAnimated();
    void listenTo(const std::shared_ptr<QuorlListenable>& source, std::function<void()> onChange);
    void teardown();
    void retarget(QuorlComponent& component);
    void ensureTicking();
    void onTick(Duration elapsed);
    void startTickerIfRunning();

    QuorlComponentRef m_tree;
    std::vector<QuorlComponent*> m_animated;
    // Every listener the box added, with what it listens to; removed at teardown.
    std::vector<std::pair<std::shared_ptr<QuorlListenable>, QuorlListener>> m_listening;
    bool m_registered = false;
    // The tree's sizes and offsets are those of its last layout.
    bool m_treeLaidOut = false;
    double m_lastTickMs = 0;
    std::unique_ptr<tk::Ticker> m_ticker;
    std::optional<QString> m_error;
    // While painting: the context and this box's offset in it.
    tk::PaintingContext* m_paintContext = nullptr;
    tk::Offset m_paintOrigin;
    std::vector<bool> m_laidOut;
    // The children painted by the last paint, in paint order.
    std::vector<tk::RenderBox*> m_painted;
    quorl::LifetimeToken m_lifetime;
};

// Visits every render box below `object` (the object itself first, depth first) that holds a
// component tree.
void forEachQuorlComponentBox(tk::RenderObject& object,
                              const std::function<void(QuorlComponentRenderBox&)>& visit);

// The device pixel ratio of the view the trees are shown in; 1 when it says none.
[[nodiscard]] double quorlDevicePixelRatio();

// The view that shows one tree, with the views it bridges as its children.
class QuorlComponentTreeView final : public tk::MultiChildRenderObjectView {
public:
    struct Props {
        tk::KeyPtr key{};
        QuorlComponentRef tree{};
        std::vector<tk::ViewPtr> children{};
    };
    TK_VIEW_CLASS(QuorlComponentTreeView)
    TK_VIEW_FACTORY(QuorlComponentTreeView)
    explicit QuorlComponentTreeView(Props props)
        : tk::MultiChildRenderObjectView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    const std::vector<tk::ViewPtr>& children() const override { return m_props.children; }
    std::unique_ptr<tk::RenderObject> createRenderObject(tk::BuildContext& context) const override;
    void updateRenderObject(tk::BuildContext& context,
                            tk::RenderObject& renderObject) const override;

private:
    Props m_props;
};

// The component builder of a "*" element name this build draws, or null.
[[nodiscard]] QuorlElementBuilderRef makeMotionComponentBuilder(const QString& name);

} // namespace quorl
