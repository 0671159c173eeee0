/*
 * Runs one engine's toolkit by turning scheduler callbacks and host calls into building, layout,
 * painting and event dispatch. Dirty elements and render nodes reach the scheduler through the
 * callbacks given to the BuildOwner and the PipelineOwner, and the scheduler comes back through
 * drawFrame. RootView and RootElement join the element tree to the RenderView, whose hit test also
 * decides where pointer events go. Listeners and handlers sit in maps under rising ids and are
 * called from a copy of the map, so they can change the registrations while they run.
 */
#include "toolkit/widgets/binding.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/gestures/gesture_binding.h"
#include "toolkit/gestures/hit_test.h"
#include "toolkit/images/image_cache.h"
#include "toolkit/rendering/mouse_tracker.h"
#include "toolkit/rendering/pipeline_owner.h"
#include "toolkit/rendering/tap_region_box.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/services/key_event.h"
#include "toolkit/services/keyboard_state.h"
#include "toolkit/widgets/build_owner.h"
#include "toolkit/widgets/editable_text_client.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/global_key_lookup.h"
#include "toolkit/widgets/scrollable.h"
#include "toolkit/widgets/shortcuts.h"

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
    // Borrowed from the Binding, whose destructor destroys the element tree in its body, before
    // the RenderView member goes.
    RenderView& m_renderView;
};

// Stands at the top of the element tree with at most one child. Its render object is the Binding's
// RenderView, which exists before the element and after it, so attaching and detaching do nothing,
// and with a single child there is no order to move within.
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
    // Hands the child over to the caller without unmounting it, leaving this element empty. An
    // element that is not the child gives null and changes nothing.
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
        // Only a RenderBox can be the child of the RenderView; another kind of render object is
        // left out.
        if (auto* box = dynamic_cast<RenderBox*>(&child))
            rootView().renderView().setChild(box);
    }
    void moveRenderObjectChild(RenderObject&, Slot, Slot) override {}
    void removeRenderObjectChild(RenderObject& child, Slot) override
    {
        RenderView& view = rootView().renderView();
        // When a replacement was set before the old child is removed, the view already holds the
        // new box, and clearing it here would lose that box.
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

// The scheduler is declared first in the class, so it is built before the owners whose callbacks
// use it and destroyed after them. Those callbacks capture this, which ties the owners to this
// Binding's address.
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
    , m_gestures(std::make_unique<GestureBinding>())
    , m_mouseTracker(std::make_unique<MouseTracker>())
    , m_focusManager(std::make_unique<FocusManager>())
    , m_keyboard(std::make_unique<KeyboardState>())
    , m_tapRegions(std::make_unique<TapRegionRegistry>())
{
    // The handler is looked up at each cursor change, so the host can install or replace it long
    // after construction.
    m_mouseTracker->setCursorHandler([this](int, MouseCursor cursor) {
        if (m_cursorHandler)
            m_cursorHandler(cursor);
    });
    m_pipelineOwner->setRootNode(m_renderView.get());
    m_renderView->prepareInitialFrame();
    m_scheduler->addPersistentFrameCallback([this](Duration) { drawFrame(); });
    // A decoration image that painted before its image arrived needs another paint; which box
    // painted it is not known, so every box repaints (rare: once per image load).
    ImageCache::current().setRepaintHook([this] { markTreeNeedsPaint(*m_renderView); });
}

void Binding::markTreeNeedsPaint(RenderObject& object)
{
    object.markNeedsPaint();
    object.visitChildren([this](RenderObject& child) { markTreeNeedsPaint(child); });
}

Binding::~Binding()
{
    // The repaint hook captures this and must be cleared before the Binding goes. There may be no
    // current engine or no image cache by now, so both are looked up and checked for null.
    if (quorl::EngineContext* engine = quorl::EngineContext::current()) {
        if (auto* images = engine->findSlot<ImageCache>())
            images->setRepaintHook({});
    }
    t_tearingDown = this;
    // The render tree's links go first, while every render object is alive; then the elements
    // are unmounted (states disposed) and destroyed.
    m_renderView->setChild(nullptr);
    // The root leaves by the same way as any removed element: deactivated, queued as inactive,
    // then unmounted by finalizeTree. This has to happen in the destructor's body, while the
    // members still exist, because states use the Binding as they are disposed; AppRootState, for
    // one, removes its metrics listener.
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
    // Equal values return early, so a host may repeat its configuration without causing rebuilds.
    // A new one is stored before the listeners run, since they read it back from the Binding.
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
    // Ids start at 1 and are not reused, so 0 can stand for no listener. The map is ordered by id,
    // which means listeners are called in the order they were added.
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
        // The copy keeps each function alive during its call, and this check skips those removed
        // earlier in the same round. A listener added during the round is first called at the next
        // change.
        if (m_metricsListeners.contains(id))
            guarded(QStringLiteral("a metrics listener"), listener);
    }
}

void Binding::setSceneClock(std::optional<Duration> time)
{
    // Setting the time already in force requests no frame, so a host can repeat it freely.
    if (time == m_scheduler->frameTimeOverride())
        return;
    m_scheduler->setFrameTimeOverride(time);
    if (time)
        m_scheduler->scheduleForcedFrame();
}

std::optional<Duration> Binding::sceneClock() const
{
    return m_scheduler->frameTimeOverride();
}

void Binding::attachRootView(ViewPtr view)
{
    auto root = std::make_shared<const RootView>(std::move(view), *m_renderView);
    // The scope is passed a callback, so it runs even when nothing is dirty. Elements marked while
    // the root mounts or updates join the current pass and are rebuilt before this call returns.
    m_buildOwner->buildScope(nullptr, [&] {
        if (!m_root) {
            m_root = root->createElement();
            m_root->mountAsRoot(*m_buildOwner);
        } else {
            m_root->update(root);
        }
    });
    // Needed even after the scope above, because marking an element during a build does not ask
    // for a frame, and the new tree still has to be laid out and painted.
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

// The order matters. Building comes first so that layout sees the current tree, and the phase set
// around layout and painting makes scheduleBuildFor defer elements marked there outside a build
// scope. finalizeTree runs last, because until then a removed element can still be taken back, and
// it queues the deferred elements for the next frame.
void Binding::drawFrame()
{
    m_buildOwner->buildScope(nullptr);
    m_buildOwner->setPipelinePhase(BuildOwner::PipelinePhase::layout);
    m_pipelineOwner->flushLayout();
    m_buildOwner->setPipelinePhase(BuildOwner::PipelinePhase::paint);
    m_pipelineOwner->flushPaint();
    m_buildOwner->setPipelinePhase(BuildOwner::PipelinePhase::none);
    m_buildOwner->finalizeTree();
    // Registered anew by each frame, since the callback serves this frame alone.
    m_scheduler->addPostFrameCallback([this](Duration) { afterFrame(); });
    if (m_frameSink) {
        const std::shared_ptr<const DisplayList> scene = m_renderView->scene();
        guarded(QStringLiteral("the frame sink"),
                [&] { m_frameSink(scene, m_renderView->configuration()); });
    }
}

void Binding::afterFrame()
{
    if (m_mouseTracker->mouseIsConnected())
        m_mouseTracker->updateAllDevices([this](Offset position) { return hitTest(position); });
    m_focusManager->applyAutofocus();
}

// Input

std::vector<HitTestEntry> Binding::hitTest(Offset position) const
{
    BoxHitTestResult result;
    m_renderView->hitTest(result, position);
    return result.path();
}

void Binding::handlePointer(const PointerEvent& event)
{
    // Returns before the focus manager, the mouse tracker or a hit test sees the event, so a
    // malformed one changes no hover or focus state.
    if (!GestureBinding::isWellFormed(event)) {
        m_gestures->handlePointerEvent(event, {}); // reports it
        return;
    }
    if (startsSequence(event.kind))
        m_focusManager->notePointerDown(event.deviceKind);
    // One hit test at the event's position serves the mouse tracker and, for downs, hovers and
    // scrolls, the dispatch.
    std::optional<std::vector<HitTestEntry>> here;
    // Tests on the first call and then returns the stored path, whatever position is passed, so it
    // must not outlive this one event. For a mouse move at (40, 20) the tracker triggers the test
    // and the gesture binding reuses its path; for a scroll, which skips the tracker, the test
    // runs only if the gesture binding asks for it.
    auto hitTestHere = [&](Offset position) {
        if (!here)
            here = hitTest(position);
        return *here;
    };
    const bool panZoom = event.kind == PointerEventKind::panZoomStart ||
                         event.kind == PointerEventKind::panZoomUpdate ||
                         event.kind == PointerEventKind::panZoomEnd;
    if (MouseTracker::tracks(event.deviceKind) && event.kind != PointerEventKind::scroll &&
        !panZoom) {
        // A device that is going away is over nothing, so it gets an empty path instead of a hit
        // test.
        if (event.kind == PointerEventKind::remove)
            m_mouseTracker->updateWithEvent(event, {});
        else
            m_mouseTracker->updateWithEvent(event, hitTestHere(event.position));
    }
    const bool accepted = m_gestures->handlePointerEvent(event, hitTestHere);
    // The tap regions get the same path as the dispatch, after it, and only for an accepted down
    // whose hit test really ran.
    if (accepted && event.kind == PointerEventKind::down && here)
        m_tapRegions->handlePointerDown(event, *here);
}

bool Binding::handleKey(const KeyEvent& event)
{
    // The keyboard state comes first because the modifiers below are read from it. An event it
    // turns down reaches no handler and counts as not handled.
    if (!m_keyboard->handle(event))
        return false;
    m_focusManager->noteKeyEvent();
    // Handlers see the modifiers held now, also when they were pressed as keys of their own.
    KeyEvent held = event;
    held.modifiers = m_keyboard->modifiers();
    const KeyEventResult result = m_focusManager->handleKeyEvent(held);
    if (result == KeyEventResult::handled)
        return true;
    // Ends the search without claiming the key: the default shortcuts, raw handlers and page
    // scrolling are passed over, yet the host is told false and may still insert the typed text.
    if (result == KeyEventResult::skipRemainingHandlers)
        return false;
    if (handleDefaultShortcut(*m_focusManager, held))
        return true;
    // Copied: a handler may add or remove handlers.
    const auto handlers = m_keyHandlers;
    // Ids rise with each registration, so walking the map backwards asks the newest handler first.
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
        bool handled = false;
        guarded(QStringLiteral("a key handler"), [&] { handled = it->second(held); });
        if (handled)
            return true;
    }
    // A scrolling key nothing took scrolls the focused page.
    return scrollPrimaryByKey(*this, held);
}

void Binding::handleTextInput(const TextInputEdit& edit)
{
    if (m_textInputHandler) {
        guarded(QStringLiteral("the text input handler"), [&] { m_textInputHandler(edit); });
        return;
    }
    if (EditableTextClient* client = focusedEditableText(*m_focusManager))
        guarded(QStringLiteral("a text field's input"), [&] { client->handleTextInput(edit); });
}

void Binding::updateTextInputState(const TextInputState& state)
{
    // An unchanged state stops here, so the sink hears only real changes. The new state is stored
    // before the sink runs, so textInputState() already agrees with what the sink receives.
    if (state == m_textInputState)
        return;
    m_textInputState = state;
    if (m_textInputStateSink)
        guarded(QStringLiteral("the text input state sink"), [&] { m_textInputStateSink(state); });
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

std::uint64_t Binding::addFileDropHandler(FileDropHandler handler)
{
    const std::uint64_t id = m_nextFileDropHandler++;
    m_fileDropHandlers.emplace(id, std::move(handler));
    return id;
}

void Binding::removeFileDropHandler(std::uint64_t id)
{
    m_fileDropHandlers.erase(id);
}

bool Binding::handleFileDrop(const QStringList& paths, Offset position)
{
    // A handler may remove itself or others while it runs: ask a copy.
    const auto handlers = m_fileDropHandlers;
    // The first handler to return true takes the whole drop, and older ones are not asked.
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
        if (it->second(paths, position))
            return true;
    }
    return false;
}

Element* currentElementOf(const KeyPtr& key)
{
    // Only global keys can be looked up across the tree. The result is also null when no element
    // holds the key at the moment, and the element stays owned by the tree.
    if (!key || !key->isGlobal())
        return nullptr;
    return Binding::current().buildOwner().elementForGlobalKey(key);
}

} // namespace tk
