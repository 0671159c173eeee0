#pragma once

// The findings of a file as agents read them: errors and warnings only, errors first, then by
// line, at most 20 lines of "path:line:column severity [code] — message", and a last line that
// says how many more there are. Pure; any thread.

#include "agent_model/agent_types.h"
#include "diagnostics/diagnostic.h"

#include <QStringList>

#include <vector>

namespace quorl {

[[nodiscard]] QStringList agentDiagnosticLines(const std::vector<Diagnostic>& diagnostics,
                                               const QString& path);
// Findings of the agent's own analysis: their codes begin with "ml:".
[[nodiscard]] bool isMlDiagnostic(const Diagnostic& diagnostic);
// The agent's findings as warnings with the code "ml:agent" on their line (the first line when
// the agent named none), at its first column.
[[nodiscard]] std::vector<Diagnostic> agentFindingsAsDiagnostics(const AgentAnalysisResult& result,
                                                                 const QStringList& lines);

} // namespace quorl
