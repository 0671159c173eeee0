/*
 * Decides when the hover card appears and where it sits. A pointer position becomes a line and
 * column, which go to m_hover together with the analysis result and the text; hoverOrigin later
 * places the card from the line and column m_hover remembers.
 */
#include "code_editor/code_editor_model.h"
#include "code_editor/editor_language.h"

#include "analyzer/analysis_result.h"

namespace quorl {

// ---- Hover

void CodeEditorModel::handleHover(int line, int column)
{
    const EditorDocument& doc = document();
    if (!showsText() || editorLanguageForPath(doc.path()) != EditorLanguage::quorl ||
        m_openAffordance) {
        dismissHover();
        return;
    }
    syncLanguageServices();
    if (!m_hover.hasResolver())
        return;
    // Leaving a line dismisses; the new line is then shown anew.
    if (m_hover.line() && *m_hover.line() != line)
        dismissHover();
    const AnalysisScheduler::ResultRef& analysis = doc.analysisResult();
    m_hover.show(analysis.get(), column, line, offsetFromPosition({line, column}), doc.text());
}

void CodeEditorModel::pointerHover(double x, double y)
{
    const double contentY = y + scrollOffset();
    // Space above the first row or below the last belongs to no line, so the card goes away there.
    if (contentY < 0 || contentY >= double(visibleLines().size()) * lineHeight()) {
        dismissHover();
        return;
    }
    const int line = lineIndexFromY(y);
    handleHover(line, colFromX(line, x));
}

void CodeEditorModel::dismissHover()
{
    m_hover.dismiss();
}

std::optional<EditorPopupOrigin> CodeEditorModel::hoverOrigin()
{
    if (!m_hover.info() || !m_hover.line() || !m_hover.column())
        return std::nullopt;
    const int line = *m_hover.line();
    // The text may have become shorter since the card was shown.
    if (line >= document().lineCount())
        return std::nullopt;
    // Sideways scrolling can push the column past the left edge; the card then stays at 0.
    return EditorPopupOrigin{
        .left = std::max(0.0, gutterWidth() + kGutterSeparator +
                                  xFromCol(line, *m_hover.column()) - horizontalOffset()),
        .top = popupTopBelow(line)};
}

} // namespace quorl
