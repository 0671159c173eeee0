/*
 * Wraps a text field in a Material pill and asks for a rebuild when hover, focus or the emptiness
 * of the text changes. initState settles on a controller and focus node, the caller's or its own,
 * and subscribes to both; dispose ends the subscriptions. Each build gathers the current states,
 * resolves the per-state properties against them and falls back to the theme or a fixed default.
 * It also records whether the text was empty, and the text listener checks against that record to
 * decide if another build is needed.
 */
#include "toolkit/material/search_bar.h"

#include "toolkit/material/material.h"
#include "toolkit/material/theme.h"
#include "toolkit/material/theme_data.h"
#include "toolkit/painting/outlined_borders.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/text_views.h"

namespace tk {

namespace {

// An unset property gives an empty result, so the value_or at each call site supplies the default.
template <class T>
std::optional<T> resolved(const std::optional<WidgetStateProperty<T>>& property,
                          WidgetStates states)
{
    return property ? property->resolve(states) : std::nullopt;
}

class SearchBarState final : public State<SearchBar> {
public:
    void initState() override
    {
        // The state owns a controller only when the caller gave none at this point; a caller's
        // controller is used through its pointer and not owned.
        if (!view().props().controller)
            m_ownController = std::make_unique<TextEditingController>();
        if (!view().props().focusNode)
            m_ownFocusNode = std::make_shared<FocusNode>();
        m_focusSubscription = focusNode()->addListener([this] {
            if (mounted())
                setState();
        });
        // Only a flip between empty and non-empty changes what build produces (the hint), so going
        // from "a" to "ab" causes no rebuild here.
        m_textSubscription = controller().addListener([this] {
            if (mounted() && controller().text().isEmpty() != m_wasEmpty)
                setState();
        });
    }
    void dispose() override
    {
        // Both listeners capture this, and a controller or focus node passed in by the caller can
        // outlive the state, so the subscriptions must end here.
        m_focusSubscription.cancel();
        m_textSubscription.cancel();
    }

    // The states the bar is in now.
    WidgetStates states() const
    {
        // The states are independent and can hold together, for example hovered and focused, so a
        // property may have to resolve a combination.
        return WidgetStates{}
            .with(WidgetState::hovered, m_hovered)
            .with(WidgetState::focused, focusNode()->hasFocus())
            .with(WidgetState::disabled, !view().props().enabled);
    }

    ViewPtr build(BuildContext& context) override
    {
        const auto& p = view().props();
        const ThemeData theme = Theme::of(context);
        const WidgetStates now = states();
        // Must be recorded on every build: the text listener compares with it, and the hint below
        // is chosen from it.
        m_wasEmpty = controller().text().isEmpty();
        // Later merges win: the theme's body style, then the on-surface colour, then whatever the
        // caller's textStyle sets for these states.
        const TextStyle text =
            theme.textTheme.bodyLarge.merge(TextStyle{.color = theme.colorScheme.onSurface})
                .merge(resolved(p.textStyle, now).value_or(TextStyle{}));
        // Starts from the finished input style, so a font size set through textStyle also reaches
        // the hint; the muted colour replaces the text colour before hintStyle has the last word.
        const TextStyle hint = text.merge(TextStyle{.color = theme.colorScheme.onSurfaceVariant})
                                   .merge(resolved(p.hintStyle, now).value_or(TextStyle{}));
        ViewPtr field = make<EditableText>({.controller = &controller(),
                                            .focusNode = focusNode(),
                                            .style = text,
                                            .readOnly = !p.enabled,
                                            .autofocus = p.autofocus,
                                            .cursorColor = theme.colorScheme.primary,
                                            .onChanged = p.onChanged,
                                            .onSubmitted = p.onSubmitted,
                                            .onTap = p.onTap});
        // The field keeps its place whether the hint shows or not, so typing the first
        // character does not remount it (and take its focus away).
        ViewPtr hintView = m_wasEmpty && !p.hintText.isEmpty()
                               ? make<Text>({.data = p.hintText, .style = hint, .maxLines = 1})
                               : SizedBox::shrink();
        // The hint comes first in the stack, so it lies beneath the field and the field is always
        // the second child.
        field = make<Stack>({.children = {std::move(hintView), field}});
        std::vector<ViewPtr> row;
        if (p.leading)
            row.push_back(p.leading);
        // The field takes the width that the leading and trailing views leave over.
        row.push_back(make<Expanded>(
            {.child = make<Padding>({.padding = EdgeInsets::symmetric(8, 0), .child = field})}));
        for (const ViewPtr& trailing : p.trailing)
            row.push_back(trailing);
        const BorderSide side = resolved(p.side, now).value_or(BorderSide::none());
        ViewPtr bar = make<Material>(
            {.type = MaterialType::canvas,
             .elevation = resolved(p.elevation, now).value_or(6),
             .color =
                 resolved(p.backgroundColor, now).value_or(theme.colorScheme.surfaceContainerHigh),
             .shadowColor = resolved(p.shadowColor, now).value_or(theme.colorScheme.shadow),
             .surfaceTintColor = Color(0x00000000),
             .shape = std::make_shared<StadiumBorder>(side),
             .child = make<Padding>(
                 {.padding = p.padding,
                  .child = make<Row>({.crossAxisAlignment = CrossAxisAlignment::center,
                                      .children = std::move(row)})})});
        return make<MouseRegion>(
            {.onEnter = [this](const PointerEvent&) { setHovered(true); },
             .onExit = [this](const PointerEvent&) { setHovered(false); },
             .opaque = false,
             .child = make<ConstrainedBox>({.constraints = p.constraints, .child = bar})});
    }

private:
    // Ignores a repeated value, so a rebuild happens only when the hover state really changes.
    void setHovered(bool hovered)
    {
        if (hovered != m_hovered)
            setState([&] { m_hovered = hovered; });
    }
    TextEditingController& controller() const
    {
        return view().props().controller ? *view().props().controller : *m_ownController;
    }
    FocusNodePtr focusNode() const
    {
        return view().props().focusNode ? view().props().focusNode : m_ownFocusNode;
    }

    std::unique_ptr<TextEditingController> m_ownController;
    FocusNodePtr m_ownFocusNode;
    quorl::Subscription m_focusSubscription;
    quorl::Subscription m_textSubscription;
    bool m_hovered = false;
    // Emptiness of the text as of the last build, not as of now.
    bool m_wasEmpty = true;
};

} // namespace

std::unique_ptr<StateBase> SearchBar::createState() const
{
    return std::make_unique<SearchBarState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::SearchBar)
