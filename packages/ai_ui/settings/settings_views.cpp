/*
 * Supplies the building blocks the settings panels are put together from, from bare spacers up to
 * whole cards. All but the toggle are functions that keep nothing between calls: those that need
 * colours read them from the context's theme, and each returns a new view tree for the caller to
 * place. The toggle is a stateful view that takes its starting value once, then keeps its own and
 * tells its owner of each change.
 */
#include "ai_ui/settings/settings_views.h"

#include "ai_ui/screens/screen_button.h"
#include "ai_ui/screens/screen_parts.h"

#include "design_tokens/quorl_editor_theme.h"

#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/build_context.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/implicit_animations.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

namespace {

// The reference is meant for use during one build and is not stored by any caller here. Asking the
// context again at each build is what lets changed colours show.
const QuorlColors& colorsOf(tk::BuildContext& context)
{
    return QuorlEditorTheme::of(context).colors();
}

// Serves both directions: box(8) is a horizontal gap in a row, box(0, 6) a vertical one in a
// column. It sets both sides, 0 included, whereas settingsGap sets the height alone.
tk::ViewPtr box(double width, double height = 0)
{
    return tk::make<tk::SizedBox>({.width = width, .height = height});
}

} // namespace

tk::ViewPtr settingsGap(double height)
{
    return tk::make<tk::SizedBox>({.height = height});
}

// `stretch` gives each child the column's full width, so cards stacked in a panel end up equally
// wide. The panel head and the block title use `start` instead, which leaves their texts at their
// own width.
tk::ViewPtr settingsColumn(std::vector<tk::ViewPtr> children)
{
    return tk::make<tk::Column>(
        {.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .children = std::move(children)});
}

tk::ViewPtr settingsPanelHead(tk::BuildContext& context, const QString& title,
                              const QString& subtitle)
{
    const QuorlColors& colors = colorsOf(context);
    return tk::make<tk::Column>(
        {.crossAxisAlignment = tk::CrossAxisAlignment::start,
         .children = {screenLabel(title, 24, colors.textPrimary, 700), box(0, 6),
                      screenLabel(subtitle, 14, colors.textMuted, 400, 2)}});
}

// `padding` is the space between the border and the child, the same on all sides;
// settingsPlaceholderCard passes 64 for a roomier card.
tk::ViewPtr settingsCard(tk::BuildContext& context, tk::ViewPtr child, double padding)
{
    const QuorlColors& colors = colorsOf(context);
    return tk::make<tk::Container>(
        {.padding = tk::EdgeInsets::all(padding),
         .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
             .color = colors.backgroundSurface,
             .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
             .borderRadius = tk::BorderRadius::circular(12),
             .boxShadow = {tk::BoxShadow{
                 .color = colors.shadowLift, .offset = tk::Offset{0, 1}, .blurRadius = 4}}}),
         .child = std::move(child)});
}

// The icon and its gap of 8 are added together or not at all, and so are the subtitle and its gap
// of 4, so leaving one out leaves no stray space.
tk::ViewPtr settingsBlockTitle(tk::BuildContext& context, std::optional<tk::IconData> icon,
                               const QString& title, const QString& subtitle)
{
    const QuorlColors& colors = colorsOf(context);
    std::vector<tk::ViewPtr> head;
    if (icon) {
        head.push_back(tk::make<tk::Icon>({.icon = *icon, .size = 17, .color = colors.primary}));
        head.push_back(box(8));
    }
    // Flexible bounds the title to the width left in the row after the icon; without it a long
    // title could run past the card's edge.
    head.push_back(tk::make<tk::Flexible>({.child = screenLabel(title, 17, colors.textPrimary, 600)}));
    std::vector<tk::ViewPtr> column{tk::make<tk::Row>({.children = std::move(head)})};
    if (!subtitle.isEmpty()) {
        column.push_back(box(0, 4));
        column.push_back(screenLabel(subtitle, 12, colors.textMuted, 400, 2));
    }
    return tk::make<tk::Column>(
        {.crossAxisAlignment = tk::CrossAxisAlignment::start, .children = std::move(column)});
}

// Unlike in settingsBlockTitle, an empty description is still added, along with its gap of 3. A
// null `trailing` becomes an empty box, so the children never hold a null pointer; the gap of 16
// before it remains. The caller must pass `first` as true for the top row of each list.
tk::ViewPtr settingsRow(tk::BuildContext& context, const QString& label,
                        const QString& description, tk::ViewPtr trailing, bool first)
{
    const QuorlColors& colors = colorsOf(context);
    tk::ViewPtr row = tk::make<tk::Padding>(
        {.padding = tk::EdgeInsets::symmetric(0, 14),
         .child = tk::make<tk::Row>(
             {.children = {tk::make<tk::Expanded>({.child = tk::make<tk::Column>(
                               {.crossAxisAlignment = tk::CrossAxisAlignment::start,
                                .children = {screenLabel(label, 14, colors.textPrimary, 600),
                                             box(0, 3),
                                             screenLabel(description, 12, colors.textMuted, 400,
                                                         2)}})}),
                           box(16), trailing ? trailing : box(0)}})});
    // Only the later rows get a border, so a list of three rows has two dividers and none directly
    // under the card's title.
    if (first)
        return row;
    return tk::make<tk::Container>(
        {.decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
             .border = tk::Border::only(tk::BorderSide{.color = colors.border})}),
         .child = row});
}

// The min-sized row keeps the button as wide as its content plus the padding of 16 at each end.
// The height of 36 equals the ghost button's, so the two line up side by side.
tk::ViewPtr settingsPrimaryButton(tk::BuildContext& context, std::optional<tk::IconData> icon,
                                  const QString& label, std::function<void()> onTap)
{
    const QuorlColors& colors = colorsOf(context);
    std::vector<tk::ViewPtr> content;
    if (icon) {
        content.push_back(tk::make<tk::Icon>({.icon = *icon, .size = 15, .color = colors.onPrimary}));
        content.push_back(box(8));
    }
    content.push_back(screenLabel(label, 13, colors.onPrimary, 600));
    return screenButton(
        tk::make<tk::Container>(
            {.padding = tk::EdgeInsets::symmetric(16, 0),
             .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                 .color = colors.primary, .borderRadius = tk::BorderRadius::circular(8)}),
             .height = 36,
             .child = tk::make<tk::Row>({.mainAxisSize = tk::MainAxisSize::min,
                                         .children = std::move(content)})}),
        std::move(onTap));
}

// widthFactor 1.0 ties the width to the label's; without it Center could take up all the width on
// offer. At 30 high it is lower than the primary and ghost buttons.
tk::ViewPtr settingsSecondaryButton(tk::BuildContext& context, const QString& label,
                                    std::function<void()> onTap)
{
    const QuorlColors& colors = colorsOf(context);
    return screenButton(
        tk::make<tk::Container>(
            {.padding = tk::EdgeInsets::symmetric(12, 0),
             .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                 .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
                 .borderRadius = tk::BorderRadius::circular(8)}),
             .height = 30,
             .child = tk::make<tk::Center>(
                 {.widthFactor = 1.0, .child = screenLabel(label, 12, colors.textPrimary, 600)})}),
        std::move(onTap));
}

// Draws neither fill nor border, so the padding of 14 and the height of 36 show only as space
// around the label.
tk::ViewPtr settingsGhostButton(tk::BuildContext& context, const QString& label,
                                std::function<void()> onTap)
{
    const QuorlColors& colors = colorsOf(context);
    return screenButton(tk::make<tk::Container>(
                            {.padding = tk::EdgeInsets::symmetric(14, 0),
                             .height = 36,
                             .child = tk::make<tk::Center>(
                                 {.widthFactor = 1.0,
                                  .child = screenLabel(label, 13, colors.textSecondary, 600)})}),
                        std::move(onTap));
}

// `icon` appears twice, at size 22 in the 48-wide tile and at 15 on the button. The description is
// a Text made here so that textAlign can centre its lines; centring the column alone would place
// the block but not the lines within it.
tk::ViewPtr settingsPlaceholderCard(tk::BuildContext& context, const tk::IconData& icon,
                                    const QString& title, const QString& description,
                                    const QString& button)
{
    const QuorlColors& colors = colorsOf(context);
    return settingsCard(
        context,
        tk::make<tk::Column>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::center,
             .children = {tk::make<tk::Container>(
                              {.decoration = std::make_shared<tk::BoxDecoration>(
                                   tk::BoxDecoration::Props{
                                       .color = colors.primarySoft,
                                       .borderRadius = tk::BorderRadius::circular(12)}),
                               .width = 48,
                               .height = 48,
                               .child = tk::make<tk::Center>({.child = tk::make<tk::Icon>(
                                                                  {.icon = icon,
                                                                   .size = 22,
                                                                   .color = colors.primary})})}),
                          box(0, 16), screenLabel(title, 17, colors.textPrimary, 600), box(0, 8),
                          tk::make<tk::Text>(
                              {.data = description,
                               .style = tk::TextStyle{.color = colors.textMuted, .fontSize = 13},
                               .textAlign = tk::TextAlign::center}),
                          box(0, 20), settingsPrimaryButton(context, icon, button, [] {})}}),
        64);
}

// The message is the same whatever went wrong, since the function is given no reason; it names the
// folder to look in.
tk::ViewPtr settingsMissingSection(tk::BuildContext& context)
{
    const QuorlColors& colors = colorsOf(context);
    return tk::make<tk::Padding>(
        {.padding = tk::EdgeInsets::all(48),
         .child = tk::make<tk::Center>(
             {.child = screenLabel(
                  studioText(context, u"The interface did not load — check assets/editor_ui",
                             u"Интерфейс не загрузился — проверьте assets/editor_ui"),
                  13, colors.textMuted)})});
}

namespace {

// After initState() `m_on` alone decides what is drawn. `initial` is not read again, so a parent
// that rebuilds with another `initial` does not move an existing switch.
class SettingsToggleState final : public tk::State<SettingsToggle> {
public:
    void initState() override { m_on = view().props().initial; }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        // The track is 40 by 22 with a padding of 2, which leaves 36 by 18: the round thumb of 18
        // fills the height and has 36 - 18 = 18 to travel. AnimatedContainer turns the change of
        // alignment and colour between two builds into the 200 ms slide. The radius of 11 is half
        // the height, which makes the ends round.
        const tk::ImplicitAnimation slide{.duration = Duration::fromMilliseconds(200)};
        return screenButton(
            tk::make<tk::AnimatedContainer>(
                {.alignment = m_on ? tk::Alignment::centerRight() : tk::Alignment::centerLeft(),
                 .padding = tk::EdgeInsets::all(2),
                 .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                     .color = m_on ? colors.primary : colors.backgroundActive,
                     .borderRadius = tk::BorderRadius::circular(11)}),
                 .width = 40,
                 .height = 22,
                 .child = tk::make<tk::Container>(
                     {.decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                          .color = colors.onPrimary, .shape = tk::BoxShape::circle}),
                      .width = 18,
                      .height = 18}),
                 .animation = slide}),
            [this] {
                // Flip first, then redraw, then report: onChanged receives the new value, true
                // when the switch has just gone on. The callback is optional, hence the test.
                m_on = !m_on;
                setState();
                if (view().props().onChanged)
                    view().props().onChanged(m_on);
            },
            11);
    }

private:
    bool m_on = false;
};

} // namespace

std::unique_ptr<tk::StateBase> SettingsToggle::createState() const
{
    return std::make_unique<SettingsToggleState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::SettingsToggle)
