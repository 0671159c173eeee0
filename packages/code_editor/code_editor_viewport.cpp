// The code editor's viewport: rows in view, scrolling (vertical, sideways, trackpad pans with an
// axis lock), the geometry of columns, pointer selection and the caret blink.

#include "code_editor/code_editor_model.h"
#include "code_editor/editor_document_text_utils.h"

#include "code_editor/fold_state.h"

#include <cmath>

namespace quorl {

namespace {

// Empty space below the last line.
constexpr double kBottomPadding = 80;
// The width the view assumes before it has a size.
constexpr double kDefaultViewWidth = 800;
// Presses on one line extend a click series while they are less than this many milliseconds apart;
// a press exactly 400 ms later starts a new series.
constexpr std::int64_t kMultiClickMs = 400;
constexpr std::int64_t kBlinkMs = 530;
// The fold toggle's column at the gutter's left edge.
constexpr double kFoldToggleWidth = 14;
// Trackpad movement that decides a pan's axis.
constexpr double kPanDecisionDistance = 6;

// The low bound is applied last and so wins when the range is empty: clampTo(5, 0, -1) gives 0.
double clampTo(double value, double low, double high)
{
    return std::max(low, std::min(value, high));
}

} // namespace

double CodeEditorModel::gutterWidth() const
{
    return m_measurer.gutterWidth(document().lineCount());
}

// Both offsets are pulled back into the new range without notifying the listeners, unlike
// jumpTo().
void CodeEditorModel::setViewportSize(double width, double height)
{
    if (width == m_viewportWidth && height == m_viewportHeight)
        return;
    // Set by any change of width. Widening is what shrinks the sideways extent and can leave the
    // offset beyond it.
    const bool narrower = width != m_viewportWidth;
    m_viewportWidth = width;
    m_viewportHeight = height;
    if (narrower && horizontalOffset() != 0) {
        OpenFileState& state = activeState();
        state.horizontalScrollOffset =
            std::min(state.horizontalScrollOffset, maxHorizontalScrollExtent());
    }
    // A taller view lowers the vertical extent, so an offset at the end of the text has to move
    // back.
    OpenFileState& state = activeState();
    state.scrollOffset = clampTo(state.scrollOffset, 0, maxScrollExtent());
}

// The list is cached under three conditions: the document's address catches a change of document,
// the text version catches edits, and m_visibleStale has to be set by whoever changes the folds.
// The result refers to the cache itself, so a later call that recomputes replaces what the caller
// holds.
const std::vector<int>& CodeEditorModel::visibleLines()
{
    const EditorDocument& doc = document();
    if (m_visibleStale || m_visibleFor != &doc || m_visibleVersion != doc.textVersion()) {
        m_visibleLines = activeState().foldState->computeVisibleLines(doc.lines());
        m_visibleFor = &doc;
        m_visibleVersion = doc.textVersion();
        m_visibleStale = false;
    }
    return m_visibleLines;
}

// With 100 visible lines of 20 pixels in a view of 600, the extent is 2000 + 80 - 600 = 1480; a
// text that fits gives 0. The const_cast is there because visibleLines() may refresh its cache.
double CodeEditorModel::maxScrollExtent() const
{
    auto* self = const_cast<CodeEditorModel*>(this);
    const double content = double(self->visibleLines().size()) * lineHeight() + kBottomPadding;
    return std::max(0.0, content - m_viewportHeight);
}

// Each row's y is measured from the top of the text, so a caller subtracts the scroll offset to
// place it in the view.
std::vector<EditorRow> CodeEditorModel::rowsInView()
{
    const std::vector<int>& lines = visibleLines();
    const double height = lineHeight();
    const double offset = scrollOffset();
    // With rows of 20 pixels, offset 50 and a view of 100, the rows run from floor(2.5) = 2 to
    // ceil(7.5) = 8, which includes those cut at either edge. An empty list makes the last row -1
    // and the loop does not run.
    const int first = std::max(0, int(std::floor(offset / height)));
    const int last =
        std::min(int(lines.size()) - 1, int(std::ceil((offset + m_viewportHeight) / height)));
    std::vector<EditorRow> rows;
    for (int row = first; row <= last; ++row)
        rows.push_back({lines[std::size_t(row)], row * height});
    return rows;
}

// Gives a document line, not a row, so collapsed folds are already accounted for. A y above the
// text gives the first visible line and one below it the last, which lets a drag leave the text.
int CodeEditorModel::lineIndexFromY(double y)
{
    const std::vector<int>& lines = visibleLines();
    if (lines.empty())
        return 0;
    const int row = int(std::floor((y + scrollOffset()) / lineHeight()));
    return lines[std::size_t(std::max(0, std::min(row, int(lines.size()) - 1)))];
}

double CodeEditorModel::yOfLine(int line)
{
    const std::vector<int>& lines = visibleLines();
    // A line inside a collapsed fold stands at its fold's first line.
    const auto at = std::upper_bound(lines.begin(), lines.end(), line);
    const int row = at == lines.begin() ? 0 : int(at - lines.begin()) - 1;
    return row * lineHeight();
}

// The result counts from the start of the text: a view position needs textLeft() added and the
// horizontal offset subtracted, the conversion that colFromX() undoes.
double CodeEditorModel::xFromCol(int line, int col)
{
    return m_measurer.xFromCol(document().lineAt(line), col, affordanceGapCols(line),
                               kInlineGapWidth);
}

int CodeEditorModel::colFromX(int line, double x)
{
    const QString text = document().lineAt(line);
    const int col =
        m_measurer.colFromX(text, affordanceGapCols(line), x - textLeft() + horizontalOffset());
    // An x past the end of the line becomes the column after its last character, and one in the
    // gutter becomes 0.
    return std::max(0, std::min(col, int(text.size())));
}

// Listeners hear only of an offset that really moved, so callers that changed something else must
// notify on their own.
void CodeEditorModel::jumpTo(double offset)
{
    OpenFileState& state = activeState();
    const double clamped = clampTo(offset, 0, maxScrollExtent());
    if (clamped == state.scrollOffset)
        return;
    state.scrollOffset = clamped;
    notifyListeners();
}

// Adjusts the offsets in place and leaves notifying to the caller. Before the view has a height
// there is nothing to fit the caret into.
void CodeEditorModel::ensureCursorVisible()
{
    if (m_viewportHeight <= 0)
        return;
    EditorDocument& doc = document();
    const DocPosition caret = doc.cursor();
    // A caret that ends up inside a collapsed fold opens it, so that it can be seen.
    FoldState& folds = *activeState().foldState;
    const std::vector<int>& lines = visibleLines();
    if (!std::binary_search(lines.begin(), lines.end(), caret.line)) {
        for (int line = caret.line - 1; line >= 0; --line) {
            if (folds.isCollapsed(line) && folds.foldEndLine(line, doc.lines()) >= caret.line) {
                folds.toggleFold(line, doc.lines());
                // yOfLine() below reads the visible lines again and must see the opened fold.
                m_visibleStale = true;
            }
        }
    }
    OpenFileState& state = activeState();
    // Scrolls by the least that shows the whole line: with rows of 20, a view of 100 and offset 0,
    // a caret on row 6 ends at 140, so the offset becomes 40.
    const double top = yOfLine(caret.line);
    const double bottom = top + lineHeight();
    if (top < state.scrollOffset)
        state.scrollOffset = top;
    else if (bottom > state.scrollOffset + m_viewportHeight)
        state.scrollOffset = bottom - m_viewportHeight;

    const double c = xFromCol(caret.line, caret.column);
    const double width = (m_viewportWidth > 0 ? m_viewportWidth : kDefaultViewWidth) - textLeft();
    const double charWidth = m_measurer.charWidth();
    // The caret is kept off the right edge. With a text width of 700, characters of 10 and c =
    // 750, the limit of 680 is passed and the offset becomes 750 - 700 + 40 = 90, which puts the
    // caret four characters before the edge.
    if (c - state.horizontalScrollOffset > width - 2 * charWidth)
        state.horizontalScrollOffset = c - width + 4 * charWidth;
    else if (c - state.horizontalScrollOffset < 0)
        state.horizontalScrollOffset = std::max(0.0, c - 4 * charWidth);
}

void CodeEditorModel::centerLineVertically(int line)
{
    // For a line at 1000 with rows of 20 and a view of 600, the target is 1000 - 300 + 10 = 710.
    // Near the ends of the text jumpTo() clamps this and the line stays off centre.
    jumpTo(yOfLine(line) - m_viewportHeight / 2 + lineHeight() / 2);
}

// Length is counted in characters, not measured in pixels, and the first of equally long lines
// wins.
void CodeEditorModel::recomputeLongestLine()
{
    const DocumentLines& lines = document().lines();
    int longest = 0;
    qsizetype longestLength = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).size() > longestLength) {
            longestLength = lines.at(i).size();
            longest = i;
        }
    }
    activeState().longestLineIndex = longest;
}

double CodeEditorModel::maxHorizontalScrollExtent()
{
    const int longest = activeState().longestLineIndex;
    // The index is stored separately from the text, so it is checked against the present line
    // count before the line is read.
    if (longest < 0 || longest >= document().lineCount())
        return 0;
    const double width = m_viewportWidth > 0 ? m_viewportWidth : kDefaultViewWidth;
    // A line ending at 1000 in a view of 800 with the text starting at 50 overhangs by 1000 - 750
    // = 250, and 20 more are added as a margin.
    const double extent =
        xFromCol(longest, int(document().lineAt(longest).size())) - (width - textLeft());
    return extent > 0 ? extent + 20 : 0;
}

void CodeEditorModel::applyHorizontalScroll(double dx)
{
    if (dx == 0)
        return;
    OpenFileState& state = activeState();
    const double next = clampTo(state.horizontalScrollOffset + dx, 0, maxHorizontalScrollExtent());
    if (next == state.horizontalScrollOffset)
        return;
    state.horizontalScrollOffset = next;
    notifyListeners();
}

void CodeEditorModel::scrollBy(double dx, double dy, bool shift)
{
    // One event moves one axis. A sideways delta wins over a vertical one, and Shift turns a
    // purely vertical delta sideways.
    const double sideways = dx != 0 ? dx : shift ? dy : 0;
    if (sideways != 0) {
        applyHorizontalScroll(sideways);
        return;
    }
    if (dy != 0)
        jumpTo(scrollOffset() + dy);
}

void CodeEditorModel::panStart()
{
    m_panDecided = m_panVertical = m_panHorizontal = false;
    m_panDx = m_panDy = 0;
}

// Movement is gathered until its axis is clear and then applied in one go, so the distance spent
// on deciding is not lost. Steps of (2, 1) and (1, 3) sum to 3 and 4, reach the limit with 7 and
// scroll vertically by 4; a tie goes sideways. Offsets move against the fingers, so the text
// follows them.
void CodeEditorModel::panUpdate(double dx, double dy)
{
    if (!m_panDecided) {
        m_panDx += dx;
        m_panDy += dy;
        const double distance = std::abs(m_panDx) + std::abs(m_panDy);
        if (!(distance < kPanDecisionDistance)) {
            m_panDecided = true;
            m_panVertical = std::abs(m_panDy) > std::abs(m_panDx);
            m_panHorizontal = !m_panVertical;
            if (m_panHorizontal)
                applyHorizontalScroll(-m_panDx);
            else
                jumpTo(scrollOffset() - m_panDy);
        }
        return;
    }
    if (m_panHorizontal)
        applyHorizontalScroll(-dx);
    else
        jumpTo(scrollOffset() - dy);
}

void CodeEditorModel::panEnd()
{
    panStart();
}

void CodeEditorModel::toggleFold(int line)
{
    EditorDocument& doc = document();
    FoldState& folds = *activeState().foldState;
    // A collapsed line passes even when it can no longer fold, so that it can still be opened.
    if (!folds.canFold(line, doc.lines()) && !folds.isCollapsed(line))
        return;
    folds.toggleFold(line, doc.lines());
    m_visibleStale = true;
    // Collapsing shortens the content, so the present offset is clamped again; when it does not
    // move, jumpTo() stays silent and the call below is what reports the fold.
    jumpTo(scrollOffset());
    notifyListeners();
}

// ---- Pointer

void CodeEditorModel::pointerDown(double x, double y, bool control, bool shift, Duration time)
{
    if (!showsText())
        return;
    if (onRequestFocus)
        onRequestFocus();
    resetCursorBlink();
    EditorDocument& doc = document();
    const int line = lineIndexFromY(y);
    // A press outside the completion list or an open value editor closes it; a plain press on
    // a value opens its editor without moving the caret.
    dismissCompletion();
    dismissAffordanceEditor();
    if (!control && !shift) {
        if (const std::optional<ValueAffordance> value = affordanceAt(line, x)) {
            openAffordanceEditor(*value);
            return;
        }
    }
    // The fold toggle's column: only a line that can fold (or is folded) reacts.
    if (x < kFoldToggleWidth && !control && !shift) {
        const FoldState& folds = *activeState().foldState;
        if (folds.isCollapsed(line) || folds.canFold(line, doc.lines())) {
            toggleFold(line);
            return;
        }
    }
    const int col = colFromX(line, x);
    const DocPosition position{line, col};
    // Control presses return before the click series is touched: with Shift they add a cursor,
    // alone they start a column selection.
    if (control) {
        if (shift)
            doc.addCursorAt(position);
        else
            startColumnSelection(line, col);
        return;
    }
    // Only the line has to match, not the column, so a small sideways slip between presses still
    // counts.
    const bool quick = m_lastClickTime &&
                       (time.microseconds - m_lastClickTime->microseconds) / 1000 < kMultiClickMs &&
                       m_lastClickPosition && m_lastClickPosition->line == line;
    m_clickCount = quick ? m_clickCount + 1 : 1;
    m_lastClickTime = time;
    m_lastClickPosition = position;
    if (m_clickCount == 3) {
        doc.setSelection({{line, 0}, {line, int(doc.lineAt(line).size())}});
        // Starting over from 0 makes a fourth quick press count as a single one.
        m_clickCount = 0;
        return;
    }
    if (m_clickCount == 2) {
        const auto [start, end] = wordRangeAt(doc.lines(), position);
        doc.setSelection({start, end});
        return;
    }
    if (shift) {
        doc.setSelection({doc.cursor(), position});
        return;
    }
    doc.setCursor(position);
    // Only a plain single press arms the drag; the word, line and Shift selections returned
    // earlier, so moving the pointer does not alter them.
    m_dragSelecting = true;
    m_dragAnchor = position;
}

void CodeEditorModel::pointerMove(double x, double y)
{
    if (m_columnSelecting) {
        const int line = lineIndexFromY(y);
        updateColumnSelection(line, colFromX(line, x));
        return;
    }
    if (m_dragSelecting && m_dragAnchor) {
        const int line = lineIndexFromY(y);
        const DocPosition position{line, colFromX(line, x)};
        document().setSelection({*m_dragAnchor, position});
    }
}

void CodeEditorModel::pointerUp()
{
    m_columnSelecting = false;
    m_columnAnchor.reset();
    m_dragSelecting = false;
    m_dragAnchor.reset();
}

void CodeEditorModel::startColumnSelection(int line, int col)
{
    m_columnSelecting = true;
    m_columnAnchor = DocPosition{line, col};
    document().setCursor({line, col});
}

void CodeEditorModel::updateColumnSelection(int line, int col)
{
    if (!m_columnSelecting || !m_columnAnchor)
        return;
    EditorDocument& doc = document();
    std::vector<CursorState> cursors;
    const int from = std::min(m_columnAnchor->line, line);
    const int to = std::max(m_columnAnchor->line, line);
    for (int l = from; l <= to; ++l) {
        if (l >= doc.lineCount())
            continue;
        const int length = int(doc.lineAt(l).size());
        if (length == 0)
            continue;
        cursors.push_back(
            {{l, std::min(col, length)}, {l, std::min(m_columnAnchor->column, length)}});
    }
    if (!cursors.empty())
        doc.setCursors(std::move(cursors));
}

// ---- Focus and blink

void CodeEditorModel::setFocused(bool focused)
{
    // The widget reports its focus on every key and text input, so a repeated value must not
    // notify.
    if (m_focused == focused)
        return;
    m_focused = focused;
    if (!focused)
        m_preedit.clear();
    syncCursorBlink();
    notifyListeners();
}

// The running timer has to be cancelled first: syncCursorBlink() leaves an active one alone, and
// the caret could then vanish right after a press.
void CodeEditorModel::resetCursorBlink()
{
    m_caretVisible.setValue(true);
    m_blinkTimer.cancel();
    syncCursorBlink();
}

void CodeEditorModel::syncCursorBlink()
{
    if (!m_focused) {
        m_blinkTimer.cancel();
        m_caretVisible.setValue(true);
        return;
    }
    if (m_blinkTimer.isActive())
        return;
    // The blink value runs from 1 to 0 and back, 530 ms each way, and the caret shows while it
    // is above one half: shown for the first 265 ms, then hidden and shown 530 ms each.
    m_blinkTimer =
        Timer::singleShot(Duration::fromMilliseconds(kBlinkMs / 2), m_lifetime.bind([this] {
            m_caretVisible.setValue(false);
            m_blinkTimer = Timer::periodic(
                Duration::fromMilliseconds(kBlinkMs),
                m_lifetime.bind([this] { m_caretVisible.setValue(!m_caretVisible.value()); }));
        }));
}

} // namespace quorl
