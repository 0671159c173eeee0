#pragma once

// The render side of layout-time builders: before laying its child out, the box calls its
// layout callback with the incoming constraints when they changed since the last call or when
// the callback's owner asked for a rebuild. The callback (the element of a LayoutBuilder) builds
// the child subtree for those constraints; the box then lays the new child out in the same pass.

#include "toolkit/rendering/single_child_box.h"

namespace tk {

class RenderLayoutBuilderBox final : public RenderProxyBox {
public:
    using LayoutCallback = std::function<void(const BoxConstraints&)>;

    void setLayoutCallback(LayoutCallback callback) { m_callback = std::move(callback); }
    // The builder must run at the next layout even with the same constraints.
    void markNeedsBuild();
    QString typeName() const override { return QStringLiteral("RenderLayoutBuilder"); }
    RenderKind kind() const override { return RenderKind::layoutBuilder; }

protected:
    void performLayout() override;
    Size computeDryLayout(const BoxConstraints& constraints) override;
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;

private:
    // Building during a speculative query could change the tree; report instead.
    double unsupportedIntrinsic();

    LayoutCallback m_callback;
    std::optional<BoxConstraints> m_builtFor;
    bool m_needsBuild = true;
    bool m_intrinsicsReported = false;
};

} // namespace tk
