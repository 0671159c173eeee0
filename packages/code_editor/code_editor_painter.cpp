/*
 * Paints the visible part of a code editor with two render objects: one draws the rows with
 * gutter, highlights, underlines and text, the other draws the carets, so a blink marks only the
 * caret layer for painting. Both read a shared CodeEditorModel and turn its positions into canvas
 * positions by adding the paint offset and subtracting the scroll offsets. Laying out the rows
 * gives the model its viewport size, and painting then asks it which rows are in view. The views
 * at the end pass their props to the render objects through setters that do nothing when the value
 * is unchanged.
 */
#include "code_editor/code_editor_painter.h"

#include "code_editor/diagnostics_hub.h"

#include "code_editor/fold_state.h"
#include "code_editor/syntax_highlighter.h"

#include "analyzer/analysis_result.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/services/text_input.h"
#include "toolkit/text/paragraph.h"
#include "toolkit/text/paragraph_cache.h"
#include "toolkit/widgets/binding.h"

#include <QPainterPath>

#include <cmath>

namespace quorl {

namespace {

// Filled with a lower alpha for search matches; the full colour is used only for the border of the
// current match.
constexpr tk::Color kMatchColor(0xFFE8AB53);
constexpr tk::Color kBracketBorder(0xFF858585);
// Used for a rail whose owner line lies past the last line of the document, where there is no text
// to take a colour from.
constexpr tk::Color kRailOutsideColor(0xFFBAB5D6);
constexpr double kFoldColumn = 14;

tk::Paint fillOf(tk::Color color)
{
    return {.color = color};
}

tk::Paint strokeOf(tk::Color color, double width)
{
    return {.color = color, .style = tk::PaintStyle::stroke, .strokeWidth = width};
}

// Builds a single unwrapped line through the shared paragraph cache. The maximum width of 1e7 is
// far beyond what a line needs, so the text keeps its natural width and longestLine() can be used
// to align or cover it.
std::shared_ptr<tk::Paragraph> lineParagraph(const tk::TextSpan& span, const tk::TextStyle& base)
{
    auto paragraph = tk::ParagraphCache::current().obtain(
        span, tk::ParagraphStyle{.maxLines = 1, .softWrap = false}, base);
    paragraph->layout(0, 1e7);
    return paragraph;
}

} // namespace

// ---- Rows

void RenderCodeRows::setModel(std::shared_ptr<CodeEditorModel> model)
{
    // Compares the pointer, not the contents. A new model needs a layout and not just a paint,
    // because performLayout is where the model learns the viewport size.
    if (model == m_model)
        return;
    m_model = std::move(model);
    markNeedsLayout();
}

void RenderCodeRows::setColors(const QuorlColors* colors)
{
    // Palettes are compared by address, so changing one in place does not repaint. A new pointer
    // must not be null: it is dereferenced just below.
    if (colors == m_colors)
        return;
    m_colors = colors;
    m_lightCode = *colors == QuorlColors::light();
    markNeedsPaint();
}

void RenderCodeRows::setTextStyle(const tk::TextStyle& style)
{
    if (style == m_style)
        return;
    m_style = style;
    markNeedsPaint();
}

// The model is compared by pointer in setModel, so a change inside it goes unnoticed there. A
// different generation number is what causes the repaint; the number itself is not used for
// drawing.
void RenderCodeRows::setGeneration(std::uint64_t generation)
{
    if (generation == m_generation)
        return;
    m_generation = generation;
    markNeedsPaint();
}

// Takes all the space the constraints allow and reports it to the model, if there is one. The size
// does not depend on the text, which is why the style, colour and generation setters only ask for
// a paint.
void RenderCodeRows::performLayout()
{
    setSize(constraints().biggest());
    if (m_model)
        m_model->setViewportSize(size().width, size().height);
}

void RenderCodeRows::paint(tk::PaintingContext& context, tk::Offset offset)
{
    if (!m_model)
        return;
    tk::Canvas& canvas = context.canvas();
    const EditorDocument& doc = m_model->document();
    // The rails are computed from all lines of the document, so they are kept between paints. The
    // key is both the document and its text version: a version number alone could be equal in two
    // different documents.
    if (m_railsFor != &doc || m_railsVersion != doc.textVersion()) {
        m_rails = indentGuideRails(doc.lines());
        m_railsFor = &doc;
        m_railsVersion = doc.textVersion();
    }
    // Must run before the rows are painted, because paintRow looks up its reported underlines in
    // m_reported by line.
    collectReportedUnderlines();
    context.pushClipRect(offset, tk::Rect::fromLTWH(0, 0, size().width, size().height),
                         tk::Clip::hardEdge, [this](tk::PaintingContext& inner, tk::Offset at) {
                             for (const EditorRow& row : m_model->rowsInView())
                                 paintRow(inner.canvas(), row, at);
                         });
    (void)canvas;
    // Sent with each paint that has a model, so the caret rectangle given to the input method
    // follows scrolling and edits that cause a repaint.
    pushInputMethodState(offset);
}

// Rebuilds the map from line to underlines out of the issues the hub holds for this document's
// file. The map is cleared first, so a document without a path, or a model without a hub, ends up
// with no reported underlines.
void RenderCodeRows::collectReportedUnderlines()
{
    m_reported.clear();
    const EditorDocument& doc = m_model->document();
    const DiagnosticsHub* hub = m_model->diagnosticsHub();
    if (!hub || !doc.path())
        return;
    for (const QuorlIssue& issue : hub->forFile(m_model->hubFileFor(*doc.path()))) {
        // The analysis of the text underlines its own findings.
        if (issue.origin == IssueOrigin::analyzer)
            continue;
        // The issue is filed under its start line only, even when it spans several. Issues whose
        // line is no longer in the document are dropped, since the text may have become shorter
        // since the report.
        const int line = issue.range.start.line;
        if (line < 0 || line >= doc.lineCount())
            continue;
        const QString text = doc.lineAt(line);
        ReportedUnderline underline{.from = issue.range.start.column,
                                    .to = issue.range.end.line == line ? issue.range.end.column
                                                                       : int(text.size()),
                                    .error = issue.severity == DiagnosticSeverity::error};
        // An issue at a position (a running page's error names its line) underlines the line
        // from its first character that is no space.
        if (issue.range.start.offset == issue.range.end.offset) {
            // For the ten characters of "    foo();" this gives 4 to 10. On a line of spaces only,
            // both ends equal the length, and paintRow draws nothing for such an empty range.
            int first = 0;
            while (first < text.size() && text[first].isSpace())
                ++first;
            underline.from = first;
            underline.to = int(text.size());
        }
        m_reported[line].push_back(underline);
    }
}

// Paints one row from back to front: caret line background, gutter, then, clipped to the text
// area, indentation guides, search matches, selections, brackets, underlines, text and pre-edit.
// The order matters, since later layers cover earlier ones; the text comes after the fills so that
// it stays readable.
void RenderCodeRows::paintRow(tk::Canvas& canvas, const EditorRow& row, tk::Offset origin)
{
    CodeEditorModel& model = *m_model;
    const EditorDocument& doc = model.document();
    const int line = row.line;
    const QString text = doc.lineAt(line);
    const double height = model.lineHeight();
    const double top = origin.dy + row.y - model.scrollOffset();
    const double gutter = model.gutterWidth();
    const double textLeft = origin.dx + model.textLeft();
    const double width = size().width;
    EditorMeasurer& measurer = model.measurer();
    const std::vector<int> gaps = model.affordanceGapCols(line);
    // Maps a column of this line to a canvas x, with horizontal scrolling and the gaps for inline
    // values included. paintText passes the same gaps to the measurer, which keeps boxes and
    // underlines aligned with the glyphs.
    const auto xOf = [&](int col) {
        return textLeft - model.horizontalOffset() +
               measurer.xFromCol(text, col, gaps, kInlineGapWidth);
    };

    bool caretOnLine = false;
    for (const CursorState& cursor : doc.cursors())
        caretOnLine = caretOnLine || cursor.position.line == line;
    if (caretOnLine)
        canvas.drawRect(tk::Rect::fromLTWH(origin.dx, top, width, height),
                        fillOf(m_colors->backgroundHover));

    // Gutter: the fold toggle, the number, the separator.
    const FoldState& folds = *model.activeState().foldState;
    // A collapsed line is tested separately, so its toggle is shown even if canFold no longer
    // holds for it.
    if (folds.canFold(line, doc.lines()) || folds.isCollapsed(line)) {
        const double cx = origin.dx + kFoldColumn / 2;
        const double cy = top + height / 2;
        QPainterPath chevron;
        // The chevron points right when collapsed and down when open, centred in the fold column:
        // with a column of 14, its centre is 7 from the left edge.
        if (folds.isCollapsed(line)) {
            chevron.moveTo(cx - 2, cy - 4);
            chevron.lineTo(cx + 2, cy);
            chevron.lineTo(cx - 2, cy + 4);
        } else {
            chevron.moveTo(cx - 4, cy - 2);
            chevron.lineTo(cx, cy + 2);
            chevron.lineTo(cx + 4, cy - 2);
        }
        canvas.drawPath(chevron, strokeOf(m_colors->textMuted, 1.5));
    }
    tk::TextStyle numberStyle = m_style;
    numberStyle.color = caretOnLine ? m_colors->textSecondary : m_colors->textMuted;
    numberStyle.letterSpacing = 0;
    const auto number = lineParagraph({.text = QString::number(line + 1)}, numberStyle);
    // Right-aligned, so that numbers of different lengths end at the same x, 8 before the gutter
    // width.
    number->paint(canvas, {origin.dx + gutter - 8 - number->longestLine(), top});
    canvas.drawRect(tk::Rect::fromLTWH(origin.dx + gutter + 2.5, top, 1, height),
                    fillOf(m_colors->border));

    canvas.save();
    // The left edge keeps horizontally scrolled text out of the gutter. The 4 extra at the bottom
    // leave room for the underline wave, which is centred 1 below the row and swings 1.5 either
    // way: with half of its stroke it reaches 3 below the row.
    canvas.clipRect(tk::Rect::fromLTRB(textLeft, top, origin.dx + width, top + height + 4));

    // Indentation guides: the innermost block around the primary caret at full strength.
    if (line < int(m_rails.size())) {
        const DocPosition caret = doc.cursor();
        // The active rail is the deepest one on the caret's line. It is then compared by value
        // with the rails of the row being painted, so rows other than the caret's can show it at
        // full strength too.
        std::optional<IndentRail> active;
        if (caret.line < int(m_rails.size())) {
            for (const IndentRail& rail : m_rails[std::size_t(caret.line)])
                if (!active || rail.depth > active->depth)
                    active = rail;
        }
        for (const IndentRail& rail : m_rails[std::size_t(line)]) {
            // The rail takes the colour of the leading token on the line that owns it, so a guide
            // matches the code that opens its block.
            const tk::Color owner =
                rail.ownerLine < doc.lineCount()
                    ? tk::Color(codeColor(model.activeState().highlighter->leadingTokenColor(
                          doc.lineAt(rail.ownerLine))))
                    : kRailOutsideColor;
            const bool isActive = active && *active == rail;
            // Two indentation columns are counted per level: a rail of depth 3 asks for the edge
            // at 6 and is drawn 2 to the left of it.
            const double x =
                textLeft - model.horizontalOffset() + measurer.indentEdgeX(rail.depth * 2) - 2;
            canvas.drawRect(tk::Rect::fromLTWH(x, top, 1, height),
                            fillOf(isActive ? owner : owner.withOpacity(0.28)));
        }
    }

    // Search matches.
    const std::vector<SearchMatch> matches = model.searchMatchesForLine(line);
    const int currentIndex = model.currentMatchIndex();
    // The index refers to the model's whole list of matches, while the loop below sees only those
    // of this line, so the current match is looked up here and recognised by value. An index out
    // of range means that no match is current.
    const std::optional<SearchMatch> current =
        currentIndex >= 0 && currentIndex < int(model.searchMatches().size())
            ? std::optional<SearchMatch>(model.searchMatches()[std::size_t(currentIndex)])
            : std::nullopt;
    for (const SearchMatch& match : matches) {
        const tk::Rect box =
            tk::Rect::fromLTRB(xOf(match.start), top, xOf(match.end), top + height);
        const bool isCurrent = current && *current == match;
        canvas.drawRect(box, fillOf(kMatchColor.withAlpha(isCurrent ? 0x80 : 0x40)));
        if (isCurrent)
            canvas.drawRect(box, strokeOf(kMatchColor, 1));
    }

    // Selections.
    for (const CursorState& cursor : doc.cursors()) {
        if (cursor.isCollapsed())
            continue;
        const DocPosition first = cursor.start();
        const DocPosition last = cursor.end();
        if (line < first.line || line > last.line)
            continue;
        const int length = int(text.size());
        // Lines between the first and the last are covered from 0 to their length. Clamping keeps
        // columns past the end of the text from reaching the measurer.
        int from = line == first.line ? first.column : 0;
        int to = line == last.line ? last.column : length;
        from = std::min(from, length);
        to = std::min(to, length);
        double left = xOf(from);
        double right = xOf(to);
        if (from >= to) {
            if (line == last.line)
                continue;
            // The line break is selected: one column at the line's end.
            left = xOf(length);
            right = left + measurer.columnWidth();
        }
        canvas.drawRect(tk::Rect::fromLTRB(left, top, right, top + height),
                        fillOf(m_colors->backgroundActive));
    }

    // The bracket pair around the primary caret.
    const DocPosition caret = doc.cursor();
    // The two brackets may be on different rows, so a row draws only those that fall on its own
    // line.
    if (const std::optional<DocPosition> match = doc.findMatchingBracket(caret)) {
        const auto isBracket = [](QChar c) { return QStringView(u"(){}[]").contains(c); };
        std::vector<int> columns;
        if (caret.line == line) {
            // The bracket after the caret wins over the one before it: in "()" with the caret at
            // column 1, the closing bracket is boxed as the caret's own.
            if (caret.column < text.size() && isBracket(text[caret.column]))
                columns.push_back(caret.column);
            else if (caret.column > 0 && caret.column <= text.size() &&
                     isBracket(text[caret.column - 1]))
                columns.push_back(caret.column - 1);
        }
        if (match->line == line)
            columns.push_back(match->column);
        for (int column : columns) {
            const tk::Rect box =
                tk::Rect::fromLTRB(xOf(column), top, xOf(column + 1), top + height);
            canvas.drawRect(box, fillOf(tk::Color(0x30FFFFFF)));
            canvas.drawRect(box, strokeOf(kBracketBorder, 1));
        }
    }

    // Findings, underlined: the analysis's, then what was reported for the file.
    const int length = int(text.size());
    // Draws a zigzag below the row in steps of 2, shortening the last step to end exactly at x1: a
    // width of 5 gives points at 2, 4 and 5. Columns are clamped to the line because a finding may
    // refer to text that has since changed; an empty range draws nothing.
    const auto underline = [&](int from, int to, bool error) {
        from = std::clamp(from, 0, length);
        to = std::clamp(to, 0, length);
        const double x0 = xOf(from);
        const double x1 = xOf(to);
        if (to <= from || x1 <= x0)
            return;
        QPainterPath wave;
        const double base = top + height + 1;
        wave.moveTo(x0, base);
        bool up = true;
        for (double x = x0; x < x1; up = !up) {
            x = std::min(x + 2, x1);
            wave.lineTo(x, up ? base - 1.5 : base + 1.5);
        }
        canvas.drawPath(wave, strokeOf(error ? m_colors->error : m_colors->warning, 1));
    };
    if (const auto& result = doc.analysisResult()) {
        for (const Diagnostic& diagnostic : result->diagnostics) {
            const SourceRange& range = diagnostic.range;
            if (line < range.start.line || line > range.end.line)
                continue;
            // Unlike reported issues, a finding of the analysis is underlined on all rows it
            // spans: from its start column on the first, over the full length in between, and up
            // to its end column on the last.
            underline(range.start.line == line ? range.start.column : 0,
                      range.end.line == line ? range.end.column : length,
                      diagnostic.severity == DiagnosticSeverity::error);
        }
    }
    if (const auto reported = m_reported.find(line); reported != m_reported.end()) {
        for (const ReportedUnderline& issue : reported->second)
            underline(issue.from, issue.to, issue.error);
    }

    // The x passed here is that of column 0 with scrolling applied; paintText adds the column
    // offsets itself.
    paintText(canvas, line, textLeft - model.horizontalOffset(), top);

    // The input method's pre-edit, underlined at the caret, over what follows it.
    if (!model.preedit().isEmpty() && caret.line == line) {
        tk::TextStyle preeditStyle = m_style;
        preeditStyle.decoration = int(tk::TextDecoration::underline);
        preeditStyle.color = m_colors->textPrimary;
        const auto preedit = lineParagraph({.text = model.preedit()}, preeditStyle);
        const double x = xOf(caret.column);
        // The pre-edit is not part of the document, so the text after the caret has not moved
        // aside for it. The page background hides that text for the width of the pre-edit.
        canvas.drawRect(tk::Rect::fromLTWH(x, top, preedit->longestLine(), height),
                        fillOf(m_colors->backgroundPage));
        preedit->paint(canvas, {x, top});
    }
    canvas.restore();
}

// Draws the line in pieces between neighbouring entries of cuts, each placed by the measurer. A
// piece may take its text from several highlight runs, and a run may be split over several pieces.
void RenderCodeRows::paintText(tk::Canvas& canvas, int line, double x, double y)
{
    CodeEditorModel& model = *m_model;
    const QString text = model.document().lineAt(line);
    if (text.isEmpty())
        return;
    // The indentation is not drawn: the text starts where the measurer puts the first character
    // after it.
    const int lead = EditorMeasurer::leadingSpaces(text);
    if (lead == text.size())
        return;
    const std::vector<int> gaps = model.affordanceGapCols(line);
    std::vector<HighlightRun> runs;
    std::vector<int> cuts;
    if (text.size() > kLongLineLength) {
        // A long line is drawn as the pieces the measurer lays it out in, only those in view,
        // and without colours: highlighting it would read the whole line for every frame.
        runs = {{text, std::nullopt}};
        const LinePieces view =
            longLinePiecesInView(int(text.size()), model.measurer().piecePitch(),
                                 model.horizontalOffset(), model.horizontalOffset() + size().width);
        // The first cut may fall inside a piece, at the end of the indentation; the following ones
        // are multiples of kLinePieceLength. If the indentation reaches past the view, the loop
        // adds nothing, and the single cut left below yields no piece to draw.
        for (int cut = std::max(lead, view.from); cut < view.to;
             cut = (cut / kLinePieceLength + 1) * kLinePieceLength)
            cuts.push_back(cut);
        cuts.push_back(view.to);
    } else {
        runs = model.activeState().highlighter->highlightLine(text, line,
                                                              model.document().analysisResult());
        // The text is cut at the gaps of inline values, each piece drawn where its first column
        // stands, so the values move right behind their indicators.
        cuts.push_back(lead);
        // Cuts must rise strictly, or a piece would be empty or reversed. Gaps in the indentation,
        // at the line's end or repeated are skipped: an indentation of 4, gaps at 4 and 10 and a
        // length of 20 give the cuts 4, 10 and 20.
        for (int gap : gaps)
            if (gap > lead && gap < text.size() && gap > cuts.back())
                cuts.push_back(gap);
        cuts.push_back(int(text.size()));
    }
    for (std::size_t piece = 0; piece + 1 < cuts.size(); ++piece) {
        const int from = cuts[piece];
        const int to = cuts[piece + 1];
        tk::TextSpan span;
        int column = 0;
        for (const HighlightRun& run : runs) {
            const int runStart = column;
            const int runEnd = column + int(run.text.size());
            column = runEnd;
            // Takes the overlap of the run and the piece, in columns of the line. Runs of 0 to 3
            // and 3 to 5 against a piece of 2 to 5 give one character of the first and both of the
            // second.
            const int a = std::max(runStart, from);
            const int b = std::min(runEnd, to);
            if (a >= b)
                continue;
            tk::TextSpan child{.text = run.text.mid(a - runStart, b - a)};
            // A run without a colour gets no style of its own and so keeps the base style given to
            // lineParagraph.
            if (run.color)
                child.style = tk::TextStyle{.color = tk::Color(codeColor(*run.color))};
            span.children.push_back(std::move(child));
        }
        if (span.children.empty())
            continue;
        const auto paragraph = lineParagraph(span, m_style);
        const double left = x + model.measurer().xFromCol(text, from, gaps, kInlineGapWidth);
        // Pieces of a long line carry a horizontal scale from the measurer. It is asked for by the
        // column where the piece begins, so from is rounded down: the first drawn piece may start
        // later, after the indentation.
        const double scale = text.size() > kLongLineLength
                                 ? model.measurer().lineMeasurer().pieceScale(
                                       text, from / kLinePieceLength * kLinePieceLength)
                                 : 1.0;
        if (scale == 1.0) {
            paragraph->paint(canvas, {left, y});
            continue;
        }
        canvas.save();
        // Translating before scaling keeps the left edge of the piece in place, so that only its
        // width changes. The height is left as it is.
        canvas.translate(left, y);
        canvas.scale(scale, 1);
        paragraph->paint(canvas, {0, 0});
        canvas.restore();
    }
}

// Tells the platform's text input where the caret and the editor are, in the same coordinates the
// rows are painted in.
void RenderCodeRows::pushInputMethodState(tk::Offset origin)
{
    CodeEditorModel& model = *m_model;
    tk::Binding& binding = tk::Binding::current();
    if (!model.focused() || !model.showsText()) {
        // The active state is cleared only while this editor has the focus but shows no text.
        // Without the focus the binding is left alone, so a state set by another field is not
        // wiped out.
        if (binding.textInputState().active && model.focused())
            binding.updateTextInputState({});
        return;
    }
    const DocPosition caret = model.document().cursor();
    const double x = origin.dx + model.textLeft() - model.horizontalOffset() +
                     model.xFromCol(caret.line, caret.column);
    const double y = origin.dy + model.yOfLine(caret.line) - model.scrollOffset();
    tk::TextInputState state;
    state.active = true;
    state.caretRect = tk::Rect::fromLTWH(x, y, 2, model.lineHeight());
    state.editableRect = tk::Rect::fromLTWH(origin.dx, origin.dy, size().width, size().height);
    state.multiline = true;
    state.predictive = false;
    state.autoCapitalize = false;
    binding.updateTextInputState(state);
}

// ---- Caret layer

RenderCaretLayer::~RenderCaretLayer() = default;

void RenderCaretLayer::setModel(std::shared_ptr<CodeEditorModel> model)
{
    if (model == m_model)
        return;
    m_model = std::move(model);
    // The old subscription is ended before a new one is made, and also when the new model is null,
    // so blinks of the former model no longer repaint this layer.
    m_blinking.cancel();
    if (m_model)
        m_blinking = m_model->caretBlink().addListener([this] { markNeedsPaint(); });
    markNeedsPaint();
}

void RenderCaretLayer::setColor(tk::Color color)
{
    if (color == m_color)
        return;
    m_color = color;
    markNeedsPaint();
}

void RenderCaretLayer::setGeneration(std::uint64_t generation)
{
    if (generation == m_generation)
        return;
    m_generation = generation;
    markNeedsPaint();
}

void RenderCaretLayer::performLayout()
{
    setSize(constraints().biggest());
}

// Draws a bar 2 wide for each cursor in view. During the hidden half of a blink caretShown() is
// false and nothing is drawn, which is what makes the caret disappear.
void RenderCaretLayer::paint(tk::PaintingContext& context, tk::Offset offset)
{
    if (!m_model || !m_model->showsText() || !m_model->caretShown())
        return;
    CodeEditorModel& model = *m_model;
    const EditorDocument& doc = model.document();
    const double height = model.lineHeight();
    const double left = offset.dx + model.textLeft() - model.horizontalOffset();
    // The clip starts at the left edge of the text, so a caret scrolled out to the left does not
    // appear over the gutter.
    context.pushClipRect(
        offset,
        tk::Rect::fromLTWH(model.textLeft(), 0, size().width - model.textLeft(), size().height),
        tk::Clip::hardEdge, [&](tk::PaintingContext& inner, tk::Offset) {
            for (const CursorState& cursor : doc.cursors()) {
                const DocPosition at = cursor.position;
                const double y = offset.dy + model.yOfLine(at.line) - model.scrollOffset();
                // Skips only carets that are wholly above or below the view; one that is partly
                // visible is drawn and clipped.
                if (y + height < offset.dy || y > offset.dy + size().height)
                    continue;
                double x = left + model.xFromCol(at.line, at.column);
                // The pre-edit is drawn at the first cursor without being in the document, so that
                // caret is moved right by the pre-edit's full width to stand behind it. Other
                // carets stay where they are.
                if (!model.preedit().isEmpty() && cursor == doc.cursors().front())
                    x += model.measurer().lineMeasurer().caretX(model.preedit(),
                                                                int(model.preedit().size()));
                inner.canvas().drawRect(tk::Rect::fromLTWH(x, y, 2, height), {.color = m_color});
            }
        });
}

// ---- Views

std::unique_ptr<tk::RenderObject> CodeRowsView::createRenderObject(tk::BuildContext& context) const
{
    return tk::createConfigured<RenderCodeRows>(*this, context);
}

void CodeRowsView::updateRenderObject(tk::BuildContext&, tk::RenderObject& object) const
{
    // Copies the props into the existing render object, which keeps its cached rails across
    // updates. A new model asks for layout; the other props ask for at most a repaint.
    auto& rows = tk::renderObjectAs<RenderCodeRows>(object);
    rows.setModel(m_props.model);
    rows.setColors(m_props.colors);
    rows.setTextStyle(m_props.style);
    rows.setGeneration(m_props.generation);
}

std::unique_ptr<tk::RenderObject>
CaretLayerView::createRenderObject(tk::BuildContext& context) const
{
    return tk::createConfigured<RenderCaretLayer>(*this, context);
}

void CaretLayerView::updateRenderObject(tk::BuildContext&, tk::RenderObject& object) const
{
    auto& caret = tk::renderObjectAs<RenderCaretLayer>(object);
    caret.setModel(m_props.model);
    caret.setColor(m_props.color);
    caret.setGeneration(m_props.generation);
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::CodeRowsView)
TK_DEFINE_VIEW_FACTORY(quorl::CaretLayerView)
