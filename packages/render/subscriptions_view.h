#pragma once

// The base of views that keep an outside store in step with markup variables (the storage
// element writes its variables into key-value storage, the HTTP headers element publishes them
// as request headers). The state listens to every variable of the view's map and, after any
// number of changes within one turn of the event loop, calls onSubscriptionsChanged() once, from
// a microtask, to apply the current values. A change during that call schedules another one; an
// apply still pending when the state is removed is dropped.

#include "toolkit/widgets/component.h"

#include "element_parser/expressions/listenable.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace quorl {

class QuorlSubscribeVariable;

class QuorlSubscriptionsWidget : public tk::StatefulView {
public:
    using Subscriptions = std::vector<std::pair<QString, std::shared_ptr<QuorlSubscribeVariable>>>;

    QuorlSubscriptionsWidget(tk::KeyPtr key, Subscriptions subscriptions)
        : tk::StatefulView(std::move(key))
        , m_subscriptions(std::move(subscriptions))
    {}

    const Subscriptions& subscriptions() const { return m_subscriptions; }

private:
    Subscriptions m_subscriptions;
};

class QuorlSubscriptionsWidgetState : public tk::StateBase {
public:
    void initState() override;
    void didUpdateView(const tk::View& oldView) override;
    void dispose() override;

    // Whether an apply is scheduled.
    bool applyPending() const { return m_applyPending; }

protected:
    // Applies the variables' current values.
    virtual void onSubscriptionsChanged() = 0;
    const QuorlSubscriptionsWidget& subscriptionsView() const
    {
        return static_cast<const QuorlSubscriptionsWidget&>(viewBase());
    }

private:
    void subscribe(const QuorlSubscriptionsWidget::Subscriptions& subscriptions);
    void unsubscribe(const QuorlSubscriptionsWidget::Subscriptions& subscriptions);
    void onChangeValue();
    void onChangeSubscriptions();

    QuorlListener m_listener;
    bool m_applyPending = false;
};

} // namespace quorl
