/*
 * Wraps a child in hover tracking, a focus node and optional shortcuts and actions, and tells the
 * owner when its focus or hover highlight should turn on or off. Pointer, focus and highlight mode
 * events each change one flag inside update(), which compares the highlights before and after and
 * reports only the differences. The flags feed those callbacks alone: build() reads none of them,
 * so a change asks for no rebuild.
 */
#include "toolkit/widgets/focusable_action_detector.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/pointer_views.h"

namespace tk {

namespace {

class FocusableActionDetectorState final : public State<FocusableActionDetector> {
public:
    void initState() override
    {
        FocusManager& manager = context().binding().focusManager();
        // Set directly rather than through update(), so the starting mode triggers no highlight
        // callback.
        m_canShowHighlight = manager.highlightMode() == FocusHighlightMode::traditional;
        m_modeSubscription = manager.addHighlightModeListener([this, &manager] {
            update([&] {
                m_canShowHighlight = manager.highlightMode() == FocusHighlightMode::traditional;
            });
        });
    }
    void didUpdateView(const View& old) override
    {
        const auto& before = static_cast<const FocusableActionDetector&>(old).props();
        if (before.enabled != view().props().enabled)
            update([] {});
    }
    // The listener captures this, so it must not outlive the state.
    void dispose() override { m_modeSubscription.cancel(); }

    ViewPtr build(BuildContext&) override
    {
        const auto& p = view().props();
        ViewPtr child = make<MouseRegion>(
            {.onEnter = [this](const PointerEvent&) { update([&] { m_hovering = true; }); },
             .onExit = [this](const PointerEvent&) { update([&] { m_hovering = false; }); },
             .cursor = p.mouseCursor,
             .child = make<Focus>({.child = p.child,
                                   .focusNode = p.focusNode,
                                   .autofocus = p.autofocus,
                                   .onFocusChange =
                                       [this](bool focused) {
                                           // The flag and highlight callback come first, then the
                                           // owner's onFocusChange, which hears of focus changes
                                           // even when no highlight may show.
                                           update([&] { m_focused = focused; });
                                           // Reads the props when focus changes instead of
                                           // capturing p, so the current view's callback is used.
                                           if (const auto& callback = view().props().onFocusChange)
                                               callback(focused);
                                       },
                                   .canRequestFocus = p.enabled,
                                   .descendantsAreFocusable = p.descendantsAreFocusable})});
        if (p.enabled && !p.actions.empty())
            child = make<Actions>({.actions = p.actions, .child = std::move(child)});
        // Added last, so Shortcuts ends up outside Actions, which encloses the mouse region and
        // the focus node.
        if (p.enabled && !p.shortcuts.empty())
            child = make<Shortcuts>({.shortcuts = p.shortcuts, .child = std::move(child)});
        return child;
    }

private:
    bool showFocusHighlight() const
    {
        return m_focused && m_canShowHighlight && view().props().enabled;
    }
    bool showHoverHighlight() const
    {
        return m_hovering && m_canShowHighlight && view().props().enabled;
    }

    // Applies a change and tells the owner about the highlights that turned on or off.
    void update(const std::function<void()>& change)
    {
        // Both values must be taken before change() runs. For example, entering with the pointer
        // outside traditional mode sets m_hovering but leaves hoverNow false, so nothing is
        // reported; when the mode turns traditional, hoverBefore is false, hoverNow is true and
        // the owner gets true.
        const bool focusBefore = showFocusHighlight();
        const bool hoverBefore = showHoverHighlight();
        change();
        const bool focusNow = showFocusHighlight();
        const bool hoverNow = showHoverHighlight();
        const auto& p = view().props();
        if (focusNow != focusBefore && p.onShowFocusHighlight)
            guarded(QStringLiteral("onShowFocusHighlight"),
                    [&] { p.onShowFocusHighlight(focusNow); });
        // Not an else branch: a mode change while focused and hovered flips both highlights, focus
        // reported first.
        if (hoverNow != hoverBefore && p.onShowHoverHighlight)
            guarded(QStringLiteral("onShowHoverHighlight"),
                    [&] { p.onShowHoverHighlight(hoverNow); });
    }

    bool m_hovering = false;
    bool m_focused = false;
    bool m_canShowHighlight = true;
    quorl::Subscription m_modeSubscription;
};

} // namespace

std::unique_ptr<StateBase> FocusableActionDetector::createState() const
{
    return std::make_unique<FocusableActionDetectorState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::FocusableActionDetector)
