#pragma once

// "HttpHeaders": request headers for the network elements of its document. Each parameter is one
// header, named by the parameter and valued by its text; a parameter bound to a variable follows
// the variable (a text or none; any other value is not sent). "" or none removes the header.
// The renderer's own parameters ("key", "id", "if") are never headers.
//
//   HttpHeaders Authorization:{'Bearer ' + token} X-Client:'shop'
//     Column
//       HttpData url:'https://api.example.org/orders' data:@orders
//
// The headers go on the later requests of the document's runtime scope only (see
// scoped_http_headers.h) and stay after the element is gone. Renders its child unchanged.
//
// Engine thread only.

#include "render/builder_kinds.h"
#include "render/subscriptions_view.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class QuorlHttpHeadersBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

class QuorlHttpHeadersWidget final : public QuorlSubscriptionsWidget {
public:
    using StaticHeaders = std::vector<std::pair<QString, std::optional<QString>>>;
    struct Props {
        tk::KeyPtr key{};
        Subscriptions subscriptions{};
        StaticHeaders staticHeaders{};
        tk::ViewPtr child{};
        QString scopeId;
    };
    TK_VIEW_CLASS(QuorlHttpHeadersWidget)
    TK_VIEW_FACTORY(QuorlHttpHeadersWidget)
    explicit QuorlHttpHeadersWidget(Props props)
        : QuorlSubscriptionsWidget(props.key, props.subscriptions)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
