#include "toolkit/widgets/binding.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/gestures/hit_test.h"
#include "toolkit/rendering/pipeline_owner.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/services/key_event.h"
#include "toolkit/widgets/build_owner.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/global_key_lookup.h"

#include "engine/engine_context.h"

namespace tk {

namespace {

// A Binding being destroyed stays reachable for the callbacks its teardown runs (dispose), which
// must not create a new one in its engine.
thread_local Binding* t_tearingDown = nullptr;

// The view at the top of every tree; its element hosts the RenderView's child.
class RootView final : public View {
public:
    TK_VIEW_CLASS(RootView)
    RootView(ViewPtr child, RenderView& renderView)
        : View(nullptr)
        , m_child(std::move(child))
        , m_renderView(renderView)
    {}
    const ViewPtr& child() const { return m_child; }
    RenderView& renderView() const { return m_renderView; }
    std::unique_ptr<Element> createElement() const override;

private:
    ViewPtr m_child;
    RenderView& m_renderView;
};

class RootElement final : public Element, public RenderObjectHost {
public:
    using Element::Element;

    void mount(Element* parent, Slot slot) override
    {
        Element::mount(parent, slot);
        performRebuild();
    }
    void update(ViewPtr newView) override
    {
        Element::update(std::move(newView));
        performRebuild();
    }
    void visitChildren(const std::function<void(Element&)>& visitor) const override
    {
        if (m_child)
            visitor(*m_child);
    }
    std::unique_ptr<Element> forgetChild(Element& child) override
    {
        if (m_child.get() != &child)
            return nullptr;
        return std::move(m_child);
    }
    RenderObject* renderObject() const override { return &rootView().renderView(); }
    void attachRenderObject(Slot) override {}
    void detachRenderObject() override {}
    RenderObjectHost* asRenderObjectHost() override { return this; }

    void insertRenderObjectChild(RenderObject& child, Slot) override
    {
        if (auto* box = dynamic_cast<RenderBox*>(&child))
            rootView().renderView().setChild(box);
    }
    void moveRenderObjectChild(RenderObject&, Slot, Slot) override {}
    void removeRenderObjectChild(RenderObject& child, Slot) override
    {
        RenderView& view = rootView().renderView();
        if (view.child() == &child)
            view.setChild(nullptr);
    }

protected:
    void performRebuild() override
    {
        m_dirty = false;
        updateChild(m_child, rootView().child(), Slot{});
    }

private:
    const RootView& rootView() const { return static_cast<const RootView&>(view()); }

    std::unique_ptr<Element> m_child;
};

std::unique_ptr<Element> RootView::createElement() const
{
    return std::make_unique<RootElement>(shared_from_this());
}

} // namespace

Binding::Binding()
    : m_scheduler(std::make_unique<Scheduler>())
    , m_pipelineOwner(std::make_unique<PipelineOwner>([this] {
        // Layout and paint mark nodes dirty while they flush them; those are done in this frame
        // and must not ask for another one (which would draw frames forever).
        if (!m_pipelineOwner->doingLayout() && !m_pipelineOwner->doingPaint())
            m_scheduler->scheduleFrame();
    }))
    , m_renderView(std::make_unique<RenderView>())
    , m_buildOwner(std::make_unique<BuildOwner>([this] { m_scheduler->scheduleFrame(); }))
{
    m_pipelineOwner->setRootNode(m_renderView.get());
    m_renderView->prepareInitialFrame();
    m_scheduler->addPersistentFrameCallback([this](Duration) { drawFrame(); });
}

Binding::~Binding()
{
    t_tearingDown = this;
    // The render tree's links go first, while every render object is alive; then the elements
    // are unmounted (states disposed) and destroyed.
    m_renderView->setChild(nullptr);
    if (m_root) {
        Element::deactivateSubtree(*m_root);
        m_buildOwner->addInactive(std::move(m_root));
    }
    m_buildOwner->finalizeTree();
    m_pipelineOwner->setRootNode(nullptr);
    t_tearingDown = nullptr;
}

Binding& Binding::current()
{
    if (t_tearingDown)
        return *t_tearingDown;
    return quorl::EngineContext::require().slot<Binding>();
}

void Binding::setViewConfiguration(const ViewConfiguration& configuration)
{
    if (configuration == m_renderView->configuration())
        return;
    m_renderView->setConfiguration(configuration);
    notifyMetricsListeners();
}

void Binding::setPlatformSettings(const PlatformSettings& settings)
{
    if (settings == m_platformSettings)
        return;
    m_platformSettings = settings;
    notifyMetricsListeners();
}

std::uint64_t Binding::addMetricsListener(std::function<void()> listener)
{
    const std::uint64_t id = m_nextMetricsListener++;
    m_metricsListeners.emplace(id, std::move(listener));
    return id;
}

void Binding::removeMetricsListener(std::uint64_t id)
{
    m_metricsListeners.erase(id);
}

void Binding::notifyMetricsListeners()
{
    // A listener may remove itself (or others) while being called.
    const auto listeners = m_metricsListeners;
    for (const auto& [id, listener] : listeners) {
        if (m_metricsListeners.contains(id))
            guarded(QStringLiteral("a metrics listener"), listener);
    }
}

void Binding::attachRootView(ViewPtr view)
{
    auto root = std::make_shared<const RootView>(std::move(view), *m_renderView);
    m_buildOwner->buildScope(nullptr, [&] {
        if (!m_root) {
            m_root = root->createElement();
            m_root->mountAsRoot(*m_buildOwner);
        } else {
            m_root->update(root);
        }
    });
    m_scheduler->scheduleFrame();
}

Element* Binding::rootElement() const
{
    return m_root.get();
}

std::shared_ptr<const DisplayList> Binding::lastScene() const
{
    return m_renderView->scene();
}

void Binding::drawFrame()
{
    m_buildOwner->buildScope(nullptr);
    m_buildOwner->setPipelinePhase(BuildOwner::PipelinePhase::layout);
    m_pipelineOwner->flushLayout();
    m_buildOwner->setPipelinePhase(BuildOwner::PipelinePhase::paint);
    m_pipelineOwner->flushPaint();
    m_buildOwner->setPipelinePhase(BuildOwner::PipelinePhase::none);
    m_buildOwner->finalizeTree();
    if (m_frameSink) {
        const std::shared_ptr<const DisplayList> scene = m_renderView->scene();
        guarded(QStringLiteral("the frame sink"),
                [&] { m_frameSink(scene, m_renderView->configuration()); });
    }
}

// Input

std::vector<HitTestEntry> Binding::hitTest(const PointerEvent& event) const
{
    BoxHitTestResult result;
    m_renderView->hitTest(result, event.position);
    return result.path();
}

void Binding::handlePointer(const PointerEvent& event)
{
    std::vector<HitTestEntry> path;
    switch (event.kind) {
    case PointerEventKind::down:
        path = hitTest(event);
        m_pointerPaths[event.pointer] = path;
        break;
    case PointerEventKind::move:
        if (auto it = m_pointerPaths.find(event.pointer); it != m_pointerPaths.end())
            path = it->second;
        else
            path = hitTest(event);
        break;
    case PointerEventKind::up:
    case PointerEventKind::cancel:
        if (auto it = m_pointerPaths.find(event.pointer); it != m_pointerPaths.end()) {
            path = std::move(it->second);
            m_pointerPaths.erase(it);
        } else {
            path = hitTest(event);
        }
        break;
    case PointerEventKind::hover:
    case PointerEventKind::scroll:
        path = hitTest(event);
        break;
    }
    dispatchToPath(event, path);
}

bool Binding::handleKey(const KeyEvent& event)
{
    // Copied: a handler may add or remove handlers.
    const auto handlers = m_keyHandlers;
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
        bool handled = false;
        guarded(QStringLiteral("a key handler"), [&] { handled = it->second(event); });
        if (handled)
            return true;
    }
    return false;
}

void Binding::handleTextInput(const TextInputEdit& edit)
{
    if (m_textInputHandler)
        guarded(QStringLiteral("the text input handler"), [&] { m_textInputHandler(edit); });
}

std::uint64_t Binding::addKeyHandler(KeyHandler handler)
{
    const std::uint64_t id = m_nextKeyHandler++;
    m_keyHandlers.emplace(id, std::move(handler));
    return id;
}

void Binding::removeKeyHandler(std::uint64_t id)
{
    m_keyHandlers.erase(id);
}

Element* currentElementOf(const KeyPtr& key)
{
    if (!key || !key->isGlobal())
        return nullptr;
    return Binding::current().buildOwner().elementForGlobalKey(key);
}

} // namespace tk
