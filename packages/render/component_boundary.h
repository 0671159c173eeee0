#pragma once

// The box around every markup component's view (the "*" elements): it lays out and paints the
// component through a QuorlRenderErrorBoundary, so a component that throws while it is built,
// laid out or painted shows the faint placeholder in its place and is reported to the host once,
// after the frame, instead of breaking the frame. A new component (the view updated with another
// build) clears the latch and is tried again in the next frame; so does a layout request that
// reaches the box from the component, and a paint request after its painting failed. (A
// component whose layout threw keeps its own layout request pending, so only a new build clears
// that latch.)
//
// Engine thread only.

#include "base/value.h"

#include "toolkit/rendering/single_child_box.h"
#include "toolkit/widgets/render_object_view.h"

#include <QString>

#include <memory>
#include <optional>

namespace quorl {

class QuorlRenderErrorBoundary;

class RenderQuorlComponentBoundary final : public tk::RenderProxyBox {
public:
    RenderQuorlComponentBoundary();
    ~RenderQuorlComponentBoundary() override;

    // `build` identifies one build of the component; another one clears a latched error.
    // `buildError` is what the build threw, latched as soon as the box is laid out.
    void setComponent(const QString& name, const void* build, std::optional<Value> buildError);

    const QuorlRenderErrorBoundary& boundary() const { return *m_boundary; }

    QString typeName() const override { return QStringLiteral("RenderQuorlComponentBoundary"); }
    void paint(tk::PaintingContext& context, tk::Offset offset) override;

protected:
    void performLayout() override;
    bool clearLayoutCaches() override;

private:
    std::unique_ptr<QuorlRenderErrorBoundary> m_boundary;
    QString m_name;
    const void* m_build = nullptr;
    std::optional<Value> m_buildError;
    // The latched error came from painting the component.
    bool m_paintFailed = false;
};

class QuorlComponentBoundary final : public tk::SingleChildRenderObjectView {
public:
    struct Props {
        tk::KeyPtr key{};
        // The component's name for the host's report.
        QString component{};
        // Identifies the build; the view made by one build keeps one identity.
        std::shared_ptr<const void> build{};
        std::optional<Value> buildError{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(QuorlComponentBoundary)
    TK_VIEW_FACTORY(QuorlComponentBoundary)
    explicit QuorlComponentBoundary(Props props)
        : SingleChildRenderObjectView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    const tk::ViewPtr& child() const override { return m_props.child; }
    std::unique_ptr<tk::RenderObject> createRenderObject(tk::BuildContext& context) const override;
    void updateRenderObject(tk::BuildContext& context,
                            tk::RenderObject& renderObject) const override;

private:
    Props m_props;
};

} // namespace quorl
