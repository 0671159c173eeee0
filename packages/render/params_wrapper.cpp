/*
 * Keeps an element's view up to date with its reactive values. The state attaches one listener to
 * the parameters and to each condition from initState() to dispose(), and moves it when the view
 * is updated with others. A change runs onUpdateSubscription(), which asks for a rebuild at once
 * or after the frame; build() then calls the builder and turns an exception or a null view into an
 * error view.
 */
#include "render/params_wrapper.h"

#include "render/build_phase.h"

#include "render/pipeline.h"
#include "render/quorl_params.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/sliver_views.h"

namespace quorl {

namespace {

class ParamsWrapperState final : public tk::State<QuorlParamsWrapper> {
public:
    void initState() override
    {
        // The same listener object goes to every source, so that unsubscribe() can remove it
        // again. It captures this state, which is why dispose() has to detach it.
        m_listener = makeQuorlListener([this] { onUpdateSubscription(); });
        subscribe(view().props());
    }

    void didUpdateView(const tk::View& oldView) override
    {
        const auto& old = static_cast<const QuorlParamsWrapper&>(oldView).props();
        const auto& now = view().props();
        // Conditions are compared by identity and order; when nothing differs the subscriptions
        // stay as they are.
        if (old.params == now.params && old.conditions == now.conditions)
            return;
        // The old sources come from the old view, because view() already answers the new one.
        unsubscribe(old);
        subscribe(now);
    }

    void dispose() override { unsubscribe(view().props()); }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        // This build shows the latest values, so a rebuild still waiting for the end of the frame
        // is no longer needed.
        m_rebuildAfterFrame = false;
        const auto& props = view().props();
        const QString name = props.elementName.value_or(u"element"_qs);
        const std::optional<std::int64_t> offset =
            props.sourceOffset >= 0 ? std::optional<std::int64_t>(props.sourceOffset)
                                    : std::nullopt;
        tk::ViewPtr built;
        std::optional<QString> failure;
        try {
            built = props.buildView(props.params);
        } catch (...) {
            failure = tk::exceptionMessage(std::current_exception());
        }
        if (failure)
            return degrade(buildQuorlError(name, Value(*failure), props.sourcePath, offset));
        if (!built)
            return degrade(buildQuorlError(name, Value(u"the builder returned no widget"_qs),
                                           props.sourcePath, offset));
        return built;
    }

private:
    void subscribe(const QuorlParamsWrapper::Props& props)
    {
        if (props.params)
            props.params->addListener(m_listener);
        for (const auto& condition : props.conditions)
            condition->addListener(m_listener);
    }

    void unsubscribe(const QuorlParamsWrapper::Props& props)
    {
        if (props.params)
            props.params->removeListener(m_listener);
        for (const auto& condition : props.conditions)
            condition->removeListener(m_listener);
    }

    void onUpdateSubscription()
    {
        if (!mounted())
            return;
        // An expression read during a build can change a variable: the rebuild then waits for
        // the end of the frame (once, however many changes arrive meanwhile).
        if (viewsAreBeingBuilt(context().binding())) {
            if (m_rebuildAfterFrame)
                return;
            m_rebuildAfterFrame = true;
            postFrame([this] {
                // A build that ran in the meantime has cleared the flag, and a second one would be
                // wasted.
                if (m_rebuildAfterFrame)
                    setState();
            });
            return;
        }
        setState();
    }

    tk::ViewPtr degrade(tk::ViewPtr view) const
    {
        // Without a host error hook there is no error view, and a null one must not leave build().
        if (!view)
            view = tk::SizedBox::shrink();
        // The error view or the empty box is no sliver, while the parent expects one.
        if (this->view().props().isSliver)
            return tk::make<tk::SliverToBoxAdapter>({.child = std::move(view)});
        return view;
    }

    QuorlListener m_listener;
    bool m_rebuildAfterFrame = false;
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlParamsWrapper::createState() const
{
    return std::make_unique<ParamsWrapperState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlParamsWrapper)
