#pragma once

// The style translator: writes a style that follows page variables as plain CSS over custom
// properties, so that the page script only publishes each variable's value ("--v-" + key) or
// truth ("--b-" + key) and the browser recomputes the style itself. What CSS cannot express
// ("%", comparisons, calls other than min, max and clamp) gives none, and the caller keeps a
// script binding.
//
// Pure functions over an expression's statement tree and the variables' build-time values; used
// on the compiling engine's thread.

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class OriginModel;
class QuorlExpressionContext;
class QuorlSubscribeVariable;

// Names the custom properties of one page and records which variable each name stands for.
class StyleVarNaming {
public:
    using VariableRef = std::shared_ptr<QuorlSubscribeVariable>;

    explicit StyleVarNaming(const OriginModel& origins)
        : m_origins(origins)
    {}

    // "var(--v-<key>, <build-time number>)"; none when the variable holds no number now.
    [[nodiscard]] std::optional<QString> raw(const VariableRef& variable);
    // "var(--b-<key>, 1)" or "..., 0)" by the variable's build-time truth.
    [[nodiscard]] QString boolean(const VariableRef& variable);
    // Every name offered so far ("--v-x_1"), with its variable.
    [[nodiscard]] const QHash<QString, VariableRef>& offered() const { return m_offered; }

private:
    const OriginModel& m_origins;
    QHash<QString, VariableRef> m_offered;
};

// Whether a variable changes in the browser.
using ClientVariableTest = std::function<bool(const QuorlSubscribeVariable&)>;

// CSS for a style bound directly to a variable, with the binding's unit ("px", "pct", "deg", ...,
// or none); none for a colour or a variable the browser never changes.
[[nodiscard]] std::optional<QString>
translateVariableValue(const std::shared_ptr<QuorlSubscribeVariable>& variable,
                       StyleVarNaming& naming, const std::optional<QString>& unit,
                       const ClientVariableTest& isClient);

// CSS for a style bound to an expression: calc(), min(), max(), clamp() and, for a choice
// between two values by one variable's truth, an interpolation (color-mix() for colours).
[[nodiscard]] std::optional<QString> translateStyleValue(const QuorlExpressionContext& expression,
                                                         StyleVarNaming& naming,
                                                         const std::optional<QString>& unit,
                                                         const ClientVariableTest& isClient);

// The template with every "{}" replaced by the value; the value itself without a template.
[[nodiscard]] QString applyStyleTemplate(const std::optional<QString>& templateText,
                                         const QString& value);

// The units a style value may carry in CSS ("px", "rad", "deg", "%", "em", "rem", "vw", "vh").
[[nodiscard]] bool isCssUnit(const QString& unit);

} // namespace quorl
