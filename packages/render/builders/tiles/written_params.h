#pragma once

// Reading the structural facts of a declaring element's children (table columns and rows,
// stepper steps) from the child's own parameters as written, without evaluating them.
//
// Engine thread only (they run during builds).

#include "render/builder_kinds.h"

#include <QString>

#include <optional>

namespace quorl {

// Whether the child's own parameter is written as the literal true (a variable or expression
// that holds true does not count).
[[nodiscard]] bool quorlWrittenTrue(const QuorlElementRef& child, const QString& name);

// The child's own parameter as a text: a literal text as it is, another literal printed; a
// variable or expression shows what it holds when the parent builds (it is not followed). None
// when absent or none.
[[nodiscard]] std::optional<QString> quorlWrittenText(const QuorlElementRef& child,
                                                      const QString& name);

} // namespace quorl
