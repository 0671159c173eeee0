#pragma once

// Turning what the parser observed while it read the analysed document into diagnostics: missing
// imports, odd and tab indentation, indented lines that landed at the root, wide or exhausted
// macro expansion, and macro uses that stayed unresolved.

#include <QString>

namespace quorl {

class AnalysisResult;
class AnalyzingObserver;

// Appends the findings in their fixed order: import_not_found, indent_odd, indent_tab,
// detached_roots, the expansion finding of the root's budget, unresolved_macro. `documentPath`
// is the analysed document's path (empty when unknown); a missing import, which the parser
// reports normalised against it, lands on the first recorded import line that names it. An
// unresolved macro lands on its first use in `source` (the analysed text), with the document's
// own macro of the closest name as a suggestion.
void addParserFindings(AnalysisResult& result, const AnalyzingObserver& observer,
                       const QString& documentPath, const QString& source);

} // namespace quorl
