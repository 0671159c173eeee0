// The agent's own analysis of the markup file in front: 2 s after its last change, when the
// agent's model is ready, its findings join the analyzer's in the editor state controller's
// analysis (the outline and the inspector read them there). They never reach the diagnostics
// hub.

#include "code_editor/agent_diagnostic_lines.h"
#include "code_editor/code_editor_model.h"
#include "code_editor/editor_state_controller.h"

#include "plugin_manager/agent_interface.h"

namespace quorl {

namespace {
constexpr Duration kAgentAnalysisDelay = Duration::fromSeconds(2);
}

void CodeEditorModel::scheduleAgentAnalysis()
{
    m_mlTimer.cancel();
    if (m_disposed || !m_options.agent || document().language() != EditorLanguage::quorl)
        return;
    m_mlTimer = Timer::singleShot(kAgentAnalysisDelay,
                                  m_lifetime.bind([this] { (void)runAgentAnalysis(); }));
}

Task<> CodeEditorModel::runAgentAnalysis()
{
    AgentInterface* agent = m_options.agent ? m_options.agent() : nullptr;
    if (!agent || agent->modelStatus() != AgentModelStatus::ready)
        co_return;
    auto analysing = m_lifetime.guard(agent->analyzeCurrentFile());
    const std::optional<AgentAnalysisResult> findings = co_await std::move(analysing);
    if (!findings || findings->diagnostics.empty())
        co_return;
    const AnalysisScheduler::ResultRef analysis = document().analysisResult();
    if (!analysis || !m_controller)
        co_return;
    std::vector<Diagnostic> combined = analysis->diagnostics;
    std::erase_if(combined, [](const Diagnostic& d) { return isMlDiagnostic(d); });
    for (Diagnostic& finding : agentFindingsAsDiagnostics(*findings, document().lines().toList()))
        combined.push_back(std::move(finding));
    m_controller->analysis().setValue(
        std::make_shared<const AnalysisResult>(analysis->withDiagnostics(std::move(combined))));
}

} // namespace quorl
