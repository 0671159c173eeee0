#pragma once

// RenderEditable lays out and paints the text of an editable field: one paragraph per hard line,
// so an edit reshapes only the lines it touched (unchanged lines keep their shaped paragraphs),
// the selection's boxes behind the text, the input method's composing range underlined and the
// caret in front.
//
// A one-line field (maxLines 1) never wraps and scrolls horizontally; a multi-line field wraps
// and scrolls vertically. Either scrolls itself so that the caret shows whenever the selection
// or the text changes. Its height is the text's, kept between minLines and maxLines lines (the
// whole available height when it expands); text shorter than the box sits at the vertical
// alignment (-1 top, 0 centre, 1 bottom).
//
// Obscured text paints one obscuring character per UTF-16 unit, so offsets stay those of the
// real text. Owned by its element; engine thread only.

#include "toolkit/painting/paint.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/rendering/text_selection_painting.h"
#include "toolkit/text/paragraph.h"

#include <memory>
#include <optional>
#include <vector>

namespace tk {

class RenderEditable final : public RenderBox {
public:
    // What changes the layout.
    struct TextLayout {
        QString text{};
        TextStyle style{};
        TextAlign textAlign = TextAlign::start;
        TextDirection textDirection = TextDirection::ltr;
        TextScaler textScaler{};
        StrutStyle strutStyle{};
        // None: as many lines as the text has.
        std::optional<int> maxLines = 1;
        std::optional<int> minLines{};
        bool expands = false;
        bool obscureText = false;
        QString obscuringCharacter = QStringLiteral("\u2022");
        double cursorWidth = 2.0;
        friend bool operator==(const TextLayout&, const TextLayout&) = default;
    };
    // What changes only the painting (and the scroll that keeps the caret in view).
    struct Look {
        int selectionBase = -1;
        int selectionExtent = -1;
        int composingStart = -1;
        int composingEnd = -1;
        bool showCursor = false;
        CaretStyle caret{};
        bool showSelection = true;
        SelectionBoxStyle selection{};
        double textAlignVertical = -1;
        Clip clipBehavior = Clip::hardEdge;
        friend bool operator==(const Look&, const Look&) = default;
    };

    RenderEditable();
    ~RenderEditable() override;

    const TextLayout& textLayout() const { return m_layout; }
    void setTextLayout(const TextLayout& layout);
    const Look& look() const { return m_look; }
    void setLook(const Look& look);

    // Geometry (of the last layout, in this box's coordinates)
    // The text offset under a point of this box.
    [[nodiscard]] TextPosition positionForPoint(Offset point);
    // The caret's rectangle before `offset`.
    [[nodiscard]] Rect caretRect(int offset);
    // How far the text is scrolled inside the box.
    Offset scrollOffset() const { return m_scroll; }
    int lineCount() const { return int(m_lines.size()); }
    // The height of one line of text in the field's style.
    double preferredLineHeight();
    // How many paragraphs were shaped since creation (an edit of one line shapes one).
    int paragraphsShaped() const { return m_paragraphsShaped; }

    void paint(PaintingContext& context, Offset offset) override;
    QString typeName() const override { return QStringLiteral("RenderEditable"); }

protected:
    void performLayout() override;
    Size computeDryLayout(const BoxConstraints& constraints) override;
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;
    std::optional<double> computeDistanceToActualBaseline(TextBaseline baseline) override;
    bool hitTestSelf(Offset position) override;

private:
    struct Line {
        int start = 0;
        QString text;
        std::shared_ptr<Paragraph> paragraph;
        double top = 0;
    };

    bool singleLine() const { return m_layout.maxLines == 1; }
    // Splits the text into lines, reusing the shaped paragraphs of unchanged lines.
    void rebuildLines();
    Paragraph& laidOut(const Line& line) const;
    double wrapWidth(double maxWidth) const;
    // Lays every line out at `maxWidth`; returns the text's height.
    double layoutLines(double maxWidth);
    Size sizeFor(const BoxConstraints& constraints, double contentHeight) const;
    // The line that holds `offset` (the earlier one at a line break).
    const Line& lineFor(int offset) const;
    // Where the text's top-left corner sits in the box (alignment and scroll).
    Offset textOrigin() const;
    // Scrolls so that the caret shows.
    void revealCaret();

    TextLayout m_layout;
    Look m_look;
    std::vector<Line> m_lines;
    bool m_linesDirty = true;
    double m_wrapWidth = -1;
    // Every line is laid out at least this wide (the box's room less the caret), so that its
    // alignment places it inside the field and not inside the text's own width.
    double m_lineMinWidth = 0;
    double m_contentWidth = 0;
    double m_contentHeight = 0;
    std::optional<double> m_preferredLineHeight;
    Offset m_scroll{};
    int m_paragraphsShaped = 0;
};

} // namespace tk
