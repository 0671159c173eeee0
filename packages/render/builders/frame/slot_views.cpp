/*
 * Finds children of a frame element by the "id" in their own parameters, reaches the view or the
 * reactive parameters behind a child, and rebuilds a parent when those parameters change. The two
 * id tests feed the three lookups, which scan in document order. A builder that reads a child's
 * parameters itself gets them from quorlReactiveParamsOf and hands them to
 * quorlRebuiltOnChildChanges, which adds a listener view only when there is something to listen
 * to.
 */
#include "render/builders/frame/slot_views.h"

#include "render/build_phase.h"
#include "render/inspector_tag.h"
#include "render/params_wrapper.h"
#include "render/pipeline.h"
#include "render/quorl_params.h"

#include "element_parser/markup/element.h"

#include "toolkit/widgets/binding.h"

namespace quorl {

bool quorlHasSlotId(const QuorlElementRef& child, QStringView id)
{
    // Only a string matches: an id written as the number 1 is not the slot "1".
    const Value* own = child ? child->params().find(Value(u"id"_qs)) : nullptr;
    return own && own->isString() && own->toString() == id;
}

bool quorlHasNoId(const QuorlElementRef& child)
{
    // An id of another type, such as a number, fails this test and quorlHasSlotId alike, so
    // neither kind of lookup finds that child.
    const Value* own = child ? child->params().find(Value(u"id"_qs)) : nullptr;
    return !own || own->isNull();
}

std::vector<QuorlElementRef> quorlChildrenWithId(const std::vector<QuorlElementRef>& children,
                                                 QStringView id)
{
    std::vector<QuorlElementRef> found;
    for (const QuorlElementRef& child : children) {
        if (quorlHasSlotId(child, id))
            found.push_back(child);
    }
    return found;
}

tk::ViewPtr quorlSlotView(const std::vector<QuorlElementRef>& children, QStringView id)
{
    // The first match decides even when it builds nothing; a later child with the same id is not
    // tried.
    for (const QuorlElementRef& child : children) {
        if (quorlHasSlotId(child, id))
            return buildWidgetFromQuorlElement(child);
    }
    return nullptr;
}

QuorlElementRef quorlFirstChildWithoutId(const std::vector<QuorlElementRef>& children)
{
    for (const QuorlElementRef& child : children) {
        if (quorlHasNoId(child))
            return child;
    }
    return nullptr;
}

tk::ViewPtr quorlUnwrappedView(const tk::ViewPtr& view)
{
    tk::ViewPtr current = view;
    // A wrapper's view may itself be tagged (a macro's expansion): a few layers at most.
    for (int layer = 0; current && layer < 8; ++layer) {
        if (const auto* tag = dynamic_cast<const QuorlInspectorTag*>(current.get())) {
            current = tag->props().child;
        } else if (const auto* wrapper = dynamic_cast<const QuorlParamsWrapper*>(current.get())) {
            const QuorlParamsWrapper::Props& props = wrapper->props();
            if (!props.buildView)
                return nullptr;
            try {
                current = props.buildView(props.params);
            } catch (...) {
                // The wrapper itself shows the failure where the view is placed.
                return nullptr;
            }
        } else {
            return current;
        }
    }
    // Reached when a tag has no child or a wrapper built null, and after eight layers, when the
    // view is returned as it stands even if it is still a wrapper.
    return current;
}

QuorlParamsRef quorlReactiveParamsOf(const QuorlElementRef& child)
{
    if (!child)
        return nullptr;
    // Reactive values are known once the element's values are settled.
    try {
        mountQuorlElement(*child);
    } catch (...) {
        // The child's own build shows the failure in its place.
        return nullptr;
    }
    QuorlParamsRef params = QuorlParams::fromElement(child);
    // Fixed values cannot change later, so they give null, which quorlRebuiltOnChildChanges drops
    // from its list.
    return params->isNeedWrapBuilder() ? params : nullptr;
}

namespace {

class ChildParamsListenerState final : public tk::State<QuorlChildParamsListener> {
public:
    void initState() override
    {
        // One listener object serves all the parameters. It is kept as a member because removing
        // it takes the same object that was added.
        m_listener = makeQuorlListener([this] { onChange(); });
        subscribe(view().props().params);
    }

    void didUpdateView(const tk::View& oldView) override
    {
        const auto& old = static_cast<const QuorlChildParamsListener&>(oldView).props();
        if (old.params == view().props().params)
            return;
        // The old list has to come from oldView, as view() already gives the new one here.
        unsubscribe(old.params);
        subscribe(view().props().params);
    }

    void dispose() override { unsubscribe(view().props().params); }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        // Any build brings the view up to date, so a callback still waiting for the end of the
        // frame finds the flag cleared and does not build a second time.
        m_rebuildAfterFrame = false;
        return view().props().build();
    }

private:
    void subscribe(const std::vector<QuorlParamsRef>& params)
    {
        for (const QuorlParamsRef& each : params)
            each->addListener(m_listener);
    }

    void unsubscribe(const std::vector<QuorlParamsRef>& params)
    {
        for (const QuorlParamsRef& each : params)
            each->removeListener(m_listener);
    }

    void onChange()
    {
        if (!mounted())
            return;
        // State must not be marked dirty while views are being built, so the rebuild waits for the
        // end of the frame. The flag folds repeated changes together: three changes during one
        // build phase queue one callback.
        if (viewsAreBeingBuilt(context().binding())) {
            if (m_rebuildAfterFrame)
                return;
            m_rebuildAfterFrame = true;
            postFrame([this] {
                if (m_rebuildAfterFrame)
                    setState();
            });
            return;
        }
        setState();
    }

    QuorlListener m_listener;
    bool m_rebuildAfterFrame = false;
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlChildParamsListener::createState() const
{
    return std::make_unique<ChildParamsListenerState>();
}

tk::ViewPtr quorlRebuiltOnChildChanges(std::vector<QuorlParamsRef> params,
                                       std::function<tk::ViewPtr()> build)
{
    // The listener's state calls each entry without a null check, so nulls have to go before the
    // list reaches it.
    std::erase(params, nullptr);
    if (params.empty())
        return build();
    return tk::make<QuorlChildParamsListener>(
        {.params = std::move(params), .build = std::move(build)});
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlChildParamsListener)
