#include "toolkit/cupertino/cupertino_text_field.h"

#include "toolkit/cupertino/cupertino_theme.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/text_views.h"

namespace tk {

namespace {

constexpr Color kDefaultBorder = Color(0x33000000);
constexpr Color kPlaceholderGrey = Color(0xFFC2C2C4);

class CupertinoTextFieldState final : public State<CupertinoTextField> {
public:
    void initState() override
    {
        if (!view().props().editable.controller)
            m_ownController = std::make_unique<TextEditingController>();
        m_subscription = controller().addListener([this] {
            if (mounted() && controller().text().isEmpty() != m_wasEmpty)
                setState();
        });
        m_wasEmpty = controller().text().isEmpty();
    }
    void dispose() override { m_subscription.cancel(); }

    ViewPtr build(BuildContext& context) override
    {
        const auto& p = view().props();
        const CupertinoThemeData theme = CupertinoTheme::of(context);
        m_wasEmpty = controller().text().isEmpty();
        EditableText::Props editable = p.editable;
        editable.controller = &controller();
        editable.readOnly = editable.readOnly || !p.enabled;
        const TextStyle base = TextStyle{.fontSize = 17}.merge(editable.style);
        editable.style = base;
        if (editable.cursorColor == Color(0xFF000000) && theme.primaryColor)
            editable.cursorColor = *theme.primaryColor;
        ViewPtr field = make<EditableText>(std::move(editable));
        if (!p.placeholder.isEmpty()) {
            // The field keeps its place whether the placeholder shows or not, so the first
            // character typed does not remount it (and send the next ones elsewhere).
            ViewPtr placeholder =
                m_wasEmpty
                    ? make<Text>({.data = p.placeholder,
                                  .style = base.merge(TextStyle{.color = kPlaceholderGrey})
                                               .merge(p.placeholderStyle.value_or(TextStyle{})),
                                  .maxLines = 1})
                    : SizedBox::shrink();
            field = make<Stack>({.children = {placeholder, field}});
        }
        std::vector<ViewPtr> row;
        if (p.prefix)
            row.push_back(p.prefix);
        row.push_back(make<Expanded>(
            {.child = make<Padding>({.padding = p.padding, .child = std::move(field)})}));
        if (p.suffix)
            row.push_back(p.suffix);
        std::optional<Color> background = p.backgroundColor;
        if (!p.enabled)
            background = background.value_or(Color(0xFFFAFAFA));
        BoxDecoration::Props decoration{
            .color = background,
            .border = p.showBorder
                          ? Border::all(BorderSide{.color = p.borderColor.value_or(kDefaultBorder),
                                                   .width = 0.5})
                          : nullptr,
            .borderRadius = BorderRadius::circular(p.borderRadius)};
        return make<Container>(
            {.decoration = BoxDecoration::make(std::move(decoration)),
             .child = make<Row>(
                 {.crossAxisAlignment = CrossAxisAlignment::center, .children = std::move(row)})});
    }

private:
    TextEditingController& controller() const
    {
        auto* given = view().props().editable.controller;
        return given ? *given : *m_ownController;
    }
    std::unique_ptr<TextEditingController> m_ownController;
    quorl::Subscription m_subscription;
    bool m_wasEmpty = true;
};

} // namespace

std::unique_ptr<StateBase> CupertinoTextField::createState() const
{
    return std::make_unique<CupertinoTextFieldState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::CupertinoTextField)
