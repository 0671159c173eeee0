#pragma once

// Bases of boxes with at most one child. RenderProxyBox takes its child's size and paints the
// child where it is; RenderShiftedBox places the child at an offset it computes (padding,
// alignment). The child is owned elsewhere (by its element); these only link to it.

#include "toolkit/foundation/alignment.h"
#include "toolkit/rendering/render_box.h"

namespace tk {

class RenderProxyBox : public RenderBox {
public:
    RenderBox* child() const { return m_child; }
    // Replaces the child link (null removes it).
    void setChild(RenderBox* child);

    void visitChildren(const std::function<void(RenderObject&)>& visitor) const override;
    void paint(PaintingContext& context, Offset offset) override;
    RenderKind kind() const override { return RenderKind::proxy; }
    QString typeName() const override { return QStringLiteral("RenderProxyBox"); }

protected:
    void performLayout() override;
    Size computeDryLayout(const BoxConstraints& constraints) override;
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;
    std::optional<double> computeDistanceToActualBaseline(TextBaseline baseline) override;
    bool hitTestChildren(BoxHitTestResult& result, Offset position) override;
    // The size without a child: the smallest allowed.
    virtual Size sizeWithoutChild(const BoxConstraints& constraints)
    {
        return constraints.smallest();
    }

private:
    RenderBox* m_child = nullptr;
};

class RenderShiftedBox : public RenderProxyBox {
public:
    void paint(PaintingContext& context, Offset offset) override;
    RenderKind kind() const override { return RenderKind::shifted; }
    QString typeName() const override { return QStringLiteral("RenderShiftedBox"); }

protected:
    std::optional<double> computeDistanceToActualBaseline(TextBaseline baseline) override;
    bool hitTestChildren(BoxHitTestResult& result, Offset position) override;
    void setChildOffset(Offset offset);
    Offset childOffset() const;
};

// Alignment of a child inside a shifted box, shared by Align, FittedBox, OverflowBox and
// UnconstrainedBox.
class RenderAligningShiftedBox : public RenderShiftedBox {
public:
    const AlignmentGeometry& alignment() const { return m_alignment; }
    void setAlignment(const AlignmentGeometry& alignment);
    TextDirection textDirection() const { return m_textDirection; }
    void setTextDirection(TextDirection direction);

protected:
    // Places the child within this box's size according to the alignment.
    void alignChild();
    Alignment resolvedAlignment() const { return m_alignment.resolve(m_textDirection); }

private:
    AlignmentGeometry m_alignment = Alignment::center();
    TextDirection m_textDirection = TextDirection::ltr;
};

// Reports a document length that had to be repaired and returns the repaired value: NaN and
// negative lengths become `fallback`. Used by render-object setters.
double sanitizedLength(double value, double fallback, const QString& owner, const char* field);

} // namespace tk
