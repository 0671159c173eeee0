/*
 * Finds values in the analysed text that can be edited in place, and runs the popup that edits one
 * of them. Detection covers the whole document once per analysis and is cached by line; the gap
 * columns and the hit test read that cache. Opening a value stores a copy of it, previews emit
 * changed text without touching the document, and applying replaces the range, searching for the
 * value again if the text has moved on. Dismissing drops the preview and the stored value.
 */
#include "code_editor/code_editor_model.h"

#include "analyzer/analysis_result.h"

namespace quorl {

// The flag says whether a kind has an indicator in a gap before its value, as
// affordanceHasIndicator() reads it. Here only colours do; the other kinds are registered and can
// be hit, but get no gap.
InlineAffordanceKinds defaultInlineAffordanceKinds()
{
    return {{u"color"_qs, true},
            {u"int"_qs, false},
            {u"double"_qs, false},
            {u"duration"_qs, false},
            {u"enum"_qs, false}};
}

namespace {

// The text the range covers now.
QString textAtRange(const EditorDocument& doc, const SourceRange& range)
{
    // The range may come from an older text, so its lines may no longer exist. The empty answer
    // then differs from any non-empty value, which makes applyAffordance() search again.
    if (range.start.line < 0 || range.end.line >= doc.lineCount() ||
        range.end.line < range.start.line)
        return QString();
    QStringList parts;
    for (int line = range.start.line; line <= range.end.line; ++line) {
        const QString text = doc.lineAt(line);
        const int from = line == range.start.line ? range.start.column : 0;
        const int to = line == range.end.line ? range.end.column : int(text.size());
        parts << text.mid(from, std::max(0, to - from));
    }
    return parts.join(u'\n');
}

} // namespace

bool CodeEditorModel::affordanceKindRegistered(const QString& kind) const
{
    return m_options.affordanceKinds.contains(kind);
}

bool CodeEditorModel::affordanceHasIndicator(const QString& kind) const
{
    const auto it = m_options.affordanceKinds.find(kind);
    return it != m_options.affordanceKinds.end() && it->second;
}

std::vector<ValueAffordance> CodeEditorModel::affordancesForLine(int line)
{
    const EditorDocument& doc = document();
    const AnalysisScheduler::ResultRef& analysis = doc.analysisResult();
    if (m_options.affordanceKinds.empty() || !analysis)
        return {};
    // Must run before the comparison below: when the registry has changed it clears
    // m_affordanceAnalysis, and that is what forces a new detection with the new vocabulary.
    syncLanguageServices();
    // The document is compared as well as the analysis, so lines cached for one document are not
    // served for another after a switch.
    if (analysis != m_affordanceAnalysis || m_affordancesFor != &doc) {
        m_affordanceAnalysis = analysis;
        m_affordancesFor = &doc;
        m_affordancesByLine.clear();
        const ValueAffordanceProvider provider(
            m_servicesRegistry && m_options.typedAffordances
                ? m_options.typedAffordances(m_servicesRegistry)
                : ValueAffordanceDetector(),
            {detectColorAffordances});
        // A value that spans several lines is filed under its first line only, so asking for one
        // of its later lines does not find it.
        for (ValueAffordance& affordance : provider.detect(*analysis, doc.text()))
            m_affordancesByLine[affordance.range.start.line].push_back(std::move(affordance));
    }
    const auto it = m_affordancesByLine.find(line);
    return it == m_affordancesByLine.end() ? std::vector<ValueAffordance>() : it->second;
}

// Columns that need room for an indicator, one per value whose kind has one. affordanceAt() widens
// the clickable area of the same values to the left by kInlineGapWidth.
std::vector<int> CodeEditorModel::affordanceGapCols(int line)
{
    std::vector<int> cols;
    for (const ValueAffordance& affordance : affordancesForLine(line))
        if (affordanceHasIndicator(affordance.kind))
            cols.push_back(affordance.range.start.column);
    return cols;
}

std::optional<ValueAffordance> CodeEditorModel::affordanceAt(int line, double x)
{
    if (line < 0 || line >= document().lineCount())
        return std::nullopt;
    // Turns a view position into one within the text. With a gutter of 40, a separator of 1 and a
    // horizontal offset of 10, x = 100 becomes 100 - 40 - 1 + 10 = 69.
    const double p = x - gutterWidth() - kGutterSeparator + horizontalOffset();
    for (const ValueAffordance& affordance : affordancesForLine(line)) {
        if (!affordanceKindRegistered(affordance.kind) || affordance.range.start.line != line)
            continue;
        const double x0 = xFromCol(line, affordance.range.start.column);
        // A value ending on a later line has no end position on this one, so its area shrinks to
        // its start, plus the indicator gap when its kind has one.
        const double x1 =
            affordance.range.end.line == line ? xFromCol(line, affordance.range.end.column) : x0;
        const double from = affordanceHasIndicator(affordance.kind) ? x0 - kInlineGapWidth : x0;
        if (p >= from && p <= x1)
            return affordance;
    }
    return std::nullopt;
}

void CodeEditorModel::openAffordanceEditor(const ValueAffordance& affordance)
{
    // Closing the completion also clears a preview it had emitted, so the value editor starts from
    // the document's own text.
    dismissCompletion();
    dismissHover();
    if (onRequestFocus)
        onRequestFocus();
    m_openAffordance = affordance;
    notifyListeners();
}

// Emits the document's text with the open value replaced by the given text. The lines are taken
// from the document at every call, so successive previews replace each other instead of adding up.
// For "color: #fff" with the value at columns 7 to 11, "#000" gives "color: #000".
void CodeEditorModel::previewAffordance(const QString& text)
{
    if (!m_openAffordance)
        return;
    const SourceRange& range = m_openAffordance->range;
    // Values over several lines get no preview; applyAffordance() can still replace them.
    if (range.start.line != range.end.line)
        return;
    QStringList lines = document().lines().toList();
    if (range.start.line < 0 || range.start.line >= lines.size())
        return;
    QString& line = lines[range.start.line];
    // The line may have become shorter since the value was found. Both columns are cut to its
    // length, and the end is kept at or after the start.
    const int start = std::min(range.start.column, int(line.size()));
    const int end = std::max(start, std::min(range.end.column, int(line.size())));
    line = line.left(start) + text + line.mid(end);
    m_previewOverride = lines.join(u'\n');
    emitTextOf(*m_previewOverride);
}

// Detects afresh on an analysis of the current text, outside the line cache, which may still hold
// values of the older analysis.
std::optional<ValueAffordance> CodeEditorModel::findAffordanceAgain(const ValueAffordance& stale)
{
    const AnalysisScheduler::ResultRef analysis = currentTextAnalysis();
    if (!analysis)
        return std::nullopt;
    const ValueAffordanceProvider provider(
        m_servicesRegistry && m_options.typedAffordances
            ? m_options.typedAffordances(m_servicesRegistry)
            : ValueAffordanceDetector(),
        {detectColorAffordances});
    // The value of the same kind on the same line nearest to where it was.
    std::optional<ValueAffordance> best;
    int bestDistance = 0;
    for (ValueAffordance& found : provider.detect(*analysis, document().text())) {
        if (found.kind != stale.kind || found.range.start.line != stale.range.start.line)
            continue;
        const int distance = std::abs(found.range.start.column - stale.range.start.column);
        // The strict comparison keeps the first of two equally near values: for a stale column of
        // 10, candidates at 8 and then 12 are both 2 away, and the one at 8 stays.
        if (!best || distance < bestDistance) {
            best = std::move(found);
            bestDistance = distance;
        }
    }
    return best;
}

void CodeEditorModel::applyAffordance(const QString& text)
{
    if (!m_openAffordance)
        return;
    // Reset directly, since clearPreviewOverride() would emit the old text just before the
    // replacement.
    m_previewOverride.reset();
    std::optional<ValueAffordance> target = m_openAffordance;
    EditorDocument& doc = document();
    // The value was found in an older text when typing came after the last analysis.
    if (textAtRange(doc, target->range) != target->value)
        target = findAffordanceAgain(*target);
    // When the value can't be found again, or the editor is read-only, the document stays as it is
    // and the popup still closes.
    if (target && !m_readOnly) {
        doc.setSelection({{target->range.start.line, target->range.start.column},
                          {target->range.end.line, target->range.end.column}});
        doc.replaceSelection(text);
    }
    dismissAffordanceEditor();
}

void CodeEditorModel::dismissAffordanceEditor()
{
    // Comes before the check, so a preview is withdrawn even when no value is open.
    clearPreviewOverride();
    if (!m_openAffordance)
        return;
    m_openAffordance.reset();
    notifyListeners();
}

std::optional<EditorPopupOrigin> CodeEditorModel::affordanceEditorOrigin()
{
    if (!m_openAffordance || !affordanceKindRegistered(m_openAffordance->kind))
        return std::nullopt;
    const SourceLocation& start = m_openAffordance->range.start;
    // The stored value outlives edits, so its line may be gone by now; there is then no place for
    // the popup.
    if (start.line >= document().lineCount())
        return std::nullopt;
    // The left edge stops at 0 when the value is scrolled out to the left, so the popup doesn't
    // follow it out of view.
    return EditorPopupOrigin{.left = std::max(0.0, gutterWidth() + kGutterSeparator +
                                                       xFromCol(start.line, start.column) -
                                                       horizontalOffset()),
                             .top = popupTopBelow(start.line)};
}

} // namespace quorl
