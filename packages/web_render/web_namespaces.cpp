/*
 * Answers namespace names in page expressions, collects validator names from a node tree and
 * rewrites fades of CSS variables. The resolver builds its service stubs once and serves lookups
 * from them, while the theme and strings are asked of the ambient at each lookup. The validator
 * walk and the fade function share no state with it.
 */
#include "web_render/web_namespaces.h"

#include "base/json.h"
#include "base/number_text.h"
#include "base/value_map.h"
#include "base/value_text.h"
#include "element_parser/functions/expression_namespaces.h"
#include "web_render/web_ambient.h"
#include "web_render/web_node.h"

#include <algorithm>
#include <cmath>

namespace quorl {

MapRef webNamespaceStub(const QString& namespaceName)
{
    auto stub = std::make_shared<ValueMap>();
    if (const QuorlNamespace* schema = quorlNamespace(namespaceName)) {
        for (const QString& method : schema->methodNames())
            stub->insert(Value(method), Value(namespaceName + u'.' + method));
    }
    return stub;
}

std::function<Value(const QString&)>
makeWebAmbientResolver(std::shared_ptr<const QuorlWebAmbient> ambient, MapRef consentStub)
{
    struct Stubs {
        MapRef records = webNamespaceStub(QStringLiteral("records"));
        MapRef storage = webNamespaceStub(QStringLiteral("storage"));
        MapRef navigator = webNamespaceStub(QStringLiteral("navigator"));
        MapRef file = webNamespaceStub(QStringLiteral("file"));
        MapRef analytics = webNamespaceStub(QStringLiteral("analytics"));
    };
    // Held by shared pointer because copying a std::function copies its callable: the copies then
    // share one set of stub maps.
    auto stubs = std::make_shared<const Stubs>();
    // The lambda owns shares of the ambient and the stubs, so it stays usable after the caller
    // lets go of its own.
    return [ambient = std::move(ambient), consent = std::move(consentStub),
            stubs](const QString& name) -> Value {
        if (name == u"records")
            return Value(stubs->records);
        if (name == u"storage")
            return Value(stubs->storage);
        if (name == u"navigator")
            return Value(stubs->navigator);
        if (name == u"file")
            return Value(stubs->file);
        if (name == u"analytics")
            return Value(stubs->analytics);
        if (name == u"consent")
            return consent ? Value(consent) : Value();
        if (name == u"theme")
            return ambient ? Value(ambient->theme()) : Value();
        if (name == u"strings")
            return ambient ? Value(ambient->strings()) : Value();
        return Value();
    };
}

Result<QStringList> validatorNamesIn(const WebNode& root)
{
    QStringList names;
    // An explicit stack instead of recursion, so the depth of the tree does not use up the call
    // stack.
    std::vector<const WebNode*> pending = {&root};
    while (!pending.empty()) {
        const WebNode& node = *pending.back();
        pending.pop_back();
        if (const QString* rules = node.attributes.find(u"data-quorl-rules")) {
            // A failure here or in the checks below ends the whole walk, and the names gathered so
            // far are dropped.
            Result<Value> parsed = decodeJson(*rules);
            if (!parsed)
                return tl::unexpected(parsed.error());
            if (!parsed->isList())
                return tl::unexpected(Error(QStringLiteral("web.rules"),
                                            QStringLiteral("data-quorl-rules is not a list")));
            for (const Value& rule : *parsed->toList()) {
                if (!rule.isList())
                    return tl::unexpected(
                        Error(QStringLiteral("web.rules"),
                              QStringLiteral("a rule of data-quorl-rules is not a list")));
                // An empty rule names no validator; it is skipped, not treated as an error.
                if (rule.toList()->empty())
                    continue;
                // The first item of a rule is its name: [["required"],["min",3],["required"]] adds
                // "required" and "min" once each.
                const QString name = valueToText(rule.toList()->front());
                if (!names.contains(name))
                    names.append(name);
            }
        }
        // Pushed in reverse so that the first child is popped next: for children A and B, the
        // whole subtree of A is visited before B. First-seen order depends on this.
        for (auto child = node.children.rbegin(); child != node.children.rend(); ++child)
            pending.push_back(*child);
    }
    return names;
}

Result<Value> WebFadeFunction::call(const ValueMap& args) const
{
    const Value colour = args.value(Value(0));
    if (colour.isString()) {
        const QString trimmed = colour.toString().trimmed();
        // The value of a CSS variable is known only in the browser, so the mixing is left to CSS.
        if (trimmed.startsWith(QLatin1String("var("))) {
            const Value alpha = args.value(Value(1));
            // Stays at 100, an unfaded colour, when alpha is not a number or is NaN, which
            // std::clamp would pass through.
            double percent = 100;
            // Clamped, then rounded to whole percents: 0.256 gives 26, 1.5 gives 100 and -1 gives
            // 0. With 0.256, "var(--x)" becomes "color-mix(in srgb, var(--x) 26%, transparent)".
            if (alpha.isNumber() && !std::isnan(alpha.toNumber()))
                percent = std::round(std::clamp(alpha.toNumber(), 0.0, 1.0) * 100);
            return Value(QStringLiteral("color-mix(in srgb, ") + trimmed + u' ' +
                         formatShortestDouble(percent) + QStringLiteral("%, transparent)"));
        }
    }
    return m_markupFade->call(args);
}

} // namespace quorl
