/*
 * Wraps a child in a control that reacts to taps and shows a ring while it has the focus. The view
 * carries the props, and its state builds a material, an ink well and a container around the
 * child. The ink well reports focus changes to the state, which stores them in a flag and
 * rebuilds, and the build draws the ring from that flag.
 */
#include "design_tokens/editor_pressable.h"

#include "design_tokens/quorl_editor_theme.h"
#include "toolkit/material/ink_well.h"
#include "toolkit/material/material.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/build_context.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/decoration_views.h"

namespace quorl {

namespace {

// The base class takes the key before the props are moved into the member; this order holds
// because bases are initialised before members.
class EditorPressable final : public tk::StatefulView {
public:
    TK_VIEW_CLASS(EditorPressable)
    explicit EditorPressable(EditorPressableProps props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const EditorPressableProps& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    EditorPressableProps m_props;
};

class EditorPressableState final : public tk::State<EditorPressable> {
public:
    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const EditorPressableProps& p = view().props();
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        // Shared by the material, the ink well and the ring, so that their corners agree.
        const tk::BorderRadius corners = tk::BorderRadius::circular(p.radius);
        // The ring is drawn over the child: a control with a fill of its own would hide the
        // ink's focus colour beneath it.
        tk::DecorationPtr ring;
        // Without the focus the pointer stays null and the container gets no foreground
        // decoration.
        if (m_focused)
            ring = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                .border = tk::Border::all(tk::BorderSide{.color = colors.borderFocus, .width = 2}),
                .borderRadius = corners});
        return tk::make<tk::Material>(
            {.type = tk::MaterialType::transparency,
             .borderRadius = corners,
             .child = tk::make<tk::InkWell>({.child = tk::make<tk::Container>(
                                                 {.foregroundDecoration = ring, .child = p.child}),
                                             .onTap = p.onTap,
                                             .onFocusChange =
                                                 [this](bool focused) {
                                                     // The focus also moves while the tree is taken
                                                     // down.
                                                     if (mounted() && focused != m_focused) {
                                                         // Set before setState(), so that the rebuild sees
                                                         // the new value. The comparison above saves a
                                                         // rebuild when the reported focus is unchanged.
                                                         m_focused = focused;
                                                         setState();
                                                     }
                                                 },
                                             .borderRadius = corners,
                                             .hoverColor = colors.textPrimary.withAlpha(0x0F),
                                             .autofocus = p.autofocus})});
    }

private:
    // Belongs to the state rather than the props, as it follows the ink well's reports and not the
    // caller.
    bool m_focused = false;
};

// Defined down here because it needs the complete state class.
std::unique_ptr<tk::StateBase> EditorPressable::createState() const
{
    return std::make_unique<EditorPressableState>();
}

} // namespace

tk::ViewPtr editorPressable(EditorPressableProps props)
{
    return std::make_shared<EditorPressable>(std::move(props));
}

} // namespace quorl
