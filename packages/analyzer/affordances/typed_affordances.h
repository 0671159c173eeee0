#pragma once

// The typed value affordances: literal parameter values that the vocabulary's parameter types
// mark as editable with a picker (a colour, a whole or real number, a duration, one of a list of
// allowed words). For every element and every named parameter written on it, in declaration
// order, the written value is checked against the parameter's type or allowed values; variable
// reads and expressions are never offered.

#include "analyzer/language_services.h"

#include <memory>

namespace quorl {

class BuilderRegistry;

// The kind for a declared value type ("Color", "int", "double", "Duration", a trailing "?"
// ignored): "color", "int", "double", "duration"; empty for any other type.
[[nodiscard]] QString affordanceKindForType(const QString& hostType);

// Whether a written value (surrounding blanks ignored) is a literal the picker of `kind` edits.
[[nodiscard]] bool isInteractiveLiteral(const QString& kind, const QString& value);

// The detector of the typed affordances over `registry`; a null registry finds nothing.
[[nodiscard]] ValueAffordanceDetector
makeTypedAffordanceDetector(std::shared_ptr<const BuilderRegistry> registry);

// The provider the code editor uses: the typed detector (when there is a registry), then the
// colour literals after a colon.
[[nodiscard]] ValueAffordanceProvider
makeValueAffordanceProvider(std::shared_ptr<const BuilderRegistry> registry);

} // namespace quorl
