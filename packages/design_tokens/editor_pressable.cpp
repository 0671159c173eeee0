#include "design_tokens/editor_pressable.h"

#include "design_tokens/quorl_editor_theme.h"
#include "toolkit/material/ink_well.h"
#include "toolkit/material/material.h"
#include "toolkit/widgets/component.h"

namespace quorl {

namespace {

class EditorPressable final : public tk::StatelessView {
public:
    TK_VIEW_CLASS(EditorPressable)
    explicit EditorPressable(EditorPressableProps props)
        : tk::StatelessView(props.key)
        , m_props(std::move(props))
    {}

    tk::ViewPtr build(tk::BuildContext& context) const override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const tk::BorderRadius corners = tk::BorderRadius::circular(m_props.radius);
        return tk::make<tk::Material>(
            {.type = tk::MaterialType::transparency,
             .borderRadius = corners,
             .child = tk::make<tk::InkWell>({.child = m_props.child,
                                             .onTap = m_props.onTap,
                                             .borderRadius = corners,
                                             .focusColor = colors.borderFocus.withAlpha(0x47),
                                             .hoverColor = colors.textPrimary.withAlpha(0x0F)})});
    }

private:
    EditorPressableProps m_props;
};

} // namespace

tk::ViewPtr editorPressable(EditorPressableProps props)
{
    return std::make_shared<EditorPressable>(std::move(props));
}

} // namespace quorl
