/*
 * Carries what the route scopes know into a document's variables. The builder sorts the element's
 * subscriptions by name into the widget's properties; the state copies the scopes into a snapshot
 * whenever its dependencies change, and applies that snapshot at once the first time and after the
 * frame later on. The child is passed through untouched, so the screen sees a new route through
 * its variables alone.
 */
#include "app_builders/route_data.h"

#include "render/builder_kinds.h"
#include "render/quorl_params.h"
#include "render/scope_views.h"

#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/build_context.h"
#include "toolkit/widgets/component.h"

#include <vector>

namespace quorl {

namespace {

using VariableRef = std::shared_ptr<QuorlSubscribeVariable>;

// QMap iterates by key, so the entries go in by ascending name and not in the order of the query
// text.
Value mapValue(const QMap<QString, QString>& entries)
{
    Value map = Value::map();
    for (auto entry = entries.constBegin(); entry != entries.constEnd(); ++entry)
        map.toMap()->insert(Value(entry.key()), Value(entry.value()));
    return map;
}

// Member views are read-only; only a plain variable takes a special value.
bool isPlain(const VariableRef& variable)
{
    return variable && !dynamic_cast<QuorlMemberSubscribeVariable*>(variable.get());
}

// An equal value is skipped, so listeners hear nothing when a route change leaves a variable as it
// was. A null variable is accepted, which spares the path parameter loop a check.
void store(const VariableRef& variable, const Value& value, bool notify)
{
    if (!variable || variable->value() == value)
        return;
    if (notify)
        variable->setValue(value);
    else
        variable->setValueWithoutNotify(value);
}

class QuorlRouteDataWidget final : public tk::StatefulView {
public:
    struct Props {
        std::vector<std::pair<QString, VariableRef>> targets{};
        VariableRef extraVariable{};
        VariableRef pathVariable{};
        VariableRef fullscreenVariable{};
        VariableRef queryVariable{};
        tk::ViewPtr child{};
        tk::KeyPtr key{};
    };
    TK_VIEW_CLASS(QuorlRouteDataWidget)
    explicit QuorlRouteDataWidget(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class QuorlRouteDataState final : public tk::State<QuorlRouteDataWidget> {
public:
    void didChangeDependencies() override
    {
        // Read here even when it is applied later: the lookup through the context is what ties
        // this state to the scopes.
        Snapshot snapshot = read(context());
        if (!m_applied) {
            // Silent, because a listener told now could ask for a rebuild in the midst of the
            // current one.
            apply(snapshot, false);
            m_applied = true;
            return;
        }
        const tk::StateAnchor anchor = this->anchor();
        tk::Binding::current().scheduler().addPostFrameCallback(
            [this, anchor, snapshot = std::move(snapshot)](Duration) {
                // The screen may have been removed before the frame ended; view() is used only
                // while the state is still mounted.
                if (anchor.mounted())
                    apply(snapshot, true);
            });
    }

    tk::ViewPtr build(tk::BuildContext&) override { return view().props().child; }

private:
    // Holds copies and not a pointer to the scope, which may have been replaced when the callback
    // runs. hasScope tells a missing scope from one without parameters.
    struct Snapshot {
        bool hasScope = false;
        QMap<QString, QString> pathParameters;
        Value extra;
        QMap<QString, QString> queryParameters;
        std::optional<QString> path;
        bool fullscreen = false;
    };

    static Snapshot read(tk::BuildContext& context)
    {
        Snapshot snapshot;
        if (const RouteDataScope* scope = RouteDataScope::of(context)) {
            snapshot.hasScope = true;
            snapshot.pathParameters = scope->props().pathParameters;
            snapshot.extra = scope->props().extra;
            snapshot.queryParameters = scope->props().queryParameters;
        }
        snapshot.path = RoutePathScope::of(context);
        snapshot.fullscreen = RoutePathScope::fullscreenOf(context);
        return snapshot;
    }

    void apply(const Snapshot& snapshot, bool notify)
    {
        const QuorlRouteDataWidget::Props& props = view().props();
        if (snapshot.hasScope) {
            // A variable whose name the route does not carry keeps its former value; it is not
            // reset.
            for (const auto& [name, variable] : props.targets)
                if (const auto value = snapshot.pathParameters.constFind(name);
                    value != snapshot.pathParameters.constEnd())
                    store(variable, routeParameterValue(*value), notify);
            if (isPlain(props.extraVariable))
                store(props.extraVariable, snapshot.extra, notify);
            if (isPlain(props.queryVariable))
                store(props.queryVariable, mapValue(snapshot.queryParameters), notify);
        }
        if (snapshot.path && isPlain(props.pathVariable))
            store(props.pathVariable, Value(*snapshot.path), notify);
        // The flag is a plain bool that cannot say "no scope", so the presence of a path decides
        // whether it means something.
        if (snapshot.path && isPlain(props.fullscreenVariable))
            store(props.fullscreenVariable, Value(snapshot.fullscreen), notify);
    }

    bool m_applied = false;
};

std::unique_ptr<tk::StateBase> QuorlRouteDataWidget::createState() const
{
    return std::make_unique<QuorlRouteDataState>();
}

class QuorlRouteDataBuilder final : public QuorlWidgetBuilder {
public:
    QuorlRouteDataBuilder()
        : QuorlWidgetBuilder(u"RouteData"_qs)
    {}
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override
    {
        QuorlRouteDataWidget::Props props{.child = child, .key = params->getWidgetKey()};
        // The four special names are taken first, so under a pattern like "/files/:path" a
        // variable named path receives the view path and not the parameter.
        for (auto& [name, variable] : params->getSubscriptions()) {
            if (name == u"extra")
                props.extraVariable = variable;
            else if (name == u"path")
                props.pathVariable = variable;
            else if (name == u"fullscreen")
                props.fullscreenVariable = variable;
            else if (name == u"query")
                props.queryVariable = variable;
            else
                props.targets.emplace_back(name, variable);
        }
        return tk::make<QuorlRouteDataWidget>(std::move(props));
    }
};

} // namespace

const RouteDataScope* RouteDataScope::of(tk::BuildContext& context)
{
    return context.dependOn<RouteDataScope>();
}

bool RouteDataScope::updateShouldNotify(const tk::InheritedView& oldView) const
{
    const Props& old = static_cast<const RouteDataScope&>(oldView).m_props;
    // The child is not compared: a new child under equal route data does not make the dependents
    // read again.
    return !(old.pathParameters == m_props.pathParameters &&
             old.queryParameters == m_props.queryParameters && old.extra == m_props.extra);
}

std::shared_ptr<QuorlWidgetBuilder> makeRouteDataBuilder()
{
    return std::make_shared<QuorlRouteDataBuilder>();
}

Value routeParameterValue(const QString& text)
{
    bool whole = false;
    const qlonglong number = text.toLongLong(&whole);
    // toLongLong ignores surrounding spaces, so the trimmed comparison keeps " 12" as text. "007"
    // becomes 7 and loses its zeros, while "1.5" and numbers beyond 64 bits, such as
    // "9223372036854775808", stay text.
    if (whole && !text.trimmed().isEmpty() && text.trimmed() == text)
        return Value(std::int64_t(number));
    return Value(text);
}

} // namespace quorl
