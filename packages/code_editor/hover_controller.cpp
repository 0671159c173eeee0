#include "code_editor/hover_controller.h"

#include "analyzer/analysis_result.h"

namespace quorl {

void HoverController::show(const AnalysisResult* result, int column, int line, int offset,
                           const QString& source)
{
    if (!m_resolver || !result)
        return;
    std::optional<HoverInfo> info = m_resolver->resolve(*result, source, offset);
    std::optional<int> shownLine = info ? std::optional<int>(line) : std::nullopt;
    std::optional<int> shownColumn = info ? std::optional<int>(column) : std::nullopt;
    // The tooltip stands under the hovered line: a new line moves it, a new column on the same
    // thing does not change what it shows.
    if (info == m_info && shownLine == m_line)
        return;
    m_info = std::move(info);
    m_line = shownLine;
    m_column = shownColumn;
    ++m_changes;
    notifyListeners();
}

void HoverController::dismiss()
{
    if (!m_info)
        return;
    m_info.reset();
    m_line.reset();
    m_column.reset();
    ++m_changes;
    notifyListeners();
}

} // namespace quorl
