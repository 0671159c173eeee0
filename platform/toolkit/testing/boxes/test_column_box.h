#pragma once

// A multi-child render box for tests of layout and of the frame pipeline: it stacks its children
// vertically at their own size (loose constraints) and is as wide as the widest.

#include "toolkit/rendering/container_box.h"

namespace tk::testing {

class TestColumnBox final : public ContainerRenderBox {
public:
    QString typeName() const override { return QStringLiteral("TestColumn"); }

protected:
    void performLayout() override;
};

} // namespace tk::testing
