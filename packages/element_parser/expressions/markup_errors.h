#pragma once

// The kinds of Error that the markup package produces or passes on.

#include <QLatin1StringView>

namespace quorl::markup_errors {

// Cloning would pass the expansion budget of the root chain.
inline constexpr QLatin1StringView kExpansionLimitReached{"QuorlExpansionLimitReached"};
// An evaluation spent more work than its limit allows (raised by the expression engine; callback
// values pass it on instead of swallowing it).
inline constexpr QLatin1StringView kWorkLimitReached{"QuorlWorkLimitReached"};
// A list was changed while it was being walked.
inline constexpr QLatin1StringView kConcurrentModification{"ConcurrentModification"};
// An operation a class does not support (cloning a root or an import element).
inline constexpr QLatin1StringView kUnimplemented{"UnimplementedError"};
// An operation called in a state that does not allow it.
inline constexpr QLatin1StringView kState{"StateError"};
// A deep clone that cannot be made (mounted elements, a chain that lost its last child).
inline constexpr QLatin1StringView kClone{"markup.clone"};
// A tree would nest deeper than kMaxElementDepth.
inline constexpr QLatin1StringView kTooDeep{"markup.too_deep"};
// An expression's tokens do not form a tree (a closing bracket with nothing open, an operator
// with no place to go).
inline constexpr QLatin1StringView kExpressionSyntax{"markup.expression_syntax"};
// An expression nests deeper than its bounds allow.
inline constexpr QLatin1StringView kExpressionTooDeep{"markup.expression_too_deep"};
// An evaluation failed (an unsupported node, an operator without an operand, an assignment to a
// value); the evaluator reports it and answers null.
inline constexpr QLatin1StringView kEvaluation{"markup.evaluation"};
// An import loader could not read a document that exists.
inline constexpr QLatin1StringView kImportRead{"markup.import_read"};

} // namespace quorl::markup_errors
