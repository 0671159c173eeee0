#pragma once

// Boxes that change how pointers reach a subtree. AbsorbPointer, while absorbing, is hit in its
// whole size but hides its subtree from events (and, being hit, what lies behind it too).
// IgnorePointer, while ignoring, is never hit: events go to what lies behind it.

#include "toolkit/rendering/single_child_box.h"

namespace tk {

class RenderAbsorbPointer final : public RenderProxyBox {
public:
    bool absorbing() const { return m_absorbing; }
    void setAbsorbing(bool absorbing) { m_absorbing = absorbing; }
    QString typeName() const override { return QStringLiteral("RenderAbsorbPointer"); }
    bool hitTest(BoxHitTestResult& result, Offset position) override;

private:
    bool m_absorbing = true;
};

class RenderIgnorePointer final : public RenderProxyBox {
public:
    bool ignoring() const { return m_ignoring; }
    void setIgnoring(bool ignoring) { m_ignoring = ignoring; }
    QString typeName() const override { return QStringLiteral("RenderIgnorePointer"); }
    bool hitTest(BoxHitTestResult& result, Offset position) override;

private:
    bool m_ignoring = true;
};

} // namespace tk
