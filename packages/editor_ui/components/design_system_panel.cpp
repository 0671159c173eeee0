/*
 * Draws the design tokens as labelled samples that a person can compare by eye.
 * DesignSystemPanelState::build works with two themes at once: the one from the context, whose
 * colours are passed on as `ink` for labels and rules, and the one picked by the switch, passed on
 * as `shown` for the values on display. Static helpers turn these into one section per token
 * group, and build stacks the sections in a list. The switch changes the state's brightness, which
 * triggers a new build with the other `shown` theme.
 */
#include "editor_ui/components/design_system_panel.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/kit/quorl_kit.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/sliver_list_views.h"
#include "toolkit/widgets/text_views.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quorl {

namespace {

using tk::make;
using tk::ViewPtr;

// Pairs a printed name with a pointer to member instead of a colour, so one table serves both the
// light and the dark palette: the colour is read when the pointer is applied to a QuorlColors.
struct PaletteEntry {
    const char16_t* name;
    tk::Color QuorlColors::*field;
};

// The fourteen colours the panel lists, in its order.
constexpr std::array<PaletteEntry, 14> kPanelPalette{{
    {u"primary", &QuorlColors::primary},
    {u"primaryPressed", &QuorlColors::primaryPressed},
    {u"accent", &QuorlColors::accent},
    {u"backgroundPage", &QuorlColors::backgroundPage},
    {u"backgroundSurface", &QuorlColors::backgroundSurface},
    {u"backgroundElevated", &QuorlColors::backgroundElevated},
    {u"border", &QuorlColors::border},
    {u"borderFocus", &QuorlColors::borderFocus},
    {u"textPrimary", &QuorlColors::textPrimary},
    {u"textSecondary", &QuorlColors::textSecondary},
    {u"textMuted", &QuorlColors::textMuted},
    {u"success", &QuorlColors::success},
    {u"warning", &QuorlColors::warning},
    {u"error", &QuorlColors::error},
}};

// Radii from this value on are pills.
constexpr double kPillRadius = 999;
// Samples stay small: text at most 22 high, corners at most 12.
constexpr double kLargestTypeSample = 22;
// Half of the 24 by 24 sample box in radii(), so the largest radii draw as a full circle.
constexpr double kLargestRadiusSample = 12;

// Shared text style of the panel. `mono` picks the code font, used for token names and values;
// titles and the footer use the interface font.
tk::TextStyle panelStyle(tk::Color color, double size, bool mono, int weight = 400)
{
    tk::TextStyle style;
    style.color = color;
    style.fontFamily =
        QString::fromUtf16(mono ? kQuorlCodeFontFamily : kQuorlInterfaceFontFamily);
    style.fontSize = size;
    style.fontWeight = weight;
    return style;
}

// Text that must not grow its row: it stays on one line and ends in an ellipsis when space runs
// out. The key is optional and is given where a text has to be found on its own, as the hex value
// is.
ViewPtr oneLine(const QString& text, tk::TextStyle style, tk::KeyPtr key = {})
{
    return make<tk::Text>({.key = std::move(key),
                           .data = text,
                           .style = std::move(style),
                           .softWrap = false,
                           .overflow = tk::TextOverflow::ellipsis,
                           .maxLines = 1});
}

// Sets a height but no width; the columns that hold it stretch their children across, which gives
// the line its length.
ViewPtr panelRule(tk::Color color)
{
    return make<tk::Container>({.color = color, .height = 1});
}

// For labels. Halves round away from zero, so 12.5 reads "13", while the samples are drawn from
// the unrounded value.
QString wholeNumber(double value)
{
    return QString::number(std::llround(value));
}

// Keeps the chosen brightness between builds. The section helpers are static and get what they
// need as arguments, so brightnessSwitch is the one helper that touches the state.
class DesignSystemPanelState final : public tk::State<DesignSystemPanel> {
public:
    ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlEditorTheme& frame = QuorlEditorTheme::of(context);
        // Runs on the first build, because the context's theme is needed for the starting choice.
        // Afterwards a change of the surrounding theme recolours the labels and borders but leaves
        // the listed palette as chosen.
        if (!m_brightness)
            m_brightness = frame.brightness();
        // The values come from the fixed dark or light theme and not from `frame`, even when both
        // have the same brightness.
        const QuorlEditorTheme& shown = *m_brightness == tk::Brightness::dark
                                            ? QuorlEditorTheme::dark()
                                            : QuorlEditorTheme::light();
        const EditorLocalizations& texts = EditorLocalizations::of(context);
        const QuorlColors& ink = frame.colors();

        std::vector<ViewPtr> items;
        items.push_back(brightnessSwitch(texts));
        // The switch needs a gap of its own; the sections below end with their own space.
        items.push_back(make<tk::SizedBox>({.height = 16}));
        items.push_back(section(ink, texts.text(u"designSystemColors"), colours(ink, shown)));
        // Takes no `shown`, since the type scale is one constant table for both brightnesses.
        items.push_back(section(ink, texts.text(u"designSystemTypography"), typeScale(ink)));
        items.push_back(section(ink, texts.text(u"designSystemSpacing"), spacing(ink, shown)));
        items.push_back(section(ink, texts.text(u"designSystemRadii"), radii(ink, shown)));
        items.push_back(section(ink, texts.text(u"designSystemShadows"), shadows(ink, shown)));
        items.push_back(make<tk::Text>({.data = texts.text(u"designSystemFooter"),
                                        .style = panelStyle(ink.textMuted, 11, false)}));
        return make<tk::Container>(
            {.key = tk::valueKey(Value(u"design-system"_qs)),
             .color = ink.backgroundSurface,
             .child = make<tk::ListView>(
                 {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets::all(12)),
                  .delegate = tk::SliverChildDelegate::list(std::move(items))})});
    }

private:
    // Must run after build has filled m_brightness, which is dereferenced here without a check.
    // The options carry "light" and "dark" as values, independent of the translated labels, so the
    // comparison in onChanged works in any language.
    ViewPtr brightnessSwitch(const EditorLocalizations& texts)
    {
        return make<QuorlSegmentedControl>(
            {.options = {{texts.text(u"designSystemLight"), Value(u"light"_qs)},
                         {texts.text(u"designSystemDark"), Value(u"dark"_qs)}},
             .value = Value(*m_brightness == tk::Brightness::dark ? u"dark"_qs : u"light"_qs),
             .onChanged = [this](const Value& value) {
                 // Any value other than "dark" is taken as light.
                 const tk::Brightness chosen = value.toString() == u"dark"
                                                   ? tk::Brightness::dark
                                                   : tk::Brightness::light;
                 // Choosing the segment that is already active causes no rebuild.
                 if (chosen != m_brightness)
                     setState([this, chosen] { m_brightness = chosen; });
             }});
    }

    // Frame shared by the token groups: upper-case title, content, a closing rule and the gap to
    // whatever follows. The trailing 16 belongs to the section, so build adds no spacers between
    // sections.
    static ViewPtr section(const QuorlColors& ink, const QString& title, ViewPtr content)
    {
        return make<tk::Column>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
             .children = {oneLine(title.toUpper(), panelStyle(ink.textMuted, 11, false, 600)),
                          make<tk::SizedBox>({.height = 8}), std::move(content),
                          make<tk::SizedBox>({.height = 8}), panelRule(ink.border),
                          make<tk::SizedBox>({.height = 16})}});
    }

    // One swatch with its name above its hex value. The swatch has a border in the panel's own
    // colour, so its edge can still be seen when the token equals the background. The texts sit in
    // an Expanded, which bounds their width and lets oneLine shorten them. The cell and its hex
    // text have separate keys, both built from the token name.
    static ViewPtr colourCell(const QuorlColors& ink, const QString& name, tk::Color colour)
    {
        return make<tk::Row>(
            {.key = tk::valueKey(Value(u"design-color:"_qs + name)),
             .children = {
                 make<tk::Container>(
                     {.decoration = tk::BoxDecoration::make(
                          {.color = colour,
                           .border = tk::Border::all({.color = ink.border, .width = 1}),
                           .borderRadius = tk::BorderRadius::circular(4)}),
                      .width = 20,
                      .height = 20}),
                 make<tk::SizedBox>({.width = 8}),
                 make<tk::Expanded>(
                     {.child = make<tk::Column>(
                          {.crossAxisAlignment = tk::CrossAxisAlignment::start,
                           .children = {oneLine(name, panelStyle(ink.textPrimary, 11, true)),
                                        oneLine(designSystemHex(colour),
                                                panelStyle(ink.textMuted, 10, true),
                                                tk::valueKey(Value(u"design-hex:"_qs + name)))}})}),
             }});
    }

    // Lays the palette out two to a row: fourteen entries give seven rows, the first holding
    // entries 0 and 1, the last 12 and 13.
    static ViewPtr colours(const QuorlColors& ink, const QuorlEditorTheme& shown)
    {
        std::vector<ViewPtr> rows;
        for (std::size_t i = 0; i < kPanelPalette.size(); i += 2) {
            std::vector<ViewPtr> pair;
            // Reads entry i + 1 without a bounds check, so kPanelPalette must keep an even number
            // of entries. An odd colour added to the table needs a change here as well.
            for (std::size_t j = i; j < i + 2; ++j) {
                if (j > i)
                    pair.push_back(make<tk::SizedBox>({.width = 8}));
                // The name is drawn with `ink`, while the member pointer is applied to the colours
                // of `shown`; swapping the two would make the switch appear to do nothing.
                const PaletteEntry& entry = kPanelPalette[j];
                pair.push_back(make<tk::Expanded>(
                    {.child = colourCell(ink, QString::fromUtf16(entry.name),
                                         shown.colors().*entry.field)}));
            }
            // The gap goes before each row except the first, so the section does not start with
            // extra space.
            if (i > 0)
                rows.push_back(make<tk::SizedBox>({.height = 8}));
            rows.push_back(make<tk::Row>({.children = std::move(pair)}));
        }
        return make<tk::Column>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .children = std::move(rows)});
    }

    // Shows an "Aa" sample beside the name and size of each step. The sample is capped but the
    // label is not: a step of 32 would be drawn at 22 and still read "32px". The fixed sample
    // width of 40 lines up the names.
    static ViewPtr typeScale(const QuorlColors& ink)
    {
        std::vector<ViewPtr> rows;
        for (const QuorlScaleStep& step : kQuorlTypeScale) {
            // Separators go between rows; the first row finds the list empty and gets none.
            if (!rows.empty())
                rows.push_back(panelRule(ink.border.withOpacity(0.5)));
            rows.push_back(make<tk::Padding>(
                {.padding = tk::EdgeInsets::symmetric(0, 4),
                 .child = make<tk::Row>(
                     {.children = {
                          make<tk::SizedBox>(
                              {.width = 40,
                               .child = oneLine(u"Aa"_qs,
                                                panelStyle(ink.textPrimary,
                                                           std::min(step.value,
                                                                    kLargestTypeSample),
                                                           false))}),
                          make<tk::SizedBox>({.width = 8}),
                          make<tk::Expanded>(
                              {.child = make<tk::Column>(
                                   {.crossAxisAlignment = tk::CrossAxisAlignment::start,
                                    .children = {
                                        oneLine(QString::fromLatin1(step.name),
                                                panelStyle(ink.textPrimary, 11, true)),
                                        oneLine(wholeNumber(step.value) + u"px"_qs,
                                                panelStyle(ink.textMuted, 10, true))}})}),
                      }})}));
        }
        return make<tk::Column>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .children = std::move(rows)});
    }

    // Draws each step as a bar whose width is the token itself, so a step of 16 is a bar 16 wide,
    // with no cap or scaling. The bar's key is "design-spacing:" and the step name.
    static ViewPtr spacing(const QuorlColors& ink, const QuorlEditorTheme& shown)
    {
        std::vector<ViewPtr> rows;
        // The names get a fixed width of 56 so that the bars start at the same position and their
        // lengths can be compared.
        for (const QuorlScaleStep& step : kQuorlSpacingScale) {
            rows.push_back(make<tk::Padding>(
                {.padding = tk::EdgeInsets::symmetric(0, 3),
                 .child = make<tk::Row>(
                     {.children = {
                          make<tk::SizedBox>(
                              {.width = 56,
                               .child = oneLine(QString::fromLatin1(step.name),
                                                panelStyle(ink.textPrimary, 11, true))}),
                          make<tk::Container>(
                              {.key = tk::valueKey(
                                   Value(u"design-spacing:"_qs + QString::fromLatin1(step.name))),
                               .decoration = tk::BoxDecoration::make(
                                   {.color = shown.colors().primary,
                                    .borderRadius = tk::BorderRadius::circular(2)}),
                               .width = step.value,
                               .height = 8}),
                          make<tk::SizedBox>({.width = 8}),
                          oneLine(wholeNumber(step.value), panelStyle(ink.textMuted, 10, true)),
                      }})}));
        }
        return make<tk::Column>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .children = std::move(rows)});
    }

    // Shows each radius on a bordered square. The corner is capped by kLargestRadiusSample while
    // the label keeps the real size: a step of 16 would be drawn with 12 and labelled "16px".
    static ViewPtr radii(const QuorlColors& ink, const QuorlEditorTheme& shown)
    {
        std::vector<ViewPtr> rows;
        for (const QuorlScaleStep& step : kQuorlRadiusScale) {
            const QString name = QString::fromLatin1(step.name);
            // From kPillRadius on, the number stands for "fully round" and not for a length, so
            // 999 is shown as ∞.
            const QString value =
                step.value >= kPillRadius ? u"∞"_qs : wholeNumber(step.value) + u"px"_qs;
            rows.push_back(make<tk::Padding>(
                {.padding = tk::EdgeInsets::symmetric(0, 3),
                 .child = make<tk::Row>(
                     {.children = {
                          make<tk::Container>(
                              {.key = tk::valueKey(Value(u"design-radius:"_qs + name)),
                               .decoration = tk::BoxDecoration::make(
                                   {.color = shown.colors().primarySoft,
                                    .border = tk::Border::all(
                                        {.color = shown.colors().primary, .width = 1}),
                                    .borderRadius = tk::BorderRadius::circular(
                                        std::min(step.value, kLargestRadiusSample))}),
                               .width = 24,
                               .height = 24}),
                          make<tk::SizedBox>({.width = 8}),
                          make<tk::Expanded>(
                              {.child = oneLine(name, panelStyle(ink.textPrimary, 11, true))}),
                          oneLine(value, panelStyle(ink.textMuted, 10, true)),
                      }})}));
        }
        return make<tk::Column>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .children = std::move(rows)});
    }

    // Draws one raised box for each shadow of the shown theme. The box uses that theme's elevated
    // background, so the shadow is seen with the surface colour of its own palette, although the
    // ground behind it belongs to the panel.
    static ViewPtr shadows(const QuorlColors& ink, const QuorlEditorTheme& shown)
    {
        // Holds pointers into the theme's shadow lists, so `shown` has to outlive the loop below.
        // The labels are token names and are therefore not translated.
        const std::array<std::pair<const char16_t*, const std::vector<tk::BoxShadow>*>, 3> rows{{
            {u"shadow-lift", &shown.shadows().lift},
            {u"shadow-pop", &shown.shadows().pop},
            {u"shadow-drawer", &shown.shadows().drawer},
        }};
        std::vector<ViewPtr> children;
        for (const auto& [label, casts] : rows) {
            const QString name = QString::fromUtf16(label);
            // The padding of 8 on all sides leaves room for the shadow, which falls outside the
            // box.
            children.push_back(make<tk::Padding>(
                {.padding = tk::EdgeInsets::symmetric(8, 8),
                 .child = make<tk::Row>(
                     {.children = {
                          make<tk::Container>(
                              {.key = tk::valueKey(Value(u"design-shadow:"_qs + name)),
                               .decoration = tk::BoxDecoration::make(
                                   {.color = shown.colors().backgroundElevated,
                                    .borderRadius = tk::BorderRadius::circular(6),
                                    .boxShadow = *casts}),
                               .width = 36,
                               .height = 24}),
                          make<tk::SizedBox>({.width = 16}),
                          make<tk::Expanded>(
                              {.child = oneLine(name, panelStyle(ink.textPrimary, 11, true))}),
                      }})}));
        }
        return make<tk::Column>({.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                 .children = std::move(children)});
    }

    // Empty until the first build, then set for the life of this state; the switch replaces the
    // value but nothing clears it.
    std::optional<tk::Brightness> m_brightness;
};

} // namespace

// The full form starts with "#" and two alpha digits, and mid(3) drops those three characters:
// "#FF102030" becomes "102030" and gets its "#" back. A colour that is not opaque keeps its alpha
// digits.
QString designSystemHex(tk::Color color)
{
    const QString argb = QuorlColors::hex(color);
    return color.isOpaque() ? u'#' + argb.mid(3) : argb;
}

// A new state has no brightness yet, so a panel that is created again starts from its context's
// theme and not from the earlier choice.
std::unique_ptr<tk::StateBase> DesignSystemPanel::createState() const
{
    return std::make_unique<DesignSystemPanelState>();
}

} // namespace quorl

// Stands outside the namespace, so the class is named in full. It belongs with TK_VIEW_FACTORY in
// the class declaration.
TK_DEFINE_VIEW_FACTORY(quorl::DesignSystemPanel)
