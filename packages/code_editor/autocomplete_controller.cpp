/*
 * Decides when completion applies, what text a proposal replaces, and which proposal is selected.
 * The free functions are pure: an anchor records the line and where the typed prefix starts, and
 * the edit is computed from those values. The controller holds the list itself, and its selection
 * index stays within the list because each new list resets it and moves wrap around.
 */
#include "code_editor/autocomplete_controller.h"

#include "analyzer/analysis_result.h"

namespace quorl {

bool isCompletionTriggerChar(const QString& typed)
{
    if (typed.size() != 1)
        return false;
    // The bound of 128 matters because isLetterOrNumber also accepts letters outside ASCII.
    const QChar c = typed.front();
    return (c.unicode() < 128 && c.isLetterOrNumber()) || c == u'_' || c == u'*' || c == u'$' ||
           c == u'@' || c == u'#' || c == u'{' || c == u':';
}

bool isIdleCompletionChar(const QString& typed)
{
    return typed.size() == 1 && (typed.front() == u' ' || typed.front() == u'\t');
}

bool isCompletionPrefixChar(QChar c)
{
    return (c.unicode() < 128 && c.isLetterOrNumber()) || c == u'_' || c == u'$' || c == u'@' ||
           c == u'#';
}

CompletionAnchor completionAnchorAt(const QString& lineText, int line, int column)
{
    // Clamped so the scan cannot index past the line. In "a: $fo" at column 6 it steps back over
    // "o", "f" and "$" and stops at the blank, giving a prefix start of 3.
    const int col = std::max(0, std::min(column, int(lineText.size())));
    int start = col;
    while (start > 0 && isCompletionPrefixChar(lineText[start - 1]))
        --start;
    return {.col = column, .lineIdx = line, .lineText = lineText, .prefixStart = start};
}

CompletionEdit computeCompletionEdit(int col, const QString& insertText, const QString& lineText,
                                     bool nested, int prefixStart)
{
    CompletionEdit edit{.start = prefixStart, .end = col, .text = insertText};
    if (!nested)
        return edit;
    // With only blanks before the prefix, the proposal already has the line to itself and is
    // inserted in place.
    const QString before = lineText.left(prefixStart);
    if (before.trimmed().isEmpty())
        return edit;
    int contentEnd = int(before.size());
    while (contentEnd > 0 && before[contentEnd - 1].isSpace())
        --contentEnd;
    int indent = 0;
    while (indent < lineText.size() && lineText[indent].isSpace())
        ++indent;
    // For "  Row: Te" with the prefix at 7 and the caret at 9, the span becomes [6, 9) and the
    // text a line break, four spaces and the proposal, so no trailing blank is left after the
    // colon.
    edit.start = contentEnd;
    edit.text = u'\n' + QString(indent + 2, u' ') + insertText;
    return edit;
}

bool AutocompleteController::trigger(const AnalysisResult& result,
                                     const AnalysisResult* importScope, int offset,
                                     const QString& source)
{
    if (m_provider) {
        std::vector<CompletionItem> items = m_provider->complete(result, source, offset, importScope);
        if (!items.empty()) {
            m_items = std::move(items);
            m_selected = 0;
            m_visible = true;
            ++m_generation;
            notifyListeners();
            return true;
        }
    }
    dismiss();
    return false;
}

void AutocompleteController::dismiss()
{
    if (!m_visible)
        return;
    m_visible = false;
    m_items.clear();
    notifyListeners();
}

// The pointer refers into m_items, so it must not be kept past the next trigger() or dismiss().
const CompletionItem* AutocompleteController::current() const
{
    if (!m_visible || m_items.empty())
        return nullptr;
    return &m_items[std::size_t(m_selected)];
}

void AutocompleteController::moveNext()
{
    if (!m_visible || m_items.empty())
        return;
    m_selected = (m_selected + 1) % int(m_items.size());
    notifyListeners();
}

void AutocompleteController::movePrev()
{
    if (!m_visible || m_items.empty())
        return;
    const int count = int(m_items.size());
    // Adding count before subtracting avoids a negative remainder: from 0 in a list of 5 the
    // result is 4.
    m_selected = (m_selected + count - 1) % count;
    notifyListeners();
}

} // namespace quorl
