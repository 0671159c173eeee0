/*
 * Contains exceptions thrown while a component lays out or paints. The first failure is latched,
 * and until it is cleared a filled box with the first line of its message takes the component's
 * place. Layout and paint share that latch, so a failure in layout also keeps the component from
 * painting. Latching and clearing each schedule a report to the host after the frame; the
 * scheduled callbacks hold the state weakly and check it again, so an error cleared before then is
 * not reported.
 */
#include "render/render_error_boundary.h"

#include "render/element_register.h"
#include "render/host_hooks.h"

#include "base/value_text.h"

#include "toolkit/painting/canvas.h"
#include "toolkit/painting/paint.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/text/font_registry.h"
#include "toolkit/widgets/binding.h"

#include <exception>

namespace quorl {

namespace {

constexpr double kMessageFontSize = 11;
constexpr double kMessagePadding = 4;
const tk::Color kMessageColor(0xFFB3261Eu);

// Rethrowing is how the type behind an exception_ptr is found. The text is copied into a QString
// before the exception can go away.
Value messageOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(std::move(failure));
    } catch (const std::exception& error) {
        return Value(QString::fromUtf8(error.what()));
    } catch (...) {
        return Value(u"Unknown error"_qs);
    }
}

// Puts host hooks off until the frame is done, so they are not entered in the middle of layout or
// paint.
void afterFrame(std::function<void()> callback)
{
    tk::Binding::current().scheduler().addPostFrameCallback(
        [callback = std::move(callback)](Duration) { callback(); });
}

} // namespace

// Kept behind a shared pointer so that scheduled callbacks can watch it weakly: once the boundary
// is destroyed, its pending reports do nothing.
struct QuorlRenderErrorBoundary::State {
    std::optional<QuorlErrorInfo> error;
    // Raised by every latch, so a report scheduled for an earlier latch stays silent.
    std::uint64_t latchCount = 0;
    // Whether the host was told of an error it has not yet been told is gone.
    bool hostSeesError = false;
};

QuorlRenderErrorBoundary::QuorlRenderErrorBoundary()
    : m_state(std::make_shared<State>())
{}

QuorlRenderErrorBoundary::~QuorlRenderErrorBoundary() = default;

bool QuorlRenderErrorBoundary::hasRenderError() const
{
    return m_state->error.has_value();
}

const std::optional<QuorlErrorInfo>& QuorlRenderErrorBoundary::renderError() const
{
    return m_state->error;
}

bool QuorlRenderErrorBoundary::latchRenderError(const Value& error, const QString& element)
{
    // The first error wins. Later ones are dropped until clearRenderError, and false tells the
    // caller that nothing was recorded.
    if (m_state->error)
        return false;
    m_state->error = QuorlErrorInfo{element, error, std::nullopt, std::nullopt};
    // If an error is latched, cleared and latched again before the callbacks run, the first
    // callback finds count 2 instead of its own 1 and returns, and the second reports the current
    // error.
    const std::uint64_t latch = ++m_state->latchCount;
    afterFrame([weak = std::weak_ptr<State>(m_state), latch] {
        const std::shared_ptr<State> state = weak.lock();
        if (!state || !state->error || state->latchCount != latch)
            return;
        if (const auto& hook = QuorlRegister::hooks().onRenderError) {
            // Raised only when a hook exists, and before it is called, so the host hears of a
            // clearing only after it was told of an error.
            state->hostSeesError = true;
            hook(*state->error);
        }
    });
    return true;
}

void QuorlRenderErrorBoundary::clearRenderError()
{
    if (!m_state->error)
        return;
    m_state->error.reset();
    afterFrame([weak = std::weak_ptr<State>(m_state)] {
        const std::shared_ptr<State> state = weak.lock();
        // An error latched again in the meantime cancels this report, as the host should not hear
        // that all is well. After two clearings only the first callback finds the flag raised.
        if (!state || state->error || !state->hostSeesError)
            return;
        state->hostSeesError = false;
        if (const auto& hook = QuorlRegister::hooks().onRenderErrorCleared)
            hook();
    });
}

tk::Size QuorlRenderErrorBoundary::renderPlaceholderSize(const tk::BoxConstraints& constraints)
{
    const tk::Size biggest = constraints.biggest();
    if (std::isfinite(biggest.width) && std::isfinite(biggest.height))
        return biggest;
    // One unbounded side makes both sides fall back to the minimum: a width of up to 300 with an
    // unbounded height and zero minimums gives 0 by 0.
    return constraints.smallest();
}

void QuorlRenderErrorBoundary::paintRenderPlaceholder(tk::PaintingContext& context,
                                                      tk::Offset offset, tk::Size size) const
{
    // Written as negations so that a NaN size is turned away too.
    if (!(size.width > 0) || !(size.height > 0))
        return;
    tk::Canvas& canvas = context.canvas();
    const tk::Rect rect = tk::Rect::fromLTWH(offset.dx, offset.dy, size.width, size.height);
    canvas.drawRect(rect, tk::Paint::fill(tk::Color(kQuorlRenderPlaceholderColor)));
    // The message needs 11 + 2 * 4 = 19 units of height; a lower box shows only the fill.
    if (!m_state->error || size.height < kMessageFontSize + 2 * kMessagePadding)
        return;
    const QString firstLine = valueToText(m_state->error->message).section(u'\n', 0, 0);
    if (firstLine.isEmpty())
        return;
    canvas.save();
    // The text is not measured, so the clip cuts a line wider than the box. The save and restore
    // around it keep the clip from affecting later drawing.
    canvas.clipRect(rect);
    canvas.drawTextRun(
        firstLine,
        tk::Offset{rect.left + kMessagePadding, rect.top + kMessagePadding + kMessageFontSize},
        tk::kInterFamily, kMessageFontSize, kMessageColor);
    canvas.restore();
}

tk::Size QuorlRenderErrorBoundary::layoutGuarded(const tk::BoxConstraints& constraints,
                                                 const QString& component,
                                                 const std::function<tk::Size()>& layout)
{
    // While an error is latched the component's layout is not tried again; clearRenderError has to
    // come first.
    if (m_state->error)
        return renderPlaceholderSize(constraints);
    try {
        return layout();
    } catch (...) {
        latchRenderError(messageOf(std::current_exception()), component);
        return renderPlaceholderSize(constraints);
    }
}

void QuorlRenderErrorBoundary::paintGuarded(tk::PaintingContext& context, tk::Offset offset,
                                            tk::Size size, const QString& component,
                                            const std::function<void()>& paint)
{
    if (!m_state->error) {
        // Taken before the component runs: if the count is 3 and the component saves twice before
        // it throws, the canvas goes back from 5 to 3, so its clips and transforms do not affect
        // the placeholder.
        const int saveCount = context.canvas().saveCount();
        try {
            paint();
            return;
        } catch (...) {
            // What the component saved before it threw is closed again.
            context.canvas().restoreToCount(saveCount);
            latchRenderError(messageOf(std::current_exception()), component);
        }
    }
    // Reached both when an error was already latched and when paint has just failed; in the second
    // case the box covers whatever was drawn before the throw.
    paintRenderPlaceholder(context, offset, size);
}

} // namespace quorl
