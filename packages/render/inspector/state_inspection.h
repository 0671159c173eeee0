#pragma once

// Reading and writing the variables of a rendered document for the preview's inspector panels:
// the variable walk that numbers them ("v0", "v1", ...), their rows with JSON-safe values, and
// writing one from a host value converted to the kind of value it holds.
//
// Engine thread only.

#include "base/value.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class QuorlElement;
class QuorlSubscribeVariable;

using VariableVisitor = std::function<bool(const std::shared_ptr<QuorlSubscribeVariable>& variable,
                                           const QString& name, const QuorlElement& holder)>;
// Every variable of the subtree, element by element in tree order, each element's in its
// parameter order; the visitor returns false to stop.
void walkVariables(const QuorlElement& root, const VariableVisitor& visit);

// One row per variable: "id", "name", "element", "runtimeType", "value".
[[nodiscard]] Value collectVariables(const QuorlElement* root);

// Writes the variable whose id or name is `target`; none on success, else the error text.
[[nodiscard]] std::optional<QString> setVariable(const QuorlElement* root, const QString& target,
                                                 const Value& value);

// The host value converted to the kind of the current value.
[[nodiscard]] Value coerceVarValue(const Value& current, const Value& host);
[[nodiscard]] std::optional<bool> asBool(const Value& value);
[[nodiscard]] std::optional<std::int64_t> asInt(const Value& value);
[[nodiscard]] std::optional<double> asDouble(const Value& value);
// None, numbers, booleans and texts as they are; a variable as its value; the rest as text.
[[nodiscard]] Value coerceForJson(const Value& value);
// Texts unquoted, lists "[a, b]", maps "{k: v}".
[[nodiscard]] QString valueTextForm(const Value& value);
// The refusal of a write to a scene's or track's clock output, held under two names.
[[nodiscard]] std::optional<QString>
clockOutputWriteRefusal(const QuorlElement& holder,
                        const std::shared_ptr<QuorlSubscribeVariable>& variable,
                        const QString& name);

} // namespace quorl
