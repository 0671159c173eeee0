/*
 * Elements whose child is whatever a build function returns, with or without a state object that
 * outlives the views. Mounting and updating lead to performRebuild(), which calls build() and
 * hands the result to updateChild(); if build() throws, the exception is reported and an error
 * view takes the place of the result. The stateful element wraps its state's other callbacks
 * around that path and runs them through guarded(), except initState(), whose exception it keeps
 * and rethrows from build().
 */
#include "toolkit/widgets/component.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/error_view.h"

namespace tk {

namespace {

// The root comes first and the element itself last, because the walk goes upwards and prepends
// each name.
QStringList viewChainOf(const Element& element)
{
    QStringList chain;
    for (const Element* e = &element; e; e = e->parent())
        chain.prepend(e->describe());
    return chain;
}

} // namespace

// ComponentElement

void ComponentElement::mount(Element* parent, Slot slot)
{
    Element::mount(parent, slot);
    firstBuild();
}

void ComponentElement::update(ViewPtr newView)
{
    Element::update(std::move(newView));
    m_dirty = true;
    rebuild();
}

void ComponentElement::visitChildren(const std::function<void(Element&)>& visitor) const
{
    if (m_child)
        visitor(*m_child);
}

std::unique_ptr<Element> ComponentElement::forgetChild(Element& child)
{
    if (m_child.get() != &child)
        return nullptr;
    // The element shows no child until its next rebuild, which a move of a global key comes
    // with when it started from a common ancestor.
    return std::move(m_child);
}

void ComponentElement::performRebuild()
{
    ViewPtr built;
    std::exception_ptr error;
    try {
        built = build();
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        const QString message = exceptionMessage(error);
        const QStringList chain = viewChainOf(*this);
        reportIssue(
            Issue{IssueKind::Build, describe() + u" threw while building: " + message, chain});
        built = buildErrorView(BuildError{message, error, chain});
    }
    // Cleared after a failed build too, since the error view counts as its result. `built` can
    // still be null, as from a Builder without a function.
    m_dirty = false;
    updateChild(m_child, built, slot());
}

// Stateless

namespace {

class StatelessElement final : public ComponentElement {
public:
    using ComponentElement::ComponentElement;

protected:
    ViewPtr build() override { return static_cast<const StatelessView&>(view()).build(*this); }
};

} // namespace

std::unique_ptr<Element> StatelessView::createElement() const
{
    return std::make_unique<StatelessElement>(shared_from_this());
}

ViewPtr Builder::build(BuildContext& context) const
{
    return m_props.builder ? m_props.builder(context) : nullptr;
}

// State

StateBase::StateBase() = default;
StateBase::~StateBase() = default;

void StateBase::setState(const std::function<void()>& change)
{
    if (!mounted()) {
        reportIssue(
            IssueKind::Lifecycle,
            QStringLiteral("setState() was called on a state that is not mounted; ignored"));
        return;
    }
    if (change)
        change();
    m_element->markNeedsBuild();
}

BuildContext& StateBase::context() const
{
    return *m_element;
}

const View& StateBase::viewBase() const
{
    return m_element->view();
}

void StateBase::postFrame(std::function<void()> fn)
{
    if (!mounted())
        return;
    // The callback holds the anchor and not the state, which may be destroyed before the frame
    // ends; the anchor can still be asked then.
    StateAnchor anchor = this->anchor();
    Binding::current().scheduler().addPostFrameCallback([anchor, fn = std::move(fn)](Duration) {
        if (anchor.mounted())
            fn();
    });
}

// Stateful

std::unique_ptr<Element> StatefulView::createElement() const
{
    return std::make_unique<StatefulElement>(shared_from_this());
}

StatefulElement::StatefulElement(ViewPtr view)
    : ComponentElement(std::move(view))
{}

StatefulElement::~StatefulElement() = default;

void StatefulElement::firstBuild()
{
    m_state = static_cast<const StatefulView&>(view()).createState();
    // Linked before initState(), so that context(), mounted() and anchor() already work inside it.
    m_state->m_element = this;
    m_state->m_mount.emplace();
    try {
        m_state->initState();
    } catch (...) {
        // Never cleared: each later build() rethrows it, so the element goes on showing the error
        // view, and didChangeDependencies() and didUpdateView() are skipped for the
        // half-initialised state.
        m_initError = std::current_exception();
    }
    if (!m_initError)
        guarded([this]() -> QString { return describe() + u".didChangeDependencies"; },
                [this] { m_state->didChangeDependencies(); }, IssueKind::Build);
    rebuild();
}

ViewPtr StatefulElement::build()
{
    if (m_initError)
        std::rethrow_exception(m_initError);
    return m_state->build(*this);
}

void StatefulElement::performRebuild()
{
    if (m_dependenciesChanged) {
        // Cleared first, so that a change arriving during the callback sets it again for a later
        // rebuild.
        m_dependenciesChanged = false;
        if (!m_initError)
            guarded([this]() -> QString { return describe() + u".didChangeDependencies"; },
                    [this] { m_state->didChangeDependencies(); }, IssueKind::Build);
    }
    ComponentElement::performRebuild();
}

void StatefulElement::update(ViewPtr newView)
{
    // This copy keeps the old view alive for didUpdateView(), which must run after the swap and
    // before the rebuild; ComponentElement::update() leaves no room for it between the two.
    const ViewPtr oldView = viewPtr();
    Element::update(std::move(newView));
    if (!m_initError)
        guarded([this]() -> QString { return describe() + u".didUpdateView"; },
                [&] { m_state->didUpdateView(*oldView); }, IssueKind::Build);
    m_dirty = true;
    rebuild();
}

// Only noted here; performRebuild() makes the call, so several changes before one rebuild reach
// the state as a single didChangeDependencies().
void StatefulElement::didChangeDependencies()
{
    m_dependenciesChanged = true;
    ComponentElement::didChangeDependencies();
}

void StatefulElement::activate()
{
    ComponentElement::activate();
    guarded([this]() -> QString { return describe() + u".activate"; },
            [this] { m_state->activate(); }, IssueKind::Build);
    markNeedsBuild();
}

void StatefulElement::deactivate()
{
    guarded([this]() -> QString { return describe() + u".deactivate"; },
            [this] { m_state->deactivate(); }, IssueKind::Build);
    ComponentElement::deactivate();
}

void StatefulElement::unmount()
{
    ComponentElement::unmount();
    guarded([this]() -> QString { return describe() + u".dispose"; },
            [this] { m_state->dispose(); }, IssueKind::Build);
    // Ended only after dispose(), which can therefore still use context(); from here anchors
    // report unmounted, and pending postFrame() functions are dropped.
    m_state->m_mount.reset();
    m_state->m_element = nullptr;
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Builder)
