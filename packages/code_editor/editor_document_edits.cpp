// The edit operations of EditorDocument: each records one undo step first (a typed character
// may join the step of the one before), then changes lines and cursors; the common frame (dirty,
// analysis, notification) is finishEdit().

#include "code_editor/editor_document.h"

#include "code_editor/editor_document_text_utils.h"
#include "code_editor/undo_stack.h"
#include "engine/engine_context.h"

#include <algorithm>
#include <map>

namespace quorl {

namespace {

QString leadingWhitespace(const QString& text)
{
    int end = 0;
    while (end < text.size() && text[end].isSpace())
        ++end;
    return text.left(end);
}

// A position between the two halves of a surrogate pair would split a character into code units
// that no file can hold: edits widen such an end to the whole pair.
bool splitsSurrogatePair(const QString& line, int column)
{
    return column > 0 && column < line.size() && line[column].isLowSurrogate() &&
           line[column - 1].isHighSurrogate();
}

int firstNonWhitespace(const QString& line)
{
    int column = 0;
    while (column < line.size() && line[column].isSpace())
        ++column;
    return column;
}

} // namespace

// ---- Text primitives

DocPosition EditorDocument::replaceRange(int cursorIndex, DocPosition from, DocPosition to,
                                         const QStringList& pieces)
{
    // Both ends are clamped and ordered before anything is cut, so callers may pass them out of
    // range or reversed. The loop over cursors skips the one at cursorIndex, which the caller must
    // set itself afterwards.
    from = clampPosition(from);
    to = clampPosition(to);
    if (to < from)
        std::swap(from, to);
    // An insertion goes before the pair; a removal takes all of it.
    const bool insertion = from == to;
    if (splitsSurrogatePair(m_lines.at(from.line), from.column))
        --from.column;
    if (insertion)
        to = from;
    else if (splitsSurrogatePair(m_lines.at(to.line), to.column))
        ++to.column;
    // The kept head and tail are joined to the outer pieces, so a single splice serves insertion
    // and removal. Removing {1,2} to {2,1} from the lines "abcd" and "xyz" leaves one line,
    // "abyz".
    const QString before = m_lines.at(from.line).left(from.column);
    const QString after = m_lines.at(to.line).mid(to.column);
    QStringList replacement = pieces.isEmpty() ? QStringList{QString()} : pieces;
    const qsizetype lastPieceLength = replacement.last().size();
    replacement.first().prepend(before);
    replacement.last().append(after);
    m_lines.splice(from.line, to.line - from.line + 1, replacement);

    const int count = int(replacement.size());
    // One piece ends on the starting line: "ab" put at {3,4} ends at {3,6}. With several pieces
    // the column counts from the start of the last new line, so "x" and "yz" put there end at
    // {4,2}.
    const DocPosition end = count == 1 ? DocPosition{from.line, int(from.column + lastPieceLength)}
                                       : DocPosition{from.line + count - 1, int(lastPieceLength)};
    // Every other cursor moves with the text it stands in.
    const auto follow = [&](DocPosition p) -> DocPosition {
        // The old end maps to the new end, so another caret exactly at an insertion point moves
        // behind the new text. After "x" and "yz" go in at {3,4}, a caret at {3,6} moves to {4,4};
        // carets on lower lines keep their column.
        if (p >= to) {
            if (p.line == to.line)
                return {end.line, end.column + (p.column - to.column)};
            return {p.line + (end.line - to.line), p.column};
        }
        // Only a caret inside another cursor's selection stands in the replaced text; it goes
        // to the end of the new text.
        if (from < p)
            return end;
        return p;
    };
    for (int i = 0; i < int(m_cursors.size()); ++i) {
        if (i == cursorIndex)
            continue;
        m_cursors[i].position = follow(m_cursors[i].position);
        m_cursors[i].anchor = follow(m_cursors[i].anchor);
    }
    return end;
}

// Collapses the cursor to the selection's start, whichever end the caret was at. The undo step and
// finishEdit() are left to the operation around it.
void EditorDocument::deleteSelectionAt(int index)
{
    const CursorState cursor = m_cursors[index];
    const DocPosition start = clampPosition(cursor.start());
    replaceRange(index, start, cursor.end(), {QString()});
    m_cursors[index] = CursorState::at(start);
}

// Inserts at the caret and ignores a selection, so callers delete or collapse it first.
// Indentation is carried just when the text is exactly one line break.
void EditorDocument::insertAtCursorIndex(int index, const QString& text, bool carryIndentation)
{
    const DocPosition caret = clampPosition(m_cursors[index].position);
    QStringList pieces;
    if (carryIndentation && text == u"\n") {
        // Copies the indentation left of the caret alone. At column 1 of a line with four leading
        // spaces the new line gets one space, and the other three follow with the tail.
        const QString before = m_lines.at(caret.line).left(caret.column);
        pieces = {QString(), leadingWhitespace(before)};
    } else {
        pieces = text.split(u'\n');
    }
    m_cursors[index] = CursorState::at(replaceRange(index, caret, caret, pieces));
}

// Sorted and free of duplicates, as the line operations need: indentLines() does a binary search
// in it, the moves look at its ends, and two cursors on one line must not change it twice. A
// selection ending at column 0 still includes that line.
std::vector<int> EditorDocument::affectedLines() const
{
    std::vector<int> lines;
    for (const CursorState& cursor : m_cursors) {
        const DocPosition start = clampPosition(cursor.start());
        const DocPosition end = clampPosition(cursor.end());
        for (int line = start.line; line <= end.line; ++line)
            lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

// Maps caret and anchor separately, so selections survive a line operation. It does not clamp, so
// the mapping itself has to give columns that fit the changed lines.
void EditorDocument::shiftCursorEnds(const std::function<DocPosition(DocPosition)>& shift)
{
    for (CursorState& cursor : m_cursors) {
        cursor.position = shift(cursor.position);
        cursor.anchor = shift(cursor.anchor);
    }
}

// ---- Typing and pasting

void EditorDocument::insertAtCursor(const QString& text)
{
    pushUndo();
    insertAtEveryCursor(text);
}

void EditorDocument::insertAtEveryCursor(const QString& text)
{
    for (int i = int(m_cursors.size()) - 1; i >= 0; --i) {
        if (!m_cursors[i].isCollapsed())
            deleteSelectionAt(i);
        insertAtCursorIndex(i, text, true);
    }
    finishEdit(true);
}

// Groups typing into undo steps: a word shares its step with the spaces or punctuation after it,
// and the next word opens a new one. Typing "foo bar" without a long pause gives the steps "foo "
// and "bar".
void EditorDocument::typeCharacter(const QString& character)
{
    const bool oneCharacter =
        character.size() == 1 || (character.size() == 2 && character.front().isHighSurrogate());
    // A line break, or text that is empty or longer than one character, ends the run and takes its
    // own step. With empty text gone, front() below has something to read.
    if (!oneCharacter || character == u"\n") {
        m_typedRun.reset();
        insertAtCursor(character);
        return;
    }
    const bool word = character.front().isHighSurrogate() || character.front().isLetterOrNumber() ||
                      character.front() == u'_';
    const std::int64_t now = EngineContext::require().clock().monotonicMicros();
    // The run continues just if text version and cursors are as the last typed character left them
    // and the pause was short. Joining skips pushUndo(), so there must still be an earlier step on
    // the stack to cover this character.
    const bool joins = m_typedRun && m_typedRun->textVersion == m_textVersion &&
                       m_typedRun->cursors == m_cursors &&
                       now - m_typedRun->typedAtMicros < typedRunPause.microseconds &&
                       !(word && !m_typedRun->endsInWord) && historyStack().undoCount() > 0;
    if (!joins)
        pushUndo();
    insertAtEveryCursor(character);
    m_typedRun = TypedRun{m_textVersion, m_cursors, now, word};
}

void EditorDocument::insertTab()
{
    insertAtCursor(QStringLiteral("  "));
}

void EditorDocument::replaceSelection(const QString& text)
{
    pushUndo();
    const QStringList pieces = text.split(u'\n');
    // With two cursors, "a\nb" gives "a" to cursor 0 and "b" to cursor 1. "a\nb\n" splits into
    // three pieces, so both cursors get the whole text.
    const bool onePiecePerCursor =
        m_cursors.size() > 1 && pieces.size() == qsizetype(m_cursors.size());
    for (int i = int(m_cursors.size()) - 1; i >= 0; --i) {
        if (!m_cursors[i].isCollapsed())
            deleteSelectionAt(i);
        insertAtCursorIndex(i, onePiecePerCursor ? pieces[i] : text, false);
    }
    finishEdit(true);
}

// ---- Deleting

void EditorDocument::deleteSelection()
{
    // Tested before pushUndo(), so a call without a selection leaves no empty undo step.
    if (!hasSelection())
        return;
    pushUndo();
    for (int i = int(m_cursors.size()) - 1; i >= 0; --i) {
        if (!m_cursors[i].isCollapsed())
            deleteSelectionAt(i);
    }
    finishEdit(true);
}

// A cursor with a selection loses just that; rangeAt is asked for the collapsed ones. It is called
// inside the loop, after earlier turns have changed the text, so it must read m_lines at that
// moment and not rely on positions computed beforehand.
void EditorDocument::deleteAtCursors(
    const std::function<std::pair<DocPosition, DocPosition>(DocPosition caret)>& rangeAt)
{
    pushUndo();
    for (int i = int(m_cursors.size()) - 1; i >= 0; --i) {
        if (!m_cursors[i].isCollapsed()) {
            deleteSelectionAt(i);
            continue;
        }
        const auto [from, to] = rangeAt(clampPosition(m_cursors[i].position));
        m_cursors[i] = CursorState::at(from != to ? replaceRange(i, from, to, {QString()}) : from);
    }
    finishEdit(true);
}

// At column 0 the range starts at the end of the line above, so replacing it with an empty piece
// joins the two lines. At the document's start the range is empty.
void EditorDocument::deleteBackward()
{
    deleteAtCursors([this](DocPosition caret) {
        DocPosition from = caret;
        if (caret.column > 0)
            from.column = previousCharacterBoundary(m_lines.at(caret.line), caret.column);
        else if (caret.line > 0)
            from = {caret.line - 1, int(m_lines.at(caret.line - 1).size())};
        return std::pair{from, caret};
    });
}

void EditorDocument::deleteForward()
{
    deleteAtCursors([this](DocPosition caret) {
        const QString& line = m_lines.at(caret.line);
        DocPosition to = caret;
        if (caret.column < line.size())
            to.column = nextCharacterBoundary(line, caret.column);
        else if (caret.line + 1 < m_lines.size())
            to = {caret.line + 1, 0};
        return std::pair{caret, to};
    });
}

void EditorDocument::deleteWordBackward()
{
    deleteAtCursors([this](DocPosition caret) {
        return std::pair{quorl::wordBoundaryLeft(m_lines, caret), caret};
    });
}

void EditorDocument::deleteWordForward()
{
    deleteAtCursors([this](DocPosition caret) {
        return std::pair{caret, quorl::wordBoundaryRight(m_lines, caret)};
    });
}

// The range is empty at the end of a line, so unlike deleteForward() this does not pull up the
// next line.
void EditorDocument::deleteToLineEnd()
{
    deleteAtCursors([this](DocPosition caret) {
        return std::pair{caret, DocPosition{caret.line, int(m_lines.at(caret.line).size())}};
    });
}

// ---- Line operations

void EditorDocument::indentLines()
{
    pushUndo();
    const std::vector<int> lines = affectedLines();
    for (int line : lines)
        m_lines.set(line, QStringLiteral("  ") + m_lines.at(line));
    shiftCursorEnds([&lines](DocPosition p) -> DocPosition {
        if (std::binary_search(lines.begin(), lines.end(), p.line))
            return {p.line, p.column + 2};
        return p;
    });
    finishEdit(false);
}

void EditorDocument::dedentLines()
{
    pushUndo();
    std::map<int, int> removed;
    for (int line : affectedLines()) {
        const QString& text = m_lines.at(line);
        const int spaces = text.startsWith(u"  ") ? 2 : text.startsWith(u' ') ? 1 : 0;
        if (spaces == 0)
            continue;
        m_lines.set(line, text.mid(spaces));
        removed[line] = spaces;
    }
    if (removed.empty())
        return;
    shiftCursorEnds([&removed](DocPosition p) -> DocPosition {
        const auto found = removed.find(p.line);
        if (found == removed.end())
            return p;
        // A caret inside the removed spaces would get a negative column: column 1 less 2 becomes
        // 0.
        return {p.line, std::max(0, p.column - found->second)};
    });
    finishEdit(false);
}

void EditorDocument::toggleComment()
{
    pushUndo();
    const std::vector<int> lines = affectedLines();
    // One uncommented line, even a blank one, makes the whole set get marks. "// a" and "b" become
    // "// // a" and "// b", so the next toggle sees all lines commented and restores both.
    const bool allCommented = std::all_of(lines.begin(), lines.end(), [this](int line) {
        const QString& text = m_lines.at(line);
        return QStringView(text).sliced(firstNonWhitespace(text)).startsWith(u"//");
    });
    std::map<int, int> growth;
    for (int line : lines) {
        QString text = m_lines.at(line);
        const qsizetype before = text.size();
        if (allCommented) {
            const qsizetype slashes = text.indexOf(u"//");
            const bool spaceAfter = slashes + 2 < text.size() && text[slashes + 2] == u' ';
            text.remove(slashes, spaceAfter ? 3 : 2);
        } else {
            const int at = firstNonWhitespace(text);
            text.insert(at == text.size() ? 0 : at, QStringLiteral("// "));
        }
        m_lines.set(line, text);
        growth[line] = int(text.size() - before);
    }
    // Copied before the shift, because the step to the next line uses the caret's old column, not
    // the one moved by the comment mark.
    const std::optional<CursorState> single =
        m_cursors.size() == 1 ? std::optional(m_cursors.front()) : std::nullopt;
    shiftCursorEnds([this, &growth](DocPosition p) -> DocPosition {
        const auto found = growth.find(p.line);
        if (found == growth.end())
            return p;
        return {p.line, std::clamp(p.column + found->second, 0, int(m_lines.at(p.line).size()))};
    });
    // Repeated toggles walk down the lines.
    if (single && single->isCollapsed() && single->position.line + 1 < m_lines.size()) {
        const int next = single->position.line + 1;
        m_cursors = {CursorState::at(
            {next, std::min(single->position.column, int(m_lines.at(next).size()))})};
    }
    finishEdit(false);
}

void EditorDocument::duplicateLine()
{
    pushUndo();
    for (int i = int(m_cursors.size()) - 1; i >= 0; --i) {
        const CursorState cursor = m_cursors[i];
        if (cursor.isCollapsed()) {
            const DocPosition caret = clampPosition(cursor.position);
            const QString line = m_lines.at(caret.line);
            const DocPosition lineEnd{caret.line, int(line.size())};
            replaceRange(i, lineEnd, lineEnd, {QString(), line});
            m_cursors[i] = CursorState::at({caret.line + 1, caret.column});
            continue;
        }
        const QString selected =
            textBetween(clampPosition(cursor.start()), clampPosition(cursor.end()));
        // insertAtCursorIndex() reads the caret, which may be at the selection's start; collapsing
        // to the end first puts the copy behind the selected text.
        m_cursors[i] = CursorState::at(clampPosition(cursor.end()));
        insertAtCursorIndex(i, selected, true);
    }
    finishEdit(true);
}

void EditorDocument::deleteLine()
{
    pushUndo();
    const std::vector<int> lines = affectedLines();
    // Bottom up, so a removal does not shift the line numbers still to come. When a single line is
    // left it is emptied instead, so the document does not run out of lines.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (m_lines.size() == 1)
            m_lines.set(0, QString());
        else
            m_lines.remove(*line);
    }
    for (CursorState& cursor : m_cursors)
        cursor = CursorState::at(clampPosition(cursor.position));
    finishEdit(true);
}

void EditorDocument::moveLineUp()
{
    pushUndo();
    const std::vector<int> lines = affectedLines();
    if (lines.empty() || lines.front() == 0)
        return;
    for (int line : lines) {
        const QString above = m_lines.at(line - 1);
        m_lines.splice(line - 1, 2, {m_lines.at(line), above});
    }
    shiftCursorEnds([](DocPosition p) { return DocPosition{p.line - 1, p.column}; });
    finishEdit(false);
}

void EditorDocument::moveLineDown()
{
    pushUndo();
    const std::vector<int> lines = affectedLines();
    if (lines.empty() || lines.back() == m_lines.size() - 1)
        return;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        const QString below = m_lines.at(*line + 1);
        m_lines.splice(*line, 2, {below, m_lines.at(*line)});
    }
    shiftCursorEnds([](DocPosition p) { return DocPosition{p.line + 1, p.column}; });
    finishEdit(false);
}

// ---- Whole text and history

void EditorDocument::setText(const QString& text)
{
    pushUndo();
    m_lines = DocumentLines::fromText(text);
    // Cursors keep their line and column, not their place in the content; the new text may be
    // shorter, hence the clamping.
    for (CursorState& cursor : m_cursors) {
        cursor.position = clampPosition(cursor.position);
        cursor.anchor = clampPosition(cursor.anchor);
    }
    finishEdit(true);
}

void EditorDocument::undo()
{
    if (!historyStack().undo())
        return;
    finishEdit(false);
}

void EditorDocument::redo()
{
    if (!historyStack().redo())
        return;
    finishEdit(false);
}

} // namespace quorl
