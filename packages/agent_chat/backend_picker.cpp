/*
 * Draws a chip that opens a menu of value and label pairs and passes the picked value to a
 * callback. ChatBackendPicker turns back-end ids into such pairs, naming each through
 * agentBackendLabel, and hands them to PickerButton, which knows nothing of back-ends. Neither
 * view keeps state: a pick only calls onSelected, and the chip's label and the check mark change
 * once a parent builds the views again with another active id.
 */
#include "agent_chat/backend_picker.h"

#include "agent_chat/chat_glyphs.h"
#include "agent_chat/chat_style.h"

#include "toolkit/material/material.h"
#include "toolkit/material/popup_menu_button.h"
#include "toolkit/material/tooltip.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

// The match is exact and case-sensitive, so "local" gives "Local LLM" while "Local" comes back
// unchanged. An id without an entry here still gets a readable chip and menu row, since the id
// serves as its own label.
QString agentBackendLabel(const QString& id)
{
    if (id == u"claude")
        return u"Claude Code"_qs;
    if (id == u"local")
        return u"Local LLM"_qs;
    if (id == u"deepseek")
        return u"DeepSeek"_qs;
    return id;
}

tk::ViewPtr PickerButton::build(tk::BuildContext& context) const
{
    const QuorlColors& colors = chatColors(context);
    // A copy, because the menu callbacks below capture it by value and may run after this view has
    // been replaced; capturing `this` would tie them to the view's lifetime.
    const Props props = m_props;
    // The radius 13 is half the height 26, which makes the chip's ends half circles. The Material
    // below clips with the same radius, so change all three numbers together.
    tk::ViewPtr face = tk::make<tk::Container>({
        .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{8, 3, 6, 3}),
        .decoration = tk::BoxDecoration::make(
            {.border = tk::Border::all(tk::BorderSide{.color = colors.border}),
             .borderRadius = tk::BorderRadius::circular(13)}),
        .height = 26.0,
        .child = tk::make<tk::Row>(
            {.mainAxisSize = tk::MainAxisSize::min,
             .children = {tk::make<tk::Icon>({.icon = chat_glyphs::bot(),
                                              .size = 13.0,
                                              .color = colors.textSecondary}),
                          tk::make<tk::SizedBox>({.width = 6.0}),
                          tk::make<tk::Text>({.data = props.label,
                                              .style = tk::TextStyle{.color = colors.textPrimary,
                                                                     .fontSize = 12.0}}),
                          tk::make<tk::SizedBox>({.width = 4.0}),
                          tk::make<tk::Icon>({.icon = chat_glyphs::chevronDown(),
                                              .size = 12.0,
                                              .color = colors.textMuted})}}),
    });
    // The button's ink (its keyboard focus above all) shows on a surface of the chip's own
    // shape: on the Material further up it would lie under the opaque card that holds the chip.
    return tk::make<tk::Tooltip>({
        .message = props.tooltip,
        .child = tk::make<tk::Material>({
            .type = tk::MaterialType::transparency,
            .borderRadius = tk::BorderRadius::circular(13),
            .clipBehavior = tk::Clip::antiAlias,
            .child = tk::make<tk::PopupMenuButton>({
                .key = tk::valueKey(Value(u"picker-button"_qs)),
                .itemBuilder =
                    // The menu opens in the overlay, above the chat's theme: it takes the button's.
                [props, c = colors](tk::BuildContext&) {
                    std::vector<tk::PopupMenuItem> items;
                    for (const auto& [value, label] : props.options) {
                        // Values are compared, not labels. When `selected` matches none of the
                        // options, every row shows the empty circle.
                        const bool chosen = value == props.selected;
                        items.push_back(tk::PopupMenuItem{
                            .value = Value(value),
                            .child = tk::make<tk::Row>(
                                {.key = tk::valueKey(Value(u"picker-"_qs + value)),
                                 .children = {tk::make<tk::Icon>(
                                                  {.icon = chosen ? chat_glyphs::check()
                                                                  : chat_glyphs::circle(),
                                                   .size = 12.0,
                                                   .color = chosen ? c.accent : c.textFaint}),
                                              tk::make<tk::SizedBox>({.width = 6.0}),
                                              tk::make<tk::Text>(
                                                  {.data = label,
                                                   .style = tk::TextStyle{.color = c.textPrimary,
                                                                          .fontSize = 12.0}})}}),
                            .height = 28,
                        });
                    }
                    return items;
                },
                .onSelected =
                    [props](const Value& value) {
                        // An unset callback would throw when called, and only string values are
                        // passed on, which is what the items above carry.
                        if (props.onSelected && value.isString())
                            props.onSelected(value.toString());
                    },
                .child = face,
                .position = tk::PopupMenuPosition::under,
            }),
        }),
    });
}

tk::ViewPtr ChatBackendPicker::build(tk::BuildContext&) const
{
    // Keeps the order of `backends`. With backends "claude" and "local" and "local" active, the
    // pairs are ("claude", "Claude Code") and ("local", "Local LLM"), the chip reads "Local LLM"
    // and the second row is checked.
    std::vector<std::pair<QString, QString>> options;
    for (const QString& id : m_props.backends)
        options.emplace_back(id, agentBackendLabel(id));
    // The chip's label comes from the active id itself, not from a search in the options, so an
    // active id that `backends` lacks is still named on the chip while no row is checked.
    return tk::make<PickerButton>({.key = tk::valueKey(Value(u"backend-picker"_qs)),
                                   .label = agentBackendLabel(m_props.active),
                                   .tooltip = u"Agent backend"_qs,
                                   .options = std::move(options),
                                   .selected = m_props.active,
                                   .onSelected = m_props.onSelected});
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::PickerButton)
TK_DEFINE_VIEW_FACTORY(quorl::ChatBackendPicker)
