#pragma once

// The editor data element pattern: a markup element that publishes the state of one editor
// service into variables the screen declares, shows one of its children, and never draws
// anything itself.
//
// Making an element takes three small pieces:
//
//   1. A builder deriving from EditorDataBuilder, named with the element's name. Its build reads
//      the common configuration with configOf(params, children, outputKeys()) and the element's
//      own inputs, calls the getters it received at registration (never stored as values), and
//      makes the element's view.
//   2. A view (a tk::StatefulView) whose Props hold `EditorDataConfig config` and the services.
//   3. A state deriving from EditorDataState<View> that says what to listen to and writes every
//      output in publish().
//
//   class CounterState final : public EditorDataState<CounterView> {
//       void watchServices(EditorWatches& watches) override
//       {
//           if (view().props().counter)
//               watches.add(*view().props().counter);
//       }
//       bool servicesDiffer(const CounterView& old) const override
//       {
//           return old.props().counter != view().props().counter;
//       }
//       void publish(EditorDataWriter& out) override
//       {
//           out.write(u"count", Value(counter ? counter->value() : 0));
//       }
//   };
//
// What the base state does, in the order of an element's life:
//   mount         subscribes to the services of the configuration (watchServices), then makes
//                 the element's mount publication when it has one (elements whose service comes
//                 from a getter publish silently here);
//   dependencies  (right after mounting, and whenever an inherited scope it reads changes)
//                 lookUpScoped() finds the scoped services and moves its own subscriptions when
//                 one changed, then every output is published (notifying unless
//                 dependencyPublication() says otherwise, or nothing when it says none);
//   change        a watched service or input changed: publish with notification, then rebuild
//                 (unless rebuildsOnChange() is false);
//   new config    the screen rebuilt the element: other services move the subscriptions; other
//                 services, other bound variables or other inputs publish again with
//                 notification; the same of all three publish nothing;
//   dispose       every subscription ends; the output variables keep their last values, since
//                 they belong to the screen.
//
// The element's view is buildLifecycleSlot(config.slots, slotState()): the "loading", "error" or
// "ready" child, or, without slots, its first child.
//
// Engine thread only; a state lives from mount to dispose.

#include "editor_builders/data_inputs.h"
#include "editor_builders/data_outputs.h"

#include "render/builder_kinds.h"
#include "render/builders/lifecycle_slots.h"

#include "async/notifier.h"
#include "async/subscription.h"

#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace quorl {

// What every data element is configured with, read once per build.
struct EditorDataConfig {
    // From the standard "key" parameter: "#name" a global key, another value a value key.
    tk::KeyPtr key;
    QuorlLifecycleSlots slots;
    EditorDataOutputs outputs;
};

// The builder side: a multi-view builder that publishes data and picks one child.
class EditorDataBuilder : public QuorlMultiWidgetBuilder,
                          public QuorlNonVisualMixin,
                          public QuorlVariantContainerMixin {
public:
    explicit EditorDataBuilder(QString name);

    // The key, the lifecycle slots among the children and the bound outputs.
    [[nodiscard]] static EditorDataConfig configOf(const QuorlParams& params,
                                                   const std::vector<QuorlElementRef>& children,
                                                   std::span<const QString> outputKeys);
};

// Subscriptions that call one change handler; ending them (clear, or destroying the list)
// removes every listener.
class EditorWatches {
public:
    explicit EditorWatches(std::function<void()> changed)
        : m_changed(std::move(changed))
    {}

    void add(ChangeNotifier& notifier);
    void add(const std::shared_ptr<QuorlSubscribeVariable>& variable);
    void add(const EditorTextInput& input);
    // Keeps a subscription the element made itself (a stream, a notifier of its own kind).
    void keep(Subscription subscription);
    void clear() { m_subscriptions.clear(); }
    [[nodiscard]] bool empty() const { return m_subscriptions.empty(); }
    // The change handler, for subscriptions made with keep().
    const std::function<void()>& changed() const { return m_changed; }

private:
    std::function<void()> m_changed;
    std::vector<Subscription> m_subscriptions;
};

// The part of the state that does not depend on the view class.
class EditorDataStateCore {
public:
    virtual ~EditorDataStateCore();

protected:
    // ---- What an element supplies

    // Subscribes to the services and inputs its configuration hands in.
    virtual void watchServices(EditorWatches& watches) { (void)watches; }
    // Finds the scoped services it reads (dependent lookups on `context`) and, when one differs
    // from the one it had, subscribes to the new one through scopedWatches() (cleared first).
    // Returns whether a scoped service changed.
    virtual bool lookUpScoped(tk::BuildContext& context)
    {
        (void)context;
        return false;
    }
    // The first publication at mount, before the first dependency pass: none by default.
    [[nodiscard]] virtual std::optional<EditorPublishMode> mountPublication() const
    {
        return std::nullopt;
    }
    // How a dependency pass publishes, or none for no publication; `scopedChanged` is
    // lookUpScoped's answer.
    [[nodiscard]] virtual std::optional<EditorPublishMode>
    dependencyPublication(bool scopedChanged) const
    {
        (void)scopedChanged;
        return EditorPublishMode::notifying;
    }
    // Writes every output.
    virtual void publish(EditorDataWriter& out) = 0;
    // Which lifecycle slot the element shows now.
    [[nodiscard]] virtual QuorlAsyncState slotState() const { return QuorlAsyncState::ready; }
    // Whether a service change rebuilds the view besides publishing.
    [[nodiscard]] virtual bool rebuildsOnChange() const { return true; }

    // ---- For the element

    // The subscriptions to scoped services (lookUpScoped fills them).
    EditorWatches& scopedWatches() { return m_scopedWatches; }
    // Publishes every output now.
    void publishNow(EditorPublishMode mode);
    // Publishes with notification and rebuilds, if still mounted: what a watched change does.
    void serviceChanged();

    // Bridges to the state (the template below).
    virtual const EditorDataConfig& config() const = 0;
    [[nodiscard]] virtual tk::StateAnchor stateAnchor() const = 0;
    virtual void rebuild() = 0;

    EditorWatches m_serviceWatches{[this] { serviceChanged(); }};
    EditorWatches m_scopedWatches{[this] { serviceChanged(); }};

    template <class V> friend class EditorDataState;
};

template <class V> class EditorDataState : public tk::State<V>, public EditorDataStateCore {
public:
    void initState() override
    {
        watchServices(m_serviceWatches);
        if (const std::optional<EditorPublishMode> mode = mountPublication())
            publishNow(*mode);
    }

    void didChangeDependencies() override
    {
        const bool scopedChanged = lookUpScoped(this->context());
        if (const std::optional<EditorPublishMode> mode = dependencyPublication(scopedChanged))
            publishNow(*mode);
    }

    void didUpdateView(const tk::View& oldView) override
    {
        const V& old = static_cast<const V&>(oldView);
        const bool otherServices = servicesDiffer(old);
        if (otherServices) {
            m_serviceWatches.clear();
            watchServices(m_serviceWatches);
        }
        if (otherServices || inputsDiffer(old) ||
            !old.props().config.outputs.sameBindings(config().outputs))
            publishNow(EditorPublishMode::notifying);
    }

    void dispose() override
    {
        m_serviceWatches.clear();
        m_scopedWatches.clear();
        disposeElement();
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        return buildLifecycleSlot(config().slots, slotState());
    }

protected:
    // Whether the new configuration hands in other services than `old` did.
    [[nodiscard]] virtual bool servicesDiffer(const V& old) const
    {
        (void)old;
        return false;
    }
    // Whether the new configuration's inputs differ from `old`'s (for those that change what is
    // published).
    [[nodiscard]] virtual bool inputsDiffer(const V& old) const
    {
        (void)old;
        return false;
    }
    // Releases what the element itself made; services handed in are never disposed.
    virtual void disposeElement() {}

    const EditorDataConfig& config() const final { return this->view().props().config; }
    tk::StateAnchor stateAnchor() const final { return this->anchor(); }
    void rebuild() final { this->setState(); }
};

} // namespace quorl
