#pragma once

// The two checks of variable use that run for every document, on raw lines and indentation:
//
// - a subscript written after a `$` reference (`$rows[0]`): the `$` form reads one variable by
//   its whole dotted name and never subscripts, so the element renders nothing (dollar_subscript);
// - a read of a variable that the file declares, on a branch of the element tree that the
//   declaration does not cover: a declaration publishes its variable only to the lines under it
//   (variable_out_of_scope).
//
// Pure functions; used by ExpressionVariableValidator.

#include "analyzer/expression_scan.h"
#include "diagnostics/source_map.h"

#include <QHash>
#include <QString>

#include <vector>

namespace quorl {

struct Diagnostic;

namespace variable_scopes {

struct Scope {
    int start = 0;
    int end = 0;

    friend bool operator==(const Scope&, const Scope&) = default;
};

// Variable name to the span of text its declaration covers. Names declared more than once are
// left out: they are never scope-checked.
[[nodiscard]] QHash<QString, Scope> declarationScopes(const QString& source);
// The indentation that bounds the scope of a declaration on the line that starts at `lineStart`.
[[nodiscard]] int ownerIndent(const QString& source, int lineStart, int indentation);
// The offset of the "]" that closes the "[" at `offset` on the same line, or -1.
[[nodiscard]] int matchBracket(const QString& source, int offset);

void reportDollarSubscript(const QString& source, const SourceMap& map,
                           std::vector<Diagnostic>& diagnostics);
void reportOutOfScope(const QString& source, const SourceMap& map,
                      std::vector<Diagnostic>& diagnostics);

// The same checks given the `$` references and the names the document's expressions read and
// call, for a caller that scans the text once for several checks (expression_scan::dollarRefs,
// expressionSpans and namesInAll).
void reportDollarSubscript(const QString& source, const SourceMap& map,
                           const std::vector<expression_scan::Span>& dollarRefs,
                           std::vector<Diagnostic>& diagnostics);
// `dollarNames[k]` is the text of `dollarRefs[k]`.
void reportOutOfScope(const QString& source, const SourceMap& map,
                      const expression_scan::ExpressionNames& expressionNames,
                      const std::vector<expression_scan::Span>& dollarRefs,
                      const std::vector<QString>& dollarNames,
                      std::vector<Diagnostic>& diagnostics);

} // namespace variable_scopes

} // namespace quorl
