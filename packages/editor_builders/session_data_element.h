#pragma once

// The shape shared by the data elements of the editor's windows (export, builds, version
// history): the window's session comes from a getter called at each build, the element listens to
// it as a change notifier, publishes silently at mount (so that the screen's first build reads the
// values directly) and with notification after every change, and picks its slot from the session.
// Without a session it shows its "ready" child and publishes nothing.
//
// A policy class says what differs:
//
//   struct ExportPolicy {
//       using Service = ExportController;
//       static constexpr char kViewName[] = "ExportDataView";
//       static const QStringList& keys();
//       static DataOutputs outputs(const Service& service);
//       static QuorlAsyncState slot(const Service& service);
//       // Whether a list or map equal by content to the held one keeps the held one (stays quiet).
//       static constexpr bool kKeepsEqualCollections = true;
//   };
//
// Engine thread only.

#include "editor_builders/data_element.h"
#include "editor_builders/data_rows.h"

#include "element_parser/expressions/subscribe_variable.h"
#include "render/quorl_params.h"
#include "render/theme_composition.h"

#include <functional>
#include <memory>

namespace quorl {

template <class Policy> class SessionDataView final : public tk::StatefulView {
public:
    using Service = typename Policy::Service;
    struct Props {
        EditorDataConfig config;
        std::shared_ptr<Service> service;
    };
    static inline const ::tk::ViewClass kViewClass{Policy::kViewName};
    const ::tk::ViewClass& viewClass() const override { return kViewClass; }

    explicit SessionDataView(Props props)
        : tk::StatefulView(props.config.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

template <class Policy> class SessionDataState final : public EditorDataState<SessionDataView<Policy>> {
    using Base = EditorDataState<SessionDataView<Policy>>;

    void watchServices(EditorWatches& watches) override
    {
        if (this->view().props().service)
            watches.add(*this->view().props().service);
    }
    bool servicesDiffer(const SessionDataView<Policy>& old) const override
    {
        return old.props().service != this->view().props().service;
    }
    std::optional<EditorPublishMode> mountPublication() const override
    {
        return EditorPublishMode::silent;
    }
    void publish(EditorDataWriter& out) override
    {
        const auto* service = this->view().props().service.get();
        if (!service)
            return;
        for (const auto& [key, value] : Policy::outputs(*service))
            out.write(key, Policy::kKeepsEqualCollections ? heldIfEqual(key, value) : value);
    }
    QuorlAsyncState slotState() const override
    {
        const auto* service = this->view().props().service.get();
        return service ? Policy::slot(*service) : QuorlAsyncState::ready;
    }

    // A list or map equal by content to the one the variable holds: the held one.
    Value heldIfEqual(const QString& key, const Value& value) const
    {
        if (!value.isCollection())
            return value;
        const std::shared_ptr<QuorlSubscribeVariable> variable = this->config().outputs.variable(key);
        if (!variable)
            return value;
        const Value held = variable->value();
        return held.isCollection() && theme::deepEquals(held, value) ? held : value;
    }
};

template <class Policy>
std::unique_ptr<tk::StateBase> SessionDataView<Policy>::createState() const
{
    return std::make_unique<SessionDataState<Policy>>();
}

template <class Policy> class SessionDataBuilder final : public EditorDataBuilder {
public:
    using Service = typename Policy::Service;
    using Getter = std::function<std::shared_ptr<Service>()>;
    SessionDataBuilder(QString name, Getter getter)
        : EditorDataBuilder(std::move(name))
        , m_getter(std::move(getter))
    {}

    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override
    {
        static const std::vector<QString> keys(Policy::keys().begin(), Policy::keys().end());
        return tk::make<SessionDataView<Policy>>(
            {.config = configOf(*params, children, keys),
             .service = m_getter ? m_getter() : nullptr});
    }

private:
    Getter m_getter;
};

} // namespace quorl
