#pragma once

// The render error boundary of the boxes that lay out and paint markup components: a component
// whose layout or painting throws does not break the frame. The box latches the error, stands in
// for the component with a faint red placeholder (showing the first line of the message where
// there is room) and tells the host once, after the frame, through the render-error hook. When
// the component changes or asks for layout or paint again, the latch is cleared and the host is
// told, after that frame, that the error is gone. A transition undone within one frame reports
// nothing: the host only ever hears of errors it can still see, and of clears of errors it heard.
//
// A box owns one boundary and runs its component's layout and painting through layoutGuarded and
// paintGuarded. Post-frame reports hold only a weak reference, so a box destroyed before the end
// of the frame reports nothing. Engine thread only.

#include "render/render_reports.h"

#include "toolkit/foundation/box_constraints.h"
#include "toolkit/foundation/geometry.h"

#include <functional>
#include <memory>
#include <optional>

namespace tk {
class PaintingContext;
}

namespace quorl {

// The placeholder's fill: a red at an opacity of 20 of 255.
inline constexpr std::uint32_t kQuorlRenderPlaceholderColor = 0x14FF3B30u;

class QuorlRenderErrorBoundary {
public:
    QuorlRenderErrorBoundary();
    ~QuorlRenderErrorBoundary();
    QuorlRenderErrorBoundary(const QuorlRenderErrorBoundary&) = delete;
    QuorlRenderErrorBoundary& operator=(const QuorlRenderErrorBoundary&) = delete;

    [[nodiscard]] bool hasRenderError() const;
    [[nodiscard]] const std::optional<QuorlErrorInfo>& renderError() const;

    // Latches a failure of `element` and schedules its report; false (and nothing changes) when
    // an error is already latched.
    bool latchRenderError(const Value& error, const QString& element);
    // Clears a latched error and schedules the cleared report; nothing when none is latched.
    void clearRenderError();

    // The largest size the constraints allow when finite, else the smallest.
    [[nodiscard]] static tk::Size renderPlaceholderSize(const tk::BoxConstraints& constraints);
    void paintRenderPlaceholder(tk::PaintingContext& context, tk::Offset offset,
                                tk::Size size) const;

    // ---- How a component box uses the boundary

    // `layout` lays the component out and returns its size; while latched, or when it throws,
    // the placeholder size is returned instead.
    [[nodiscard]] tk::Size layoutGuarded(const tk::BoxConstraints& constraints,
                                         const QString& component,
                                         const std::function<tk::Size()>& layout);
    // `paint` paints the component; while latched, or when it throws, the placeholder is painted.
    void paintGuarded(tk::PaintingContext& context, tk::Offset offset, tk::Size size,
                      const QString& component, const std::function<void()>& paint);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace quorl
