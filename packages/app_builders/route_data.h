#pragma once

// What a routed screen knows of its route: RouteDataScope carries the path parameters, the
// navigation's extra value and the query parameters of the location shown; the "RouteData"
// element writes them into the document's variables: each named variable receives the path
// parameter of its name (an integer when the whole text is one), "extra", "path", "fullscreen"
// and "query" the extra value, the route's view path and full-screen flag and the query.
//
// The first time, the variables are set silently before the screen builds; after a later change
// of the route they are set after the frame, telling their listeners.
//
// Engine thread only.

#include "base/value.h"

#include "toolkit/widgets/inherited.h"

#include <QMap>
#include <QString>

#include <memory>

namespace quorl {

class QuorlWidgetBuilder;

class RouteDataScope final : public tk::InheritedView {
public:
    struct Props {
        QMap<QString, QString> pathParameters{};
        Value extra{};
        QMap<QString, QString> queryParameters{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(RouteDataScope)
    explicit RouteDataScope(Props props)
        : tk::InheritedView(nullptr, props.child)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }

    // The nearest scope above the context (a dependency), or null.
    [[nodiscard]] static const RouteDataScope* of(tk::BuildContext& context);
    bool updateShouldNotify(const tk::InheritedView& oldView) const override;

private:
    Props m_props;
};

// The "RouteData" element's builder.
[[nodiscard]] std::shared_ptr<QuorlWidgetBuilder> makeRouteDataBuilder();

// A path parameter as a variable receives it: an integer when the whole text is one.
[[nodiscard]] Value routeParameterValue(const QString& text);

} // namespace quorl
