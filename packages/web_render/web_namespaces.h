#pragma once

// What page expressions see of the markup's namespaces while a page compiles: `theme` and
// `strings` give the ambient's build-time objects; the service namespaces (`records`, `storage`,
// `navigator`, `file`, `analytics`, `consent`) give stub maps whose members are their call names
// ("records.add"), which the script translator turns into calls of the page's runtime objects.
//
// Also the web twin of the markup's `fade` function and the validator names a compiled page uses.

#include "base/result.h"
#include "base/value.h"
#include "element_parser/expressions/expression_function.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace quorl {

class QuorlWebAmbient;
class WebNode;

// The stub of a service namespace: each documented method name to namespace + "." + method (an
// empty map for a namespace the schema lacks).
[[nodiscard]] MapRef webNamespaceStub(const QString& namespaceName);

// The resolver a compile installs as the engine's ambient resolver: the stubs, the compiler's
// consent stub, the ambient's `theme` and `strings`; nothing for any other name.
[[nodiscard]] std::function<Value(const QString&)>
makeWebAmbientResolver(std::shared_ptr<const QuorlWebAmbient> ambient, MapRef consentStub);

// The validator names in the "data-quorl-rules" attributes of a node tree, in first-seen order;
// fails when an attribute is not a JSON list of lists.
[[nodiscard]] Result<QStringList> validatorNamesIn(const WebNode& root);

// fade(color, alpha) on the web: a "var(" colour becomes a color-mix() with transparent, every
// other call goes to the markup's own function.
class WebFadeFunction final : public QuorlExpressionFunction {
public:
    explicit WebFadeFunction(std::shared_ptr<const QuorlExpressionFunction> markupFade)
        : m_markupFade(std::move(markupFade))
    {}
    QString name() const override { return QStringLiteral("fade"); }
    const QuorlFnSignature& signature() const override { return m_markupFade->signature(); }
    [[nodiscard]] Result<Value> call(const ValueMap& args) const override;

private:
    std::shared_ptr<const QuorlExpressionFunction> m_markupFade;
};

} // namespace quorl
