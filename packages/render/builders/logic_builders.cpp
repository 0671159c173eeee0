/*
 * Builds views for elements that add behaviour or a choice of child and draw nothing themselves.
 * makeLogicBuilder maps an element name to its builder, and that builder's build turns the
 * parameters into a view. The two callback elements read "run" through runCallbackOf, store it in
 * a stateful view and leave the calling to that view's state: InitializesState calls it from
 * initState, SubscribesState from a dependency listener. SubscribesState holds one registration at
 * a time, and it must be taken back before the state goes away.
 */
#include "render/builders/logic_builders.h"

#include "render/builders/builder_reads.h"
#include "render/builders/filter_data.h"
#include "render/builders/map_value.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/pipeline.h"
#include "render/quorl_params.h"
#include "render/render_reports.h"

#include "element_parser/expressions/callback_variable.h"
#include "element_parser/markup/element_kinds.h"

namespace quorl {

namespace {

// The "run" callback; a present value that is no callback is reported and counts as absent.
std::shared_ptr<QuorlCallbackVariable> runCallbackOf(const QuorlParams& params)
{
    // Null here means either that "run" is absent or that it holds something else; the raw value
    // read next tells the two apart.
    std::shared_ptr<QuorlCallbackVariable> callback = params.getCallbackVariable(Value(u"run"_qs));
    const Value raw = params.rawValue(Value(u"run"_qs));
    // An absent or null "run" is legal and stays silent; only a non-null value that gave no
    // callback reaches the hook.
    if (!callback && !raw.isNull()) {
        if (const auto& hook = QuorlRegister::hooks().onParamCoerced)
            hook(QuorlParamCoercion{.param = Value(u"run"_qs),
                                    .expectedType = u"callback — нужен `run:(){…}`"_qs,
                                    .value = resolveQuorlParamValue(raw),
                                    .element = std::nullopt,
                                    .source = std::nullopt,
                                    .offset = -1});
    }
    // May be null, so both states test the callback before they use it.
    return callback;
}

class InitializesState final : public tk::State<QuorlInitializes> {
public:
    void initState() override
    {
        // The callback is read from the first view only. There is no didUpdateView here, so a
        // rebuild that brings another callback does not run it.
        if (const auto& callback = view().props().callback)
            (void)callback->call();
    }
    tk::ViewPtr build(tk::BuildContext&) override
    {
        return builderReads::childOrEmptyBox(view().props().child);
    }
};

class SubscribesState final : public tk::State<QuorlSubscribes> {
public:
    void initState() override { listenTo(view().props().callback); }
    void didUpdateView(const tk::View& oldView) override
    {
        // Callbacks are compared by pointer: a rebuild that passes the same object keeps its
        // registration, and a new object replaces it even when its body is the same.
        const auto& old = static_cast<const QuorlSubscribes&>(oldView).props().callback;
        if (old != view().props().callback)
            listenTo(view().props().callback);
    }
    // The listener captures this, so it has to be off the callback before the state is destroyed.
    void dispose() override { listenTo(nullptr); }
    tk::ViewPtr build(tk::BuildContext&) override
    {
        return builderReads::childOrEmptyBox(view().props().child);
    }

private:
    void listenTo(std::shared_ptr<QuorlCallbackVariable> callback)
    {
        // The old callback is left before m_callback is overwritten, since afterwards there would
        // be no pointer to remove the listener from. A null argument therefore just unsubscribes.
        if (m_callback)
            m_callback->removeDependencyListener(m_listener);
        m_callback = std::move(callback);
        if (m_callback)
            m_callback->addDependencyListener(m_listener);
    }

    std::shared_ptr<QuorlCallbackVariable> m_callback;
    // One listener object serves for the whole life of the state, so removal passes the same
    // object that was added.
    QuorlListener m_listener = makeQuorlListener([this] {
        // Does nothing once the state is unmounted or has no callback.
        if (mounted() && m_callback)
            (void)m_callback->call();
    });
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlInitializes::createState() const
{
    return std::make_unique<InitializesState>();
}

std::unique_ptr<tk::StateBase> QuorlSubscribes::createState() const
{
    return std::make_unique<SubscribesState>();
}

tk::ViewPtr QuorlStateBuilder::build(const QuorlParamsRef&, const tk::ViewPtr& child) const
{
    // The variables are the markup's; the element shows its child as it is.
    return child;
}

tk::ViewPtr QuorlSwitcherBuilder::build(const QuorlParamsRef& params,
                                        const std::vector<QuorlElementRef>& children) const
{
    // Must come before children.front() below, which is undefined on an empty vector.
    if (children.empty())
        throw QuorlBuildFailure(u"Switcher has no child to show"_qs);
    // The first positional value is the id to look for; a missing one is looked up as null. When
    // no child matches, the first child is shown.
    QuorlElementRef chosen = getChildById(children, params->get<Value>(Value(0)).value_or(Value()));
    if (!chosen)
        chosen = children.front();
    // A macro template child stands for its body.
    if (chosen->kind() == QuorlElementKind::Macros) {
        // A template without a body stays chosen and is built as it is.
        if (const QuorlElementRef& body = static_cast<const QuorlMacrosElement&>(*chosen).child())
            chosen = body;
    }
    return buildWidgetFromQuorlElement(chosen);
}

tk::ViewPtr QuorlInitializesBuilder::build(const QuorlParamsRef& params,
                                           const tk::ViewPtr& child) const
{
    return tk::make<QuorlInitializes>(
        {.key = params->getWidgetKey(), .callback = runCallbackOf(*params), .child = child});
}

tk::ViewPtr QuorlSubscribesBuilder::build(const QuorlParamsRef& params,
                                          const tk::ViewPtr& child) const
{
    return tk::make<QuorlSubscribes>(
        {.key = params->getWidgetKey(), .callback = runCallbackOf(*params), .child = child});
}

// Names are compared exactly, with case, and a match gives a new builder object on each call.
QuorlElementBuilderRef makeLogicBuilder(const QString& name)
{
    if (name == u"State")
        return std::make_shared<QuorlStateBuilder>();
    if (name == u"Switcher")
        return std::make_shared<QuorlSwitcherBuilder>();
    if (name == u"MapValue")
        return std::make_shared<QuorlMapValueBuilder>();
    if (name == u"FilterData")
        return std::make_shared<QuorlFilterDataBuilder>();
    if (name == u"Initializes")
        return std::make_shared<QuorlInitializesBuilder>();
    if (name == u"Subscribes")
        return std::make_shared<QuorlSubscribesBuilder>();
    return nullptr;
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlInitializes)
TK_DEFINE_VIEW_FACTORY(quorl::QuorlSubscribes)
