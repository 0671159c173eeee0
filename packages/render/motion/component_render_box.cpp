/*
 * Hosts a component tree inside the toolkit's render tree and drives its animation. A new tree is
 * only stored by setTree; the next layout registers its animated components and listeners, then
 * lays it out. After that a ticker advances the components, and changed sources retarget them or
 * ask for a new layout. Child views are laid out and painted through the bridge calls made during
 * the walks, and hit testing relies on what the last paint recorded.
 */
#include "render/motion/component_tree.h"

#include "element_parser/expressions/deferred_notify.h"
#include "element_parser/expressions/listenable.h"

#include "toolkit/painting/canvas.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/rendering/render_view.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"

#include <algorithm>

namespace quorl {

// ---- The render box

QuorlComponentRenderBox::QuorlComponentRenderBox() = default;

QuorlComponentRenderBox::~QuorlComponentRenderBox()
{
    // The listeners capture this box, so they must leave their sources before it goes.
    teardown();
}

void QuorlComponentRenderBox::setTree(QuorlComponentRef tree)
{
    // Being given the same tree object again keeps the running animations and listeners untouched.
    if (tree == m_tree)
        return;
    if (m_ticker)
        m_ticker->stop();
    // Tick times belong to one run of the ticker, so the old tree's last time means nothing to the
    // new one.
    m_lastTickMs = 0;
    teardown();
    m_tree = std::move(tree);
    m_treeLaidOut = false;
    markNeedsLayout();
}

const SceneComponentNode* QuorlComponentRenderBox::resolvedRoot() const
{
    // Null until a layout walk has finished, so a caller never sees a tree that is only partly
    // laid out.
    return m_treeLaidOut ? m_tree.get() : nullptr;
}

double QuorlComponentRenderBox::sceneSeconds() const
{
    return m_tree ? firstSceneSecondsIn(*m_tree).value_or(0) : 0;
}

void QuorlComponentRenderBox::teardown()
{
    // Some of these listeners hold raw component pointers, so they are removed before the tree is
    // disposed and replaced.
    for (const auto& [source, listener] : m_listening)
        source->removeListener(listener);
    m_listening.clear();
    m_animated.clear();
    // Makes the next performLayout register whatever tree is set by then.
    m_registered = false;
    if (m_tree)
        disposeQuorlComponents(*m_tree);
}

void QuorlComponentRenderBox::listenTo(const std::shared_ptr<QuorlListenable>& source,
                                       std::function<void()> onChange)
{
    QuorlListener listener = makeQuorlListener(std::move(onChange));
    source->addListener(listener);
    m_listening.emplace_back(source, std::move(listener));
}

void QuorlComponentRenderBox::retarget(QuorlComponent& component)
{
    if (!component.onSourceChanged())
        return;
    // This must come before arm: starting a stopped ticker resets the time to 0. If the last run
    // ended at 800 ms, the component is armed at 0, on the scale of the coming ticks, and not at
    // 800.
    ensureTicking();
    component.arm(m_lastTickMs);
    markNeedsLayout();
    markNeedsPaint();
}

void QuorlComponentRenderBox::ensureTicking()
{
    if (!attached())
        return;
    if (!m_ticker)
        m_ticker = std::make_unique<tk::Ticker>(tk::Binding::current().scheduler(),
                                                [this](Duration elapsed) { onTick(elapsed); });
    // A ticker already under way keeps its time, so retargeting one component does not disturb the
    // others.
    if (!m_ticker->isActive()) {
        m_lastTickMs = 0;
        m_ticker->start();
    }
}

void QuorlComponentRenderBox::attach(tk::PipelineOwner& owner)
{
    tk::RenderBox::attach(owner);
    // Before the first registration there is nothing to start; registerAnimated does it at its
    // end.
    if (m_registered)
        startTickerIfRunning();
}

void QuorlComponentRenderBox::detach()
{
    if (m_ticker)
        m_ticker->stop();
    tk::RenderBox::detach();
}

void QuorlComponentRenderBox::registerAnimated()
{
    m_registered = true;
    m_animated.clear();
    if (!m_tree)
        return;
    collectAnimated(*m_tree, m_animated);
    // Written during layout: the listeners hear of it after the frame.
    QuorlDeferredNotify::begin();
    // The deferral opened above must be closed on both paths, so a throwing component ends it too
    // and the collected changes are dropped.
    try {
        for (QuorlComponent* component : m_animated) {
            // Guarded: a tree shared with another box may outlive this one.
            component->setOnNeedsPaint(m_lifetime.bind([this] { markNeedsPaint(); }));
            component->publishResting();
        }
    } catch (...) {
        (void)QuorlDeferredNotify::end();
        throw;
    }
    QuorlDeferredNotify::Variables changed = QuorlDeferredNotify::end();
    // The callback owns the variables and does not touch this box, so it can still run if the box
    // has gone by then.
    if (!changed.empty())
        tk::Binding::current().scheduler().addPostFrameCallback(
            [changed = std::move(changed)](Duration) {
                for (const auto& variable : changed)
                    variable->notifyListeners();
            });
    for (QuorlComponent* component : m_animated)
        for (const std::shared_ptr<QuorlListenable>& source : component->animatedSources())
            listenTo(source, [this, component] { retarget(*component); });
    std::vector<std::shared_ptr<QuorlListenable>> paramSources;
    collectParamSources(*m_tree, paramSources);
    // A plain parameter has no motion to retarget, so a change only asks for layout and paint.
    for (const std::shared_ptr<QuorlListenable>& source : paramSources)
        listenTo(source, [this] {
            markNeedsLayout();
            markNeedsPaint();
        });
    startTickerIfRunning();
}

void QuorlComponentRenderBox::startTickerIfRunning()
{
    const bool running = std::ranges::any_of(
        m_animated, [](const QuorlComponent* component) { return component->isRunning(); });
    if (running)
        ensureTicking();
}

void QuorlComponentRenderBox::onTick(Duration elapsed)
{
    m_lastTickMs = double(elapsed.microseconds) / 1000.0;
    bool wantsMore = false;
    for (QuorlComponent* component : m_animated)
        wantsMore = component->tick(m_lastTickMs) || wantsMore;
    markNeedsLayout();
    markNeedsPaint();
    if (!wantsMore && m_ticker)
        m_ticker->stop();
}

void QuorlComponentRenderBox::refreshAnimatedNodes()
{
    // Replays the last tick time without advancing it; the result is ignored, so this neither
    // starts nor stops the ticker.
    for (QuorlComponent* component : m_animated)
        component->tick(m_lastTickMs);
    markNeedsLayout();
    markNeedsPaint();
}

void QuorlComponentRenderBox::performLayout()
{
    // Registration comes before the walk, so the components have published their resting values
    // when they are laid out.
    if (!m_registered)
        registerAnimated();
    const tk::BoxConstraints& c = constraints();
    m_laidOut.assign(children().size(), false);
    tk::Size laid = c.constrain(tk::Size{0, 0});
    // Stays false if the walk throws, which keeps resolvedRoot null.
    m_treeLaidOut = false;
    if (m_tree) {
        QuorlBridgeHost::Scope hosting(this);
        laid = c.constrain(layoutQuorlComponent(*m_tree, c));
        m_treeLaidOut = true;
    }
    // A view the walk did not reach (out of range, or under a component that lays nothing out)
    // still gets a size, so that nothing reads a child that was never laid out.
    for (std::size_t i = 0; i < children().size(); ++i)
        if (!m_laidOut[i])
            children()[i]->layout(tk::BoxConstraints::tight({0, 0}));
    setSize(laid);
}

std::optional<tk::Size> QuorlComponentRenderBox::layoutBridge(std::size_t index,
                                                              const tk::BoxConstraints& c)
{
    // An index without a child view gives no size and leaves the decision to the caller.
    if (index >= children().size())
        return std::nullopt;
    tk::RenderBox& child = *children()[index];
    child.layout(c, tk::ParentUsesSize::Yes);
    if (index < m_laidOut.size())
        m_laidOut[index] = true;
    return child.size();
}

void QuorlComponentRenderBox::paintBridge(std::size_t index, tk::Offset offset)
{
    if (index >= children().size() || !m_paintContext)
        return;
    tk::RenderBox& child = *children()[index];
    // The given offset is in canvas coordinates, while a child's offset is relative to this box.
    // With the box painted at (100, 50) and the child at (130, 70), it becomes (30, 20).
    setChildOffset(child, {offset.dx - m_paintOrigin.dx, offset.dy - m_paintOrigin.dy});
    m_paintContext->paintChild(child, offset);
    m_painted.push_back(&child);
}

bool QuorlComponentRenderBox::hitTestChildren(tk::BoxHitTestResult& result, tk::Offset position)
{
    // Goes backwards through the paint order, so the view painted last, on top, is asked first. A
    // view the last paint did not reach cannot be hit.
    for (auto it = m_painted.rbegin(); it != m_painted.rend(); ++it) {
        tk::RenderBox& child = **it;
        const tk::Offset at = childOffset(child);
        if (child.hitTest(result, {position.dx - at.dx, position.dy - at.dy}))
            return true;
    }
    return false;
}

void QuorlComponentRenderBox::paint(tk::PaintingContext& context, tk::Offset offset)
{
    if (!m_tree)
        return;
    tk::Canvas& canvas = context.canvas();
    canvas.save();
    canvas.clipRect(tk::Rect::fromLTWH(offset.dx, offset.dy, size().width, size().height));
    m_paintContext = &context;
    m_paintOrigin = offset;
    m_painted.clear();
    try {
        QuorlBridgeHost::Scope hosting(this);
        paintQuorlComponent(canvas, *m_tree, offset, size());
    } catch (...) {
        // The context is valid only during this call; clearing it makes a later paintBridge return
        // without painting.
        m_paintContext = nullptr;
        context.canvas().restore();
        throw;
    }
    m_paintContext = nullptr;
    context.canvas().restore();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlComponentTreeView)

namespace quorl {

std::unique_ptr<tk::RenderObject>
QuorlComponentTreeView::createRenderObject(tk::BuildContext& context) const
{
    return tk::createConfigured<QuorlComponentRenderBox>(*this, context);
}

void QuorlComponentTreeView::updateRenderObject(tk::BuildContext&,
                                                tk::RenderObject& renderObject) const
{
    tk::renderObjectAs<QuorlComponentRenderBox>(renderObject).setTree(m_props.tree);
}

void forEachQuorlComponentBox(tk::RenderObject& object,
                              const std::function<void(QuorlComponentRenderBox&)>& visit)
{
    // A box without a tree is not visited itself, but its children still are, so nested boxes are
    // found.
    if (auto* box = dynamic_cast<QuorlComponentRenderBox*>(&object); box && box->tree())
        visit(*box);
    object.visitChildren(
        [&visit](tk::RenderObject& child) { forEachQuorlComponentBox(child, visit); });
}

double quorlDevicePixelRatio()
{
    const double ratio = tk::Binding::current().renderView().configuration().devicePixelRatio;
    // A ratio of zero or less becomes 1, so callers can divide by the result.
    return ratio > 0 ? ratio : 1.0;
}

} // namespace quorl
