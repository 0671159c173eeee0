#pragma once

// RenderParagraph lays out and paints a span of text (RichText, Text). It takes the paragraph
// from the engine's paragraph cache, so an unchanged span in a rebuilt view is not shaped again.
// The text wraps at the maximum width when soft wrap is on or the overflow is an ellipsis, and is
// clipped to the box when it overflows, unless the overflow is visible.

#include "toolkit/rendering/render_box.h"
#include "toolkit/text/paragraph.h"

#include <memory>

namespace tk {

class RenderParagraph final : public RenderBox {
public:
    RenderParagraph(TextSpan text, ParagraphStyle style);

    const TextSpan& text() const { return m_text; }
    void setText(const TextSpan& text);
    const ParagraphStyle& style() const { return m_style; }
    void setStyle(const ParagraphStyle& style);

    // The paragraph laid out for this box's constraints.
    Paragraph& paragraph();

    void paint(PaintingContext& context, Offset offset) override;
    RenderKind kind() const override { return RenderKind::paragraph; }
    QString typeName() const override { return QStringLiteral("RenderParagraph"); }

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
    Paragraph& obtainParagraph();
    // Lays the (possibly shared) paragraph out for the given constraints.
    Paragraph& layoutFor(const BoxConstraints& constraints);

    TextSpan m_text;
    ParagraphStyle m_style;
    std::shared_ptr<Paragraph> m_paragraph;
};

} // namespace tk
