/*
 * Turns the parameters of an element into request headers held in QuorlScopedHttpHeaders under the
 * element's scope id. build() sorts them into two lists: texts and evaluated expressions become
 * static headers, variables become subscriptions. The state sends both lists at mount; afterwards
 * the static list goes out again only when an update changed it, and the subscribed values
 * whenever a subscription reports a change. Both ways end in sendAll(), where a missing value
 * travels as nullopt.
 */
#include "render/builders/data/http_headers_element.h"

#include "render/data/scoped_http_headers.h"
#include "render/quorl_params.h"

#include "base/value_text.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/widgets/layout_views.h"

namespace quorl {

namespace {

// The renderer reads these itself; sending them would put "key" or "if" on every request.
bool isPipelineParameter(const QString& name)
{
    return name == u"key" || name == u"id" || name == u"if";
}

class HttpHeadersState final : public QuorlSubscriptionsWidgetState {
public:
    void initState() override
    {
        QuorlSubscriptionsWidgetState::initState();
        sendAll(props().staticHeaders);
        sendSubscriptionHeaders();
    }

    void didUpdateView(const tk::View& oldView) override
    {
        QuorlSubscriptionsWidgetState::didUpdateView(oldView);
        const auto& old = static_cast<const QuorlHttpHeadersWidget&>(oldView).props();
        // Each build() makes a new list, so the contents are compared, names, values and order
        // alike. An equal list is not sent a second time.
        if (old.staticHeaders != props().staticHeaders)
            sendAll(props().staticHeaders);
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        return props().child ? props().child : tk::make<tk::SizedBox>({});
    }

protected:
    void onSubscriptionsChanged() override { sendSubscriptionHeaders(); }

private:
    const QuorlHttpHeadersWidget::Props& props() const
    {
        return static_cast<const QuorlHttpHeadersWidget&>(viewBase()).props();
    }

    void sendSubscriptionHeaders()
    {
        QuorlHttpHeadersWidget::StaticHeaders headers;
        // Every variable is read again, not just the one that changed, because
        // onSubscriptionsChanged() does not say which it was. A value that is neither text nor
        // null adds no entry: when a variable goes from 'a' to 42, the registry is not called for
        // that name.
        for (const auto& [name, variable] : props().subscriptions) {
            const Value value = variable->value();
            if (value.isString())
                headers.emplace_back(name, value.toString());
            else if (value.isNull())
                headers.emplace_back(name, std::nullopt);
        }
        sendAll(headers);
    }

    void sendAll(const QuorlHttpHeadersWidget::StaticHeaders& headers)
    {
        QuorlScopedHttpHeaders& registry = QuorlScopedHttpHeaders::current();
        for (const auto& [name, value] : headers)
            registry.send(props().scopeId, name, value);
    }
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlHttpHeadersWidget::createState() const
{
    return std::make_unique<HttpHeadersState>();
}

tk::ViewPtr QuorlHttpHeadersBuilder::build(const QuorlParamsRef& params,
                                           const tk::ViewPtr& child) const
{
    QuorlHttpHeadersWidget::StaticHeaders staticHeaders;
    for (const QString& name : params->keys()) {
        if (isPipelineParameter(name))
            continue;
        const Value raw = params->rawValue(Value(name));
        if (raw.isString()) {
            staticHeaders.emplace_back(name, raw.toString());
        } else if (auto expression = raw.hostAs<QuorlExpressionContext>();
                   expression && !quorlVariableOf(raw)) {
            // An expression is evaluated once per build and turned into text, so a result of 42 is
            // sent as "42". A failed evaluation and a null result both become nullopt. Variables
            // are kept out of this branch because they are collected as subscriptions below.
            const Result<Value> value = expression->evaluate();
            if (value && !value->isNull())
                staticHeaders.emplace_back(name, valueToText(*value));
            else
                staticHeaders.emplace_back(name, std::nullopt);
        }
    }
    QuorlSubscriptionsWidget::Subscriptions subscriptions;
    for (auto& [name, variable] : params->getSubscriptions()) {
        if (!isPipelineParameter(name))
            subscriptions.emplace_back(name, std::move(variable));
    }
    return tk::make<QuorlHttpHeadersWidget>({.key = params->getWidgetKey(),
                                             .subscriptions = std::move(subscriptions),
                                             .staticHeaders = std::move(staticHeaders),
                                             .child = child,
                                             .scopeId = params->scopeId()});
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlHttpHeadersWidget)
