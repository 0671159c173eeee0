#pragma once

// What an expression needs from the place it lives in, so that the expression engine compiles
// and evaluates without knowing the markup model above it. The markup's elements implement both
// interfaces; tests and other hosts may implement them too.
//
// QuorlVariableScope: the names an expression reads while it is compiled (prepare). Every lookup
// happens on the engine's thread during the compile; the scope must outlive that call only.
//
// QuorlIndexableObject: a host value that a subscript reads by position or by name (the markup's
// object parameters: `item[0]`, `item['title']`).

#include "base/value.h"
#include "base/value_map.h"
#include "element_parser/expressions/quorl_limits.h"

#include <QString>

#include <optional>

namespace quorl {

class QuorlVariableScope {
public:
    virtual ~QuorlVariableScope() = default;

    // The value a literal token stands for: quoted text, numbers, durations, true/false/null, a
    // "$name" reference to a variable of the enclosing scopes, or else the text itself.
    [[nodiscard]] virtual Value parseStringValue(const QString& text) const = 0;
    // The full name a (possibly abbreviated) token stands for; the text itself when the scope does
    // not abbreviate names.
    [[nodiscard]] virtual QString getParseKeyOrValue(const QString& text) const = 0;
    // The value of a visible variable (possibly a QuorlSubscribeVariable or another expression);
    // null when nothing knows the name.
    [[nodiscard]] virtual Value getVariableValue(const QString& name) const = 0;
    // Whether the name is declared in the scope, also when its value is null.
    [[nodiscard]] virtual bool hasVariable(const QString& name) const = 0;
    // The limits of the document the scope belongs to; none outside a document.
    [[nodiscard]] virtual std::optional<QuorlLimits> documentLimits() const = 0;
};

class QuorlIndexableObject {
public:
    virtual ~QuorlIndexableObject() = default;

    // What an integer index reads, in order.
    [[nodiscard]] virtual const ValueList& indexedValues() const = 0;
    // What a text index reads, by name.
    [[nodiscard]] virtual const ValueMap& namedValues() const = 0;
};

} // namespace quorl
