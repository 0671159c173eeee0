#pragma once

// Slivers with at most one child:
//   RenderSliverToBoxAdapter       an ordinary box as a sliver, as long as the box is
//   RenderSliverFillRemaining      a box that fills what is left of the viewport (three modes)
//   RenderSliverPadding            insets around a child sliver; subclasses may compute the
//                                  insets at each layout (RenderSliverCrossAxisConstrained)
//   RenderProxySliver              a child sliver as it is; the base of opacity, offstage and
//                                  pointer-ignoring slivers
//
// Children are owned by their elements; these only link to them.

#include "toolkit/foundation/edge_insets.h"
#include "toolkit/foundation/text_direction.h"
#include "toolkit/rendering/sliver.h"

namespace tk {

class RenderSliverSingleBoxAdapter : public RenderSliver {
public:
    RenderBox* child() const { return m_child; }
    void setChild(RenderBox* child);

    void visitChildren(const std::function<void(RenderObject&)>& visitor) const override;
    void paint(PaintingContext& context, Offset offset) override;
    double childMainAxisPosition(const RenderObject& child) const override;

protected:
    void setupParentData(RenderObject& child) override;
    bool hitTestChildren(BoxHitTestResult& result, double mainAxisPosition,
                         double crossAxisPosition) override;
    // Places the child after its layout (the geometry must be set first).
    void placeChild();

private:
    RenderBox* m_child = nullptr;
};

class RenderSliverToBoxAdapter : public RenderSliverSingleBoxAdapter {
public:
    QString typeName() const override { return QStringLiteral("RenderSliverToBoxAdapter"); }

protected:
    void performLayout() override;
};

// Without a scroll body the child keeps its own extent when that is larger than the room left
// and is stretched to the room otherwise; with one the child gets exactly the room left; with
// fillOverscroll it also grows into an overscroll past the end.
class RenderSliverFillRemaining : public RenderSliverSingleBoxAdapter {
public:
    void setHasScrollBody(bool value);
    void setFillOverscroll(bool value);
    QString typeName() const override { return QStringLiteral("RenderSliverFillRemaining"); }

protected:
    void performLayout() override;

private:
    double childIntrinsicExtent() const;

    bool m_hasScrollBody = true;
    bool m_fillOverscroll = false;
};

class RenderSliverPadding : public RenderSliver {
public:
    RenderSliver* child() const { return m_child; }
    void setChild(RenderSliver* child);
    void setPadding(const EdgeInsetsGeometry& padding);
    void setTextDirection(TextDirection direction);
    // The insets of the current layout.
    const EdgeInsets& resolvedPadding() const { return m_resolved; }
    // The insets the next layout will use (known before any layout, for measuring).
    EdgeInsets paddingToApply() const { return resolvePadding(); }

    void visitChildren(const std::function<void(RenderObject&)>& visitor) const override;
    void paint(PaintingContext& context, Offset offset) override;
    double childMainAxisPosition(const RenderObject& child) const override;
    double childCrossAxisPosition(const RenderObject& child) const override;
    double childScrollOffset(const RenderObject& child) const override;
    QString typeName() const override { return QStringLiteral("RenderSliverPadding"); }

protected:
    // The insets for this layout; by default the padding resolved against the text direction.
    virtual EdgeInsets resolvePadding() const;
    void performLayout() override;
    void setupParentData(RenderObject& child) override;
    bool hitTestChildren(BoxHitTestResult& result, double mainAxisPosition,
                         double crossAxisPosition) override;

private:
    double beforePadding() const;
    double afterPadding() const;
    double crossAxisStartPadding() const;

    RenderSliver* m_child = nullptr;
    EdgeInsetsGeometry m_padding;
    TextDirection m_textDirection = TextDirection::ltr;
    EdgeInsets m_resolved;
};

// Limits a child sliver's cross-axis extent to `maxExtent`, placing it at `alignment` (-1 start,
// 0 centre, 1 end) of the spare room.
class RenderSliverCrossAxisConstrained : public RenderSliverPadding {
public:
    double maxExtent() const { return m_maxExtent; }
    void setMaxExtent(double maxExtent);
    double alignment() const { return m_alignment; }
    void setAlignment(double alignment);
    QString typeName() const override { return QStringLiteral("RenderSliverCrossAxisConstrained"); }

protected:
    EdgeInsets resolvePadding() const override;

private:
    double m_maxExtent = kInfinity;
    double m_alignment = 0;
};

class RenderProxySliver : public RenderSliver {
public:
    RenderSliver* child() const { return m_child; }
    void setChild(RenderSliver* child);

    void visitChildren(const std::function<void(RenderObject&)>& visitor) const override;
    void paint(PaintingContext& context, Offset offset) override;
    double childMainAxisPosition(const RenderObject&) const override { return 0; }
    QString typeName() const override { return QStringLiteral("RenderProxySliver"); }

protected:
    void performLayout() override;
    void setupParentData(RenderObject& child) override;
    bool hitTestChildren(BoxHitTestResult& result, double mainAxisPosition,
                         double crossAxisPosition) override;

private:
    RenderSliver* m_child = nullptr;
};

// Calls its layout callback (a SliverLayoutBuilder's element, which builds the child sliver) with
// the constraints when they changed since the last build or a rebuild was asked for, then lays
// the child out in the same pass.
class RenderSliverLayoutBuilder final : public RenderProxySliver {
public:
    using LayoutCallback = std::function<void(const SliverConstraints&)>;
    void setLayoutCallback(LayoutCallback callback) { m_callback = std::move(callback); }
    void markNeedsBuild();
    QString typeName() const override { return QStringLiteral("RenderSliverLayoutBuilder"); }

protected:
    void performLayout() override;

private:
    LayoutCallback m_callback;
    std::optional<SliverConstraints> m_builtFor;
    bool m_needsBuild = true;
};

class RenderSliverOpacity final : public RenderProxySliver {
public:
    // 0..1; values outside are clamped.
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }
    void paint(PaintingContext& context, Offset offset) override;
    QString typeName() const override { return QStringLiteral("RenderSliverOpacity"); }

private:
    double m_opacity = 1;
};

// Offstage: laid out (so its state stays) but takes no room, paints nothing and is not hit.
class RenderSliverOffstage final : public RenderProxySliver {
public:
    void setOffstage(bool offstage);
    bool offstage() const { return m_offstage; }
    void paint(PaintingContext& context, Offset offset) override;
    QString typeName() const override { return QStringLiteral("RenderSliverOffstage"); }

protected:
    void performLayout() override;
    bool hitTestChildren(BoxHitTestResult& result, double mainAxisPosition,
                         double crossAxisPosition) override;

private:
    bool m_offstage = true;
};

class RenderSliverIgnorePointer final : public RenderProxySliver {
public:
    void setIgnoring(bool ignoring) { m_ignoring = ignoring; }
    QString typeName() const override { return QStringLiteral("RenderSliverIgnorePointer"); }

protected:
    bool hitTestChildren(BoxHitTestResult& result, double mainAxisPosition,
                         double crossAxisPosition) override
    {
        return !m_ignoring &&
               RenderProxySliver::hitTestChildren(result, mainAxisPosition, crossAxisPosition);
    }

private:
    bool m_ignoring = true;
};

} // namespace tk
