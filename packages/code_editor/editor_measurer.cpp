#include "code_editor/editor_measurer.h"

#include "toolkit/text/paragraph.h"

#include <algorithm>
#include <cmath>

namespace quorl {

tk::TextStyle editorTextStyle(double fontSize, const QString& fontFamily)
{
    return {.color = tk::Color(0xFFBAB5D6),
            .fontFamily = fontFamily,
            .fontSize = fontSize,
            .letterSpacing = 0.8,
            .wordSpacing = 2.0,
            .height = 1.5};
}

ParagraphLineMeasurer::ParagraphLineMeasurer(tk::TextStyle style)
    : m_style(std::move(style))
{
    tk::Paragraph& x = layout(QStringLiteral("X"));
    m_lineHeight = x.height();
    m_charWidth = x.longestLine();
    m_columnWidth = layout(QString(10, u' ')).caretRect(10).left / 10;
    // A letter's advance within a run (letter spacing included).
    m_piecePitch = layout(QString(10, u'X')).caretRect(10).left / 10;
}

ParagraphLineMeasurer::~ParagraphLineMeasurer() = default;

tk::Paragraph& ParagraphLineMeasurer::layout(const QString& text)
{
    if (const auto kept = m_laidOut.find(text); kept != m_laidOut.end())
        return *kept->second;
    // A frame measures every row in view, and the next frame mostly the same rows: keeping them
    // saves laying each out again. A full cache starts over rather than tracking ages.
    if (m_laidOut.size() >= kKeptLayouts)
        m_laidOut.clear();
    auto paragraph =
        std::make_unique<tk::Paragraph>(tk::TextSpan{.text = text, .style = m_style},
                                        tk::ParagraphStyle{.maxLines = 1, .softWrap = false});
    paragraph->layout(0, 1e9);
    return *m_laidOut.emplace(text, std::move(paragraph)).first->second;
}

double ParagraphLineMeasurer::caretX(const QString& text, int offset)
{
    offset = std::max(0, std::min(offset, int(text.size())));
    if (text.size() <= kLongLineLength)
        return layout(text).caretRect(offset).left;
    // The end of a piece is the start of the next one, except at the end of the line.
    const int start =
        std::min(offset / kLinePieceLength, int((text.size() - 1) / kLinePieceLength)) *
        kLinePieceLength;
    return start * m_piecePitch +
           layout(text.mid(start, kLinePieceLength)).caretRect(offset - start).left *
               pieceScale(text, start);
}

double ParagraphLineMeasurer::pieceScale(const QString& text, int pieceStart)
{
    // The last piece has no neighbour to meet.
    if (pieceStart + kLinePieceLength >= text.size())
        return 1;
    const QString piece = text.mid(pieceStart, kLinePieceLength);
    const double width = layout(piece).caretRect(int(piece.size())).left;
    return width > 0 ? kLinePieceLength * m_piecePitch / width : 1;
}

LinePieces longLinePiecesInView(int length, double pitch, double left, double right)
{
    if (length <= kLongLineLength || pitch <= 0 || right <= left)
        return {};
    const double pieceWidth = pitch * kLinePieceLength;
    const auto pieceAt = [&](double x) {
        return int(std::clamp(std::floor(x / pieceWidth), 0.0, double(length / kLinePieceLength)));
    };
    // One more piece on each side: a piece may be drawn wider than its share.
    const int first = std::max(0, pieceAt(left) - 1);
    const int last = pieceAt(right) + 2;
    return {first * kLinePieceLength, std::min(length, last * kLinePieceLength)};
}

EditorMeasurer::EditorMeasurer(std::unique_ptr<TextLineMeasurer> lines)
    : m_lines(std::move(lines))
{}

double EditorMeasurer::gutterWidth(int lineCount) const
{
    int digits = 1;
    for (int n = std::max(0, lineCount); n >= 10; n /= 10)
        ++digits;
    return digits * charWidth() + kGutterExtra;
}

int EditorMeasurer::leadingSpaces(const QString& text)
{
    int count = 0;
    while (count < text.size() && text[count] == u' ')
        ++count;
    return count;
}

double EditorMeasurer::xFromCol(const QString& text, int col, const std::vector<int>& gapCols,
                                double gapWidth)
{
    col = std::max(0, std::min(col, int(text.size())));
    double x = m_lines->caretX(text, col);
    if (gapWidth > 0) {
        for (int gap : gapCols) {
            if (gap > 0 && gap <= col)
                x += gapWidth;
        }
    }
    return x;
}

int EditorMeasurer::colFromX(const QString& text, const std::vector<int>& gapCols, double x)
{
    // Columns grow with x: find the first column whose x lies past the point, then take the
    // nearer of it and the column before.
    int low = 0;
    int high = int(text.size());
    while (low < high) {
        const int mid = (low + high) / 2;
        if (xFromCol(text, mid, gapCols, kInlineGapWidth) < x)
            low = mid + 1;
        else
            high = mid;
    }
    if (low > 0) {
        const double before = xFromCol(text, low - 1, gapCols, kInlineGapWidth);
        const double after = xFromCol(text, low, gapCols, kInlineGapWidth);
        if (x - before < after - x)
            return low - 1;
    }
    return low;
}

double EditorMeasurer::indentEdgeX(int n)
{
    n = std::max(0, n);
    while (int(m_indentEdges.size()) <= n) {
        const int k = int(m_indentEdges.size());
        m_indentEdges.push_back(xFromCol(QString(k, u' ') + u'x', k));
    }
    return m_indentEdges[std::size_t(n)];
}

} // namespace quorl
