// The code editor's keys: the Control, Alt and plain tables, typed characters with their
// closing pairs, input-method text and the clipboard.

#include "code_editor/code_editor_model.h"
#include "code_editor/editor_state_controller.h"

#include "base/log_sink.h"
#include "toolkit/services/clipboard.h"

#include <QRegularExpression>

namespace quorl {

namespace {

// Opening character to closing character.
QChar closingOf(QChar open)
{
    // A quote closes itself, so it is both an opener and a closer for handleAutoClosePair. The
    // null character means that the input opens nothing.
    switch (open.unicode()) {
    case u'(':
        return u')';
    case u'{':
        return u'}';
    case u'[':
        return u']';
    case u'"':
        return u'"';
    case u'\'':
        return u'\'';
    default:
        return QChar();
    }
}

bool isClosing(QChar c)
{
    return c == u')' || c == u'}' || c == u']' || c == u'"' || c == u'\'';
}

bool isIdentifierCharacter(QChar c)
{
    // Only ASCII letters and digits count, so a quote typed after an accented letter is still
    // paired.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u'$';
}

// The largest paste the editor takes in one piece; more is refused rather than freezing the view.
constexpr qsizetype kMaxPasteChars = qsizetype(32) << 20;

} // namespace

// Tells whether a key would change the text when pressed alone. A Control or Alt chord that
// carries a character also answers true, which is why handleKey tests the modifiers separately.
bool CodeEditorModel::isEditingKey(const EditorKey& key)
{
    return !key.character.isEmpty() || key.code == EditorKeyCode::enter ||
           key.code == EditorKeyCode::backspace || key.code == EditorKeyCode::del ||
           key.code == EditorKeyCode::tab;
}

// Returns true when the key was taken and false to let it travel on. The order of the tests is the
// priority: the find field, the affordance editor, completion, and then the Control, Alt and plain
// tables. Moving a test changes who wins a shared key such as Escape.
bool CodeEditorModel::handleKey(const EditorKey& key)
{
    // With no tab open every key goes on, Escape included.
    if (m_tabs.isEmpty() || !showsText())
        return false;
    if (m_search && !m_focused) {
        // The find field has the focus: only the bar's own keys are taken here.
        if (key.code == EditorKeyCode::escape && !key.control) {
            closeSearch();
            return true;
        }
        if (key.control && key.isLetter(u'f')) {
            openSearch(key.shift);
            return true;
        }
        if (key.control && key.isLetter(u'g')) {
            if (key.shift)
                m_search->navigatePrev();
            else
                m_search->navigateNext();
            return true;
        }
        return false;
    }
    // Closes the affordance editor alone; the completion list, extra cursors and bars wait for
    // another Escape.
    if (m_openAffordance && key.code == EditorKeyCode::escape) {
        dismissAffordanceEditor();
        return true;
    }
    // Tested before the completion list sees the key, so Control+Space asks for suggestions
    // whether or not a list is open.
    if (key.control && key.code == EditorKeyCode::space) {
        triggerCompletion();
        return true;
    }
    // A key the list takes goes no further, so it moves no caret and types nothing.
    if (handleCompletionKey(key))
        return true;
    // Plain editing keys are passed on in a read-only editor. Control chords continue, since
    // copying, searching and moving still work there, and handleControlKey tests m_readOnly
    // itself.
    if (m_readOnly && isEditingKey(key) && !key.control && !key.alt)
        return false;
    if (key.control)
        return handleControlKey(key);
    if (key.alt) {
        resetCursorBlink();
        if (handleAltKey(key))
            return true;
    }
    if (key.code != EditorKeyCode::escape)
        resetCursorBlink();
    if (key.code == EditorKeyCode::escape) {
        handleEscape();
        return true;
    }
    return handlePlainKey(key);
}

// Looks at letters first, then at key codes, and last at the slash. Editing chords return true in
// a read-only editor too: they do nothing there, but are not handed on to another handler.
bool CodeEditorModel::handleControlKey(const EditorKey& key)
{
    resetCursorBlink();
    EditorDocument& doc = document();
    const bool shift = key.shift;
    const bool editing = !m_readOnly;
    if (key.code == EditorKeyCode::letter) {
        switch (key.letter) {
        case u'z':
            if (editing)
                shift ? doc.redo() : doc.undo();
            return true;
        case u'c':
            copySelection();
            return true;
        case u'x':
            // Cutting in a read-only editor still copies.
            if (editing)
                cutSelection();
            else
                copySelection();
            return true;
        case u'v':
            if (editing)
                paste();
            return true;
        case u'a':
            selectAll();
            return true;
        case u's':
            (void)save();
            return true;
        case u'f':
            if (shift) {
                if (m_options.onFindInFiles)
                    m_options.onFindInFiles();
            } else {
                openSearch(false);
            }
            return true;
        case u'h':
            openSearch(true);
            return true;
        case u'g':
            // The key is shared: with the find bar open it steps through the matches, Shift going
            // backwards; without the bar it jumps to the definition.
            if (m_search)
                shift ? m_search->navigatePrev() : m_search->navigateNext();
            else
                goToDefinition();
            return true;
        case u'w':
            // An attached controller gets the request first; attachStateController has given it a
            // closeTab callback that leads back to requestCloseTab.
            if (m_controller)
                m_controller->closeCurrentTab();
            else if (const int index = m_tabs.activeIndex(); index >= 0)
                (void)requestCloseTab(index);
            return true;
        case u'd':
            if (editing)
                doc.duplicateLine();
            return true;
        case u'y':
            if (editing)
                doc.deleteLine();
            return true;
        case u'k':
            // Without Shift the chord is left to others and deletes nothing.
            if (!shift)
                return false;
            if (editing)
                doc.deleteLine();
            return true;
        case u'l':
            if (shift)
                doc.selectAllOccurrences();
            else
                openGoToLine();
            return true;
        default:
            break;
        }
    }
    // A letter missing from the table above arrives here as well, matches no case and ends as not
    // handled.
    switch (key.code) {
    case EditorKeyCode::left:
        doc.moveCursorToSmartLineStart(shift);
        return true;
    case EditorKeyCode::right:
        doc.moveCursorToSmartLineEnd(shift);
        return true;
    case EditorKeyCode::up:
    case EditorKeyCode::home:
        doc.moveCursorToDocStart(shift);
        return true;
    case EditorKeyCode::down:
    case EditorKeyCode::end:
        doc.moveCursorToDocEnd(shift);
        return true;
    case EditorKeyCode::backspace:
        if (editing)
            doc.deleteLine();
        return true;
    case EditorKeyCode::del:
        if (editing)
            doc.deleteToLineEnd();
        return true;
    default:
        break;
    }
    // The slash is recognised by the character it produces, not by a key code.
    if (key.character == u"/") {
        if (editing)
            doc.toggleComment();
        return true;
    }
    return false;
}

// Moving sideways closes the completion list, since the caret leaves the prefix the list was made
// for. The keys that move lines or delete words are taken in a read-only editor too, without
// effect.
bool CodeEditorModel::handleAltKey(const EditorKey& key)
{
    EditorDocument& doc = document();
    switch (key.code) {
    case EditorKeyCode::left:
        doc.moveCursorWordLeft(key.shift);
        dismissCompletion();
        return true;
    case EditorKeyCode::right:
        doc.moveCursorWordRight(key.shift);
        dismissCompletion();
        return true;
    case EditorKeyCode::up:
        if (!m_readOnly)
            doc.moveLineUp();
        return true;
    case EditorKeyCode::down:
        if (!m_readOnly)
            doc.moveLineDown();
        return true;
    case EditorKeyCode::backspace:
        if (!m_readOnly)
            doc.deleteWordBackward();
        return true;
    case EditorKeyCode::del:
        if (!m_readOnly)
            doc.deleteWordForward();
        return true;
    default:
        return false;
    }
}

bool CodeEditorModel::handlePlainKey(const EditorKey& key)
{
    EditorDocument& doc = document();
    switch (key.code) {
    case EditorKeyCode::left:
        doc.moveCursorLeft(key.shift);
        dismissCompletion();
        return true;
    case EditorKeyCode::right:
        doc.moveCursorRight(key.shift);
        dismissCompletion();
        return true;
    case EditorKeyCode::up:
        doc.moveCursorUp(key.shift);
        dismissCompletion();
        return true;
    case EditorKeyCode::down:
        doc.moveCursorDown(key.shift);
        dismissCompletion();
        return true;
    case EditorKeyCode::home:
        doc.moveCursorToLineStart(key.shift);
        return true;
    case EditorKeyCode::end:
        doc.moveCursorToLineEnd(key.shift);
        return true;
    case EditorKeyCode::pageUp:
    case EditorKeyCode::pageDown: {
        // A page is one row less than what fits, so a row of the old page stays in view: a height
        // of 400 with rows of 20 gives 19 steps. A view lower than two rows still moves by one.
        const int rows = std::max(1, int(m_viewportHeight / lineHeight()) - 1);
        for (int i = 0; i < rows; ++i)
            key.code == EditorKeyCode::pageUp ? doc.moveCursorUp(key.shift)
                                              : doc.moveCursorDown(key.shift);
        return true;
    }
    case EditorKeyCode::enter:
        doc.insertAtCursor(u"\n"_qs);
        dismissCompletion();
        return true;
    case EditorKeyCode::backspace:
        deleteWithPairAwareness();
        // The list follows the shorter prefix, or closes.
        if (m_autocomplete.visible())
            triggerCompletion();
        return true;
    case EditorKeyCode::del:
        doc.deleteForward();
        dismissCompletion();
        return true;
    case EditorKeyCode::tab: {
        if (key.shift)
            doc.dedentLines();
        else if (doc.hasSelection())
            doc.indentLines();
        else
            doc.insertTab();
        // The line is read again after the edit. A Tab that leaves the caret on a blank line also
        // offers completions.
        if (!doc.hasSelection() && doc.lineAt(doc.cursor().line).trimmed().isEmpty())
            triggerCompletion();
        return true;
    }
    default:
        break;
    }
    // A key with neither a case above nor a character is left for others.
    if (key.character.isEmpty())
        return false;
    return handleTypedCharacter(key.character);
}

// The text must not be empty, because its first character is read unchecked; handlePlainKey and
// handleTextInput both see to that.
bool CodeEditorModel::handleTypedCharacter(const QString& character)
{
    // Control characters type nothing, except a line feed.
    if (character.front().unicode() < 32 && character.front() != u'\n')
        return false;
    // A character outside the basic plane takes two UTF-16 units, so it has size 2 and skips the
    // pairing.
    if (character.size() == 1 && handleAutoClosePair(character.front()))
        return true;
    // The character goes in first, so completion looks at a text that already contains it.
    document().typeCharacter(character);
    maybeTriggerCompletion(character);
    return true;
}

// Has three outcomes: it steps over a closer that is already there, inserts a pair, or returns
// false so that the character is typed normally. The choice is made at doc.cursor() and then
// applied to every cursor.
bool CodeEditorModel::handleAutoClosePair(QChar character)
{
    EditorDocument& doc = document();
    const DocPosition caret = doc.cursor();
    const QString line = doc.lineAt(caret.line);
    // With the caret between the two characters of "()", typing ")" moves it from column 1 to 2
    // and inserts nothing. The size test also keeps the index valid at the end of the line.
    if (isClosing(character) && caret.column < line.size() && line[caret.column] == character) {
        std::vector<CursorState> moved = doc.cursors();
        for (CursorState& cursor : moved) {
            cursor.position.column += 1;
            cursor.anchor = cursor.position;
        }
        doc.setCursors(std::move(moved));
        return true;
    }
    const QChar closing = closingOf(character);
    if (closing.isNull())
        return false;
    // A quote after an identifier character is taken for an apostrophe or a closing quote: in
    // "don't" a single one is typed. At column 0 there is no character before it to look at.
    if ((character == u'"' || character == u'\'') && caret.column > 0 &&
        isIdentifierCharacter(line[caret.column - 1]))
        return false;
    // Both characters go in as one insertion, then the carets step back between them. Typing "("
    // at column 4 leaves the insertion at 6 and the caret at 5.
    doc.insertAtCursor(QString(character) + closing);
    std::vector<CursorState> between = doc.cursors();
    for (CursorState& cursor : between) {
        cursor.position.column = std::max(0, cursor.position.column - 1);
        // An anchor equal to the position means that nothing is selected.
        cursor.anchor = cursor.position;
    }
    doc.setCursors(std::move(between));
    maybeTriggerCompletion(QString(character));
    return true;
}

// Removes an empty pair as a whole. In "f()" with the caret at column 2, the characters on both
// sides match, so columns 1 to 3 are selected and deleted. A selection or several cursors go to
// the ordinary deletion.
void CodeEditorModel::deleteWithPairAwareness()
{
    EditorDocument& doc = document();
    if (!doc.hasSelection() && !doc.hasMultipleCursors()) {
        const DocPosition caret = doc.cursor();
        const QString line = doc.lineAt(caret.line);
        const int c = caret.column;
        // Without the null test, a character that opens nothing, followed by U+0000 in the text,
        // would pass for a pair.
        if (c > 0 && c < line.size() && !closingOf(line[c - 1]).isNull() &&
            closingOf(line[c - 1]) == line[c]) {
            doc.setSelection({{caret.line, c - 1}, {caret.line, c + 1}});
            doc.deleteSelection();
            return;
        }
    }
    doc.deleteBackward();
}

// One press undoes one layer: extra cursors first, then the find bar, then the go-to-line bar, and
// at last the cards.
void CodeEditorModel::handleEscape()
{
    EditorDocument& doc = document();
    if (doc.hasMultipleCursors())
        doc.reduceToPrimaryCursor();
    else if (m_search)
        closeSearch();
    else if (m_goToLineOpen)
        closeGoToLine();
    else {
        dismissCompletion();
        dismissHover();
    }
}

// The preedit is text still being composed; it is kept in m_preedit and stays out of the document.
// Only the commit changes the text. Without focus, input is ignored.
void CodeEditorModel::handleTextInput(const QString& commit, const QString& preedit)
{
    if (m_tabs.isEmpty() || !showsText() || !m_focused)
        return;
    if (m_preedit != preedit) {
        m_preedit = preedit;
        notifyListeners();
    }
    if (commit.isEmpty() || m_readOnly)
        return;
    resetCursorBlink();
    // A single committed character types like a key; a longer commit (a word of an input
    // method) goes in as it is.
    if (commit.size() == 1)
        handleTypedCharacter(commit);
    else {
        document().insertAtCursor(commit);
        // A word of an input method is no trigger and starts no wait; it closes the list.
        maybeTriggerCompletion(commit);
    }
}

// ---- Clipboard

int CodeEditorModel::offsetFromPosition(DocPosition position) const
{
    const EditorDocument& doc = document();
    int offset = 0;
    // Positions outside the text are clamped, not refused, so a stale line or column still yields
    // an offset within the text.
    const int line = std::clamp(position.line, 0, doc.lineCount() - 1);
    for (int i = 0; i < line; ++i)
        offset += int(doc.lineAt(i).size()) + 1;
    return offset + std::clamp(position.column, 0, int(doc.lineAt(line).size()));
}

// Needs a finished analysis and the findDefinition option. If either is missing or no target is
// found, the caret stays where it is. The target is a position in this same document.
void CodeEditorModel::goToDefinition()
{
    EditorDocument& doc = document();
    const AnalysisScheduler::ResultRef analysis = doc.analysisResult();
    if (!analysis || !m_options.findDefinition)
        return;
    const std::optional<SourceRange> target =
        m_options.findDefinition(*analysis, doc.text(), offsetFromPosition(doc.cursor()));
    if (!target)
        return;
    doc.setCursor({target->start.line, target->start.column});
    ensureCursorVisible();
    notifyListeners();
}

void CodeEditorModel::copyText(const QString& text)
{
    // The option is a getter, asked at each use. When it is unset or returns null, nothing is
    // copied.
    if (tk::Clipboard* clipboard = m_options.clipboard ? m_options.clipboard() : nullptr)
        clipboard->setText(text);
}

void CodeEditorModel::revealInFileManager(const QString& path)
{
    if (m_options.reveal)
        m_options.reveal(path);
}

void CodeEditorModel::copySelection()
{
    EditorDocument& doc = document();
    // Returning here keeps the clipboard as it was when nothing is selected.
    if (!doc.hasSelection())
        return;
    if (tk::Clipboard* clipboard = m_options.clipboard ? m_options.clipboard() : nullptr)
        clipboard->setText(doc.selectedText());
}

void CodeEditorModel::cutSelection()
{
    EditorDocument& doc = document();
    if (!doc.hasSelection())
        return;
    // Copied first, because the deletion takes away the selected text.
    copySelection();
    doc.deleteSelection();
}

void CodeEditorModel::paste()
{
    tk::Clipboard* clipboard = m_options.clipboard ? m_options.clipboard() : nullptr;
    if (!clipboard)
        return;
    const QString text = clipboard->text();
    // The limit is 32 times 2^20, or 33554432 UTF-16 units. Exactly that many still pass; a longer
    // text is refused whole, not cut short.
    if (text.size() > kMaxPasteChars) {
        logEvent(
            LogLevel::Warning, u"CodeEditor",
            QString(u"paste refused: %1 characters, more than the %2 the editor takes at once"_qs
                        .arg(text.size())
                        .arg(kMaxPasteChars)));
        return;
    }
    // An empty clipboard without a selection causes no edit at all.
    if (!text.isEmpty() || document().hasSelection())
        document().replaceSelection(text);
}

void CodeEditorModel::selectAll()
{
    EditorDocument& doc = document();
    // The selection ends after the last character of the last line, so its length is needed as
    // well as its index.
    const int last = doc.lineCount() - 1;
    doc.setSelection({{0, 0}, {last, int(doc.lineAt(last).size())}});
}

} // namespace quorl
