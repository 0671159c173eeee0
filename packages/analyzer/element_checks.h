#pragma once

// The element checks: every recorded element of an analysed document against the element
// vocabulary. Unknown elements, elements and parameters that do nothing on a web site, unknown
// parameters and reactive variables declared where a parameter was meant, missing required
// positional arguments, and values outside the declared set or of the wrong type. Object
// parameters ("#..." elements) are handed to ObjectParamChecks.
//
// A value the renderer would drop is reported even where it looks right in the text: a duration
// parameter written as a quoted text ("300ms" in quotes is a text, not a duration), and a colour
// "0x" + six hex digits (read as a fully transparent colour) are type mismatches.
//
// Findings are warnings, except unknown_param and adhoc_state (hints). Runs on the analysing
// engine's thread; raises nothing on bad markup.

#include <QSet>
#include <QString>

#include <functional>

namespace quorl {

class AnalysisResult;
class BuilderRegistry;

// The kinds of the open project ("website", ...).
using ProjectKindsSource = std::function<QSet<QString>()>;

// A reference ("$"), binding ("@") or expression ("{"), settled only when the tree is mounted;
// the checks leave such values alone.
[[nodiscard]] bool isUnsettledValueText(const QString& text);

// Walks the result's recorded elements in source order and appends the findings to its
// diagnostics. The document counts as a web site when `projectKinds` is set and its set holds
// "website".
void runElementChecks(AnalysisResult& result, const QString& source,
                      const BuilderRegistry& registry, const ProjectKindsSource& projectKinds);

} // namespace quorl
