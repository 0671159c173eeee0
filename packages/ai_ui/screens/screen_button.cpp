/*
 * Wraps a child in a tappable ink well and draws a ring over it while it has the focus. The ink
 * well reports focus changes to the state, which stores the latest value and asks for a rebuild;
 * the build then turns that value into a foreground decoration.
 */
#include "ai_ui/screens/screen_button.h"

#include "design_tokens/quorl_editor_theme.h"

#include "toolkit/material/ink_well.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/build_context.h"
#include "toolkit/widgets/decoration_views.h"

namespace quorl {

namespace {

class ScreenButtonState final : public tk::State<ScreenButton> {
public:
    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const ScreenButton::Props& p = view().props();
        const tk::BorderRadius corners = tk::BorderRadius::circular(p.radius);
        tk::DecorationPtr ring;
        // Without the focus `ring` stays null, so the container gets no foreground decoration. The
        // ring shares `corners` with the ink well below, which keeps both outlines on the same
        // radius.
        if (m_focused) {
            ring = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                .border = tk::Border::all(tk::BorderSide{
                    .color = QuorlEditorTheme::of(context).colors().borderFocus, .width = 2}),
                .borderRadius = corners});
        }
        return tk::make<tk::InkWell>(
            {.child = tk::make<tk::Container>({.foregroundDecoration = ring, .child = p.child}),
             .onTap = p.onTap,
             .onFocusChange =
                 [this](bool focused) {
                     // The focus also moves while the tree is taken down.
                     if (mounted() && focused != m_focused) {
                         // Stored before setState(), so the rebuild reads the new value; a report
                         // that repeats the current value asks for none.
                         m_focused = focused;
                         setState();
                     }
                 },
             .borderRadius = corners});
    }

private:
    bool m_focused = false;
};

} // namespace

std::unique_ptr<tk::StateBase> ScreenButton::createState() const
{
    return std::make_unique<ScreenButtonState>();
}

tk::ViewPtr screenButton(tk::ViewPtr child, std::function<void()> onTap, double radius)
{
    return tk::make<ScreenButton>(
        {.child = std::move(child), .onTap = std::move(onTap), .radius = radius});
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::ScreenButton)
