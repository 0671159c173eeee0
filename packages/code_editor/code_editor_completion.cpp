/*
 * Offers completions at the caret and emits a preview of the text each choice would give. Typed
 * characters open the list at once or after a pause; triggering syncs the language services, asks
 * the provider and stores an anchor for the caret's place. Previews and acceptance both compute
 * their edit from that anchor, so they agree. The preview override is shared with the value
 * editor, and the analysis and service helpers here serve it too.
 */
#include "code_editor/code_editor_model.h"
#include "code_editor/editor_language.h"

#include "analyzer/analysis_result.h"

namespace quorl {

namespace {

constexpr Duration kIdleCompletionDelay = Duration::fromMilliseconds(500);

} // namespace

// ---- Language services

void CodeEditorModel::syncLanguageServices()
{
    const AnalysisProviders& providers = m_options.documents.providers;
    std::shared_ptr<const BuilderRegistry> registry =
        providers.registry ? providers.registry() : nullptr;
    // The flag is needed because a missing registry is null, which could equal the initial member
    // and make the first call skip the setup. Registries are compared by pointer, so a newly built
    // one counts as a change even with the same content.
    if (m_servicesMade && registry == m_servicesRegistry)
        return;
    m_servicesMade = true;
    m_servicesRegistry = registry;
    // Without a registry the provider is set to null, which drops one made for the old registry;
    // triggerCompletion() then finds none and closes the list.
    m_autocomplete.setProvider(registry && m_options.completionProvider
                                   ? m_options.completionProvider(registry)
                                   : nullptr);
    m_hover.setResolver(registry && m_options.hoverResolver ? m_options.hoverResolver(registry)
                                                            : nullptr);
    // Affordances are detected again with the new vocabulary.
    m_affordanceAnalysis = nullptr;
}

AnalysisScheduler::ResultRef CodeEditorModel::completionAnalysis()
{
    // The scheduler's latest analysis, at most one debounce behind the text, serves: the
    // provider reads the text itself around the caret, and analysing the whole document on
    // every typed character would not fit in a frame.
    if (const AnalysisScheduler::ResultRef& latest = document().analysisResult())
        return latest;
    return currentTextAnalysis();
}

AnalysisScheduler::ResultRef CodeEditorModel::currentTextAnalysis()
{
    EditorDocument& doc = document();
    // The version alone is not enough, as two documents can have the same number. An empty result
    // is not kept as an answer: the next call analyses again.
    if (m_currentAnalysisFor != &doc || m_currentAnalysisVersion != doc.textVersion() ||
        !m_currentAnalysis) {
        m_currentAnalysis = doc.analyzeNow();
        m_currentAnalysisFor = &doc;
        m_currentAnalysisVersion = doc.textVersion();
    }
    return m_currentAnalysis;
}

// ---- Completion

void CodeEditorModel::maybeTriggerCompletion(const QString& typed)
{
    if (isCompletionTriggerChar(typed)) {
        triggerCompletion();
        return;
    }
    // Comes before the timer is set, because dismissCompletion() cancels the timer. Each further
    // idle character starts the wait anew: with two typed 200 ms apart, the list opens 500 ms
    // after the second.
    if (m_autocomplete.visible())
        dismissCompletion();
    m_idleCompletion.cancel();
    if (isIdleCompletionChar(typed))
        m_idleCompletion = Timer::singleShot(kIdleCompletionDelay, [this] { triggerCompletion(); });
}

void CodeEditorModel::triggerCompletion()
{
    // The list can also be asked for directly, and a timer still waiting would then trigger it a
    // second time.
    m_idleCompletion.cancel();
    EditorDocument& doc = document();
    if (editorLanguageForPath(doc.path()) != EditorLanguage::quorl) {
        dismissCompletion();
        return;
    }
    // Withdraws the preview of the previous list, so listeners are back on the document's text
    // before a new choice is previewed.
    clearPreviewOverride();
    syncLanguageServices();
    if (!m_autocomplete.hasProvider()) {
        dismissCompletion();
        return;
    }
    const DocPosition caret = doc.cursor();
    const AnalysisScheduler::ResultRef analysis = completionAnalysis();
    if (!analysis) {
        dismissCompletion();
        return;
    }
    const AnalysisScheduler::ResultRef scope = doc.importScope();
    const bool shown =
        m_autocomplete.trigger(*analysis, scope.get(), offsetFromPosition(caret), doc.text());
    // Dropped before the outcome is looked at, so an anchor of the previous list can't remain when
    // no new list opens.
    m_completionAnchor.reset();
    if (!shown)
        return;
    m_completionAnchor = completionAnchorAt(doc.lineAt(caret.line), caret.line, caret.column);
    // Parameter values are previewed as soon as the list opens; other kinds only once the
    // selection is moved with the arrow keys.
    if (m_autocomplete.items().front().kind == CompletionKind::paramValue)
        previewSelectedCompletion();
}

void CodeEditorModel::acceptCompletion(const CompletionItem& accepted)
{
    // The item may live in the list the next trigger replaces.
    const CompletionItem item = accepted;
    EditorDocument& doc = document();
    // Without a stored anchor, one is made from the caret's present place.
    const CompletionAnchor anchor = m_completionAnchor.value_or(
        completionAnchorAt(doc.lineAt(doc.cursor().line), doc.cursor().line, doc.cursor().column));
    const CompletionEdit edit = computeCompletionEdit(anchor.col, item.textToInsert(),
                                                      anchor.lineText, item.nested,
                                                      anchor.prefixStart);
    // Cleared without emitting the old text, since the chosen text goes into the document just
    // below.
    m_previewOverride.reset();
    m_completionAnchor.reset();
    doc.setSelection({{anchor.lineIdx, edit.start}, {anchor.lineIdx, edit.end}});
    doc.replaceSelection(edit.text);
    // A parameter name that ends with a colon or space leaves the caret where its value belongs,
    // so the list is asked for again at once instead of closing.
    if (item.kind == CompletionKind::paramName &&
        (edit.text.endsWith(u':') || edit.text.endsWith(u' ')))
        triggerCompletion();
    else
        dismissCompletion();
}

void CodeEditorModel::previewSelectedCompletion()
{
    const CompletionItem* item = m_autocomplete.current();
    if (!item || !m_completionAnchor)
        return;
    const CompletionAnchor& anchor = *m_completionAnchor;
    const CompletionEdit edit = computeCompletionEdit(anchor.col, item->textToInsert(),
                                                      anchor.lineText, item->nested,
                                                      anchor.prefixStart);
    QStringList lines = document().lines().toList();
    if (anchor.lineIdx < 0 || anchor.lineIdx >= lines.size())
        return;
    // Starts from the line as it was when the list opened, not from the last preview, so moving
    // through the choices doesn't pile up their texts.
    lines[anchor.lineIdx] =
        anchor.lineText.left(edit.start) + edit.text + anchor.lineText.mid(edit.end);
    m_previewOverride = lines.join(u'\n');
    emitTextOf(*m_previewOverride);
}

void CodeEditorModel::dismissCompletion()
{
    m_idleCompletion.cancel();
    clearPreviewOverride();
    m_completionAnchor.reset();
    m_autocomplete.dismiss();
}

// True means the key was used up here; false leaves it to the editor.
bool CodeEditorModel::handleCompletionKey(const EditorKey& key)
{
    if (!m_autocomplete.visible())
        return false;
    switch (key.code) {
    case EditorKeyCode::down:
        m_autocomplete.moveNext();
        previewSelectedCompletion();
        return true;
    case EditorKeyCode::up:
        m_autocomplete.movePrev();
        previewSelectedCompletion();
        return true;
    case EditorKeyCode::enter:
    case EditorKeyCode::tab:
        if (const CompletionItem* item = m_autocomplete.current())
            acceptCompletion(*item);
        // Enter and Tab are used up even when no item is selected, so they don't also change the
        // text while the list is open.
        return true;
    case EditorKeyCode::escape:
        dismissCompletion();
        return true;
    default:
        // Any other key ends the preview but leaves the list open; if it types a character,
        // maybeTriggerCompletion() decides what becomes of the list.
        clearPreviewOverride();
        return false;
    }
}

std::optional<EditorPopupOrigin> CodeEditorModel::completionPopupOrigin()
{
    if (!m_autocomplete.visible())
        return std::nullopt;
    const DocPosition caret = document().cursor();
    // The popup stays where the list was opened, even if the caret has moved since; the caret
    // serves only when there is no anchor.
    const int line = m_completionAnchor ? m_completionAnchor->lineIdx : caret.line;
    const int col = m_completionAnchor ? m_completionAnchor->col : caret.column;
    return EditorPopupOrigin{
        .left = gutterWidth() + kGutterSeparator + xFromCol(line, col) - horizontalOffset(),
        .top = popupTopBelow(line)};
}

double CodeEditorModel::popupTopBelow(int line)
{
    const std::vector<int>& lines = visibleLines();
    const auto at = std::lower_bound(lines.begin(), lines.end(), line);
    if (at == lines.end() || *at != line)
        return -100;
    return double(at - lines.begin()) * lineHeight() - scrollOffset() + lineHeight();
}

// ---- Previews

void CodeEditorModel::emitTextOf(const QString& text)
{
    const EditorTab* active = m_tabs.activeTab();
    // With an active tab, text goes out only while that tab shows its source and its document is
    // the current one; otherwise one file's text could be reported for another. With no tab at all
    // the text is emitted.
    if (active && (viewFor(active->path) != FileView::source || document().path() != active->path))
        return;
    reportFileIsText(true);
    ++m_textEmissions;
    if (m_options.onChanged)
        m_options.onChanged(text);
}

void CodeEditorModel::clearPreviewOverride()
{
    if (!m_previewOverride)
        return;
    // Reset before emitting, so a listener that calls back in finds no override and the text is
    // not emitted twice.
    m_previewOverride.reset();
    emitTextOf(document().text());
}

} // namespace quorl
