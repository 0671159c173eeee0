/*
 * Builds the pieces that the sample screens share, from icons and buttons to bars, toasts and
 * modals. The functions keep no state: whether a switch is on, a pill active or a toast visible is
 * the caller's to remember, and taps come back through the callbacks it passes. Most colours are
 * read from the theme of the given context at build time, so a piece has to be built again to
 * follow a change. The small helpers at the top fix the common box, the icon with label and the
 * button wrapper, which keeps the larger pieces alike.
 */
#include "ai_ui/screens/sample_screen_parts.h"

#include "ai_ui/chrome/chrome_surface.h"
#include "ai_ui/screens/screen_button.h"
#include "ai_ui/screens/screen_parts.h"

#include "design_tokens/quorl_editor_theme.h"

#include "engine/engine_context.h"

#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/implicit_animations.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

namespace {

// Shared by the switch and the pill, so that both change at the same pace.
tk::ImplicitAnimation partsChange()
{
    return {.duration = Duration::fromMilliseconds(150)};
}

// Without an outline no border is set at all, and the outline width then has no effect.
std::shared_ptr<tk::BoxDecoration> partsBox(tk::Color fill, std::optional<tk::Color> outline,
                                            double radius, double outlineWidth = 1)
{
    tk::BoxDecoration::Props props{.color = fill,
                                   .borderRadius = tk::BorderRadius::circular(radius)};
    if (outline)
        props.border = tk::Border::all(tk::BorderSide{.color = *outline, .width = outlineWidth});
    return std::make_shared<tk::BoxDecoration>(std::move(props));
}

// The icon is drawn two units larger than the text: the default size 13 gives a 15 icon beside a
// 13 label, with a gap of 8. The row takes its minimum width, so the container around it can
// centre the pair as one block.
tk::ViewPtr partsIconAndLabel(char32_t icon, const QString& label, tk::Color color,
                              double size = 13)
{
    return tk::make<tk::Row>({.mainAxisAlignment = tk::MainAxisAlignment::center,
                              .mainAxisSize = tk::MainAxisSize::min,
                              .children = {sampleIcon(icon, size + 2, color), sampleGap(8),
                                           screenLabel(label, size, color, 600)}});
}

// Wraps a finished face in the tap handling. The face brings its own height and decoration, so
// this step only decides the width.
tk::ViewPtr partsButton(tk::ViewPtr face, std::function<void()> onTap, bool fullWidth)
{
    tk::ViewPtr pressable = screenButton(std::move(face), std::move(onTap), 8);
    if (!fullWidth)
        return pressable;
    // The infinite width asks for all the room there is, which leaves the actual width to the
    // parent's constraints; use it where the parent limits the width.
    return tk::make<tk::SizedBox>({.width = tk::kInfinity, .child = std::move(pressable)});
}

} // namespace

tk::ViewPtr sampleIcon(char32_t lucide, double size, tk::Color color)
{
    return tk::make<tk::Icon>({.icon = tk::IconData::lucide(lucide), .size = size, .color = color});
}

// An empty box used as spacing; in a row only its width separates the neighbours.
tk::ViewPtr sampleGap(double width, double height)
{
    return tk::make<tk::SizedBox>({.width = width, .height = height});
}

// The title, badge and status stand at the left; the spacer that ends the fixed part takes the
// free width and pushes the trailing views to the right edge.
tk::ViewPtr sampleTopBar(tk::BuildContext& context, const QString& title, const QString& badge,
                         const QString& status, std::vector<tk::ViewPtr> trailing)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    std::vector<tk::ViewPtr> row = {
        screenLabel(title, 15, colors.textPrimary, 600),
        sampleGap(10),
        tk::make<tk::Container>({.padding = tk::EdgeInsets::symmetric(8, 2),
                                 .decoration = partsBox(colors.primarySoft, std::nullopt, 6),
                                 .child = screenLabel(badge, 11, colors.primary, 600)}),
        sampleGap(14),
        sampleIcon(0xE226, 14, colors.success),
        sampleGap(6),
        screenLabel(status, 12, colors.textMuted),
        tk::make<tk::Spacer>({}),
    };
    // Gaps go between the trailing views and not before the first, which already follows the
    // spacer: two views give view, gap of 10, view. The views are moved out, so the vector holds
    // nothing useful afterwards.
    for (std::size_t i = 0; i < trailing.size(); ++i) {
        if (i > 0)
            row.push_back(sampleGap(10));
        row.push_back(std::move(trailing[i]));
    }
    // The height is fixed at 56, so the padding is horizontal only. The border is drawn on a
    // single side, as a line that separates the bar from the content.
    return tk::make<tk::Container>(
        {.padding = tk::EdgeInsets::symmetric(20, 0),
         .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
             .color = colors.backgroundSurface,
             .border = tk::Border::only(tk::BorderSide::none(), tk::BorderSide::none(),
                                        tk::BorderSide{.color = colors.border})}),
         .height = 56,
         .child = tk::make<tk::Row>({.children = std::move(row)})});
}

// The ink is a fixed white and does not come from the theme, so the theme's primaryPressed colour
// has to stay dark enough for white text to be readable on it.
tk::ViewPtr samplePrimaryButton(tk::BuildContext& context, char32_t icon, const QString& label,
                                std::function<void()> onTap, double height, bool fullWidth)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    // The height comes from the caller and the alignment centres the content in it, which is why
    // there is no vertical padding. A height smaller than the label leaves the content no room.
    return partsButton(
        tk::make<tk::Container>({.alignment = tk::Alignment::center(),
                                 .padding = tk::EdgeInsets::symmetric(14, 0),
                                 .decoration = partsBox(colors.primaryPressed, std::nullopt, 8),
                                 .height = height,
                                 .child = partsIconAndLabel(icon, label, tk::Color(0xFFFFFFFF))}),
        std::move(onTap), fullWidth);
}

// Has the same padding, radius and height handling as the primary button, so the two line up side
// by side; only the fill, the outline and the ink differ, and here all three follow the theme.
tk::ViewPtr sampleOutlinedButton(tk::BuildContext& context, char32_t icon, const QString& label,
                                 std::function<void()> onTap, double height, bool fullWidth)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    return partsButton(
        tk::make<tk::Container>({.alignment = tk::Alignment::center(),
                                 .padding = tk::EdgeInsets::symmetric(14, 0),
                                 .decoration = partsBox(colors.backgroundSurface, colors.border, 8),
                                 .height = height,
                                 .child = partsIconAndLabel(icon, label, colors.textSecondary)}),
        std::move(onTap), fullWidth);
}

// Draws the switch and takes no taps; the caller wraps it in a tap area and passes the new value
// at the next build.
tk::ViewPtr sampleSwitch(bool on, const SampleSwitchLook& look)
{
    // The inset leaves the same space above and below the knob. For example, a height of 20 and a
    // knob of 16 give an inset of 2; with a width of 36 the knob then travels 36 - 4 - 16 = 16.
    // The knob must not be larger than the height, or the inset turns negative.
    const double inset = (look.height - look.knob) / 2;
    // Turning the switch changes just the alignment and the track colour, so the animated
    // container slides the knob and blends the track together. Half the height as radius makes the
    // ends of the track round.
    return tk::make<tk::AnimatedContainer>(
        {.alignment = on ? tk::Alignment::centerRight() : tk::Alignment::centerLeft(),
         .padding = tk::EdgeInsets::all(inset),
         .decoration = partsBox(on ? look.onTrack : look.offTrack, std::nullopt, look.height / 2),
         .width = look.width,
         .height = look.height,
         .child = tk::make<tk::Container>(
             {.decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                  .color = tk::Color(0xFFFFFFFF), .shape = tk::BoxShape::circle}),
              .width = look.knob,
              .height = look.knob}),
         .animation = partsChange()});
}

// A selectable button whose look follows the active flag; tapping only runs the callback, and the
// pill looks different once the caller builds it again with the new flag.
tk::ViewPtr samplePill(tk::BuildContext& context, const QString& label, bool active,
                       std::function<void()> onTap, char32_t icon, bool borderSoft, bool expand)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    const tk::Color ink = active ? colors.primary : colors.textSecondary;
    // An icon of 0 means none. With an icon the label has weight 600 in both states, since the
    // helper fixes it; without one the weight goes from 500 to 600 when the pill is active.
    tk::ViewPtr face = icon ? partsIconAndLabel(icon, label, ink, 12)
                            : screenLabel(label, 12, ink, active ? 600 : 500);
    // The borderSoft choice matters only while the pill is inactive, because an active pill takes
    // the primary colour for its outline. There is no fixed height here: the vertical padding of 7
    // and the content decide it.
    tk::ViewPtr pill = screenButton(
        tk::make<tk::AnimatedContainer>(
            {.alignment = tk::Alignment::center(),
             .padding = tk::EdgeInsets::symmetric(12, 7),
             .decoration = partsBox(
                 active ? colors.primarySoft : colors.backgroundSurface,
                 active ? colors.primary : (borderSoft ? colors.borderSoft : colors.border), 8),
             .child = std::move(face),
             .animation = partsChange()}),
        std::move(onTap), 8);
    if (!expand)
        return pill;
    // An expanded view shares out the free space of a row or column, so ask for expand only when
    // the pill is placed directly in one.
    return tk::make<tk::Expanded>({.child = std::move(pill)});
}

// Shows the address in a small outlined box at the left and the trailing views at the right, with
// a spacer between them as in the top bar.
tk::ViewPtr sampleCanvasStrip(tk::BuildContext& context, const QString& address,
                              std::vector<tk::ViewPtr> trailing)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    std::vector<tk::ViewPtr> row = {
        tk::make<tk::Container>(
            {.padding = tk::EdgeInsets::symmetric(10, 4),
             .decoration = partsBox(colors.backgroundPage, colors.border, 6),
             .child = tk::make<tk::Row>(
                 {.mainAxisSize = tk::MainAxisSize::min,
                  .children = {sampleIcon(0xE10B, 12, colors.textMuted), sampleGap(6),
                               sampleMono(address, 11, colors.textSecondary)}})}),
        tk::make<tk::Spacer>({}),
    };
    // Unlike in the top bar, a gap precedes the first view too: two views give gap, view, gap,
    // view. The address box and the first view therefore stay 12 apart even when the spacer has no
    // width left.
    for (tk::ViewPtr& view : trailing) {
        row.push_back(sampleGap(12));
        row.push_back(std::move(view));
    }
    // No fill is set, so whatever lies behind the strip shows through; only the separating line is
    // painted.
    return tk::make<tk::Container>(
        {.padding = tk::EdgeInsets::symmetric(16, 0),
         .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
             .border = tk::Border::only(tk::BorderSide::none(), tk::BorderSide::none(),
                                        tk::BorderSide{.color = colors.border})}),
         .height = 44,
         .child = tk::make<tk::Row>({.children = std::move(row)})});
}

// The result is a positioned view and so belongs directly in a stack. Setting both left and right
// to 0 gives it the full width, in which the centre view places the box, 24 above the bottom edge.
// It has no timing of its own; showSampleToast supplies that.
tk::ViewPtr sampleToast(tk::BuildContext& context, const QString& text)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    return tk::make<tk::Positioned>(
        {.left = 0,
         .right = 0,
         .bottom = 24,
         .child = tk::make<tk::Center>(
             {.child = tk::make<tk::Container>(
                  {.padding = tk::EdgeInsets::symmetric(16, 12),
                   .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                       .color = colors.backgroundElevated,
                       .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
                       .borderRadius = tk::BorderRadius::circular(10),
                       .boxShadow = {tk::BoxShadow{
                           .color = tk::Color(0x59000000), .offset = {0, 12}, .blurRadius = 32}}}),
                   .child = tk::make<tk::Row>(
                       {.mainAxisSize = tk::MainAxisSize::min,
                        .children = {sampleIcon(0xE226, 16, colors.success), sampleGap(10),
                                     screenLabel(text, 13, colors.textPrimary, 500)}})})})});
}

// Calls setShown(true) before returning, then setShown(false) from a timer after
// kSampleToastMillis. The callback usually changes the state of a screen, so it has to be called
// where such a change is allowed. A current engine context is required for the clock.
void showSampleToast(const tk::StateAnchor& alive, const std::function<void(bool shown)>& setShown)
{
    setShown(true);
    // The anchor and the callback are captured by copy, because the parameters are references that
    // may be gone when the timer fires. The mounted test comes first since the person may have
    // left the screen meanwhile, and the callback would then act on a state that is no longer
    // shown.
    EngineContext::require().clock().startTimer(Duration::fromMilliseconds(kSampleToastMillis),
                                                [alive, setShown] {
                                                    if (alive.mounted())
                                                        setShown(false);
                                                });
}

// One key selects both the document and the path it is known by: "chrome/version_history" gives
// "chrome/version_history.quorl". The page colour is painted behind the surface, so the document
// and the native fallback get the same background.
tk::ViewPtr sampleChromeScreen(tk::BuildContext& context, const ChromeMarkupLoader& loader,
                               const QString& key,
                               std::function<tk::ViewPtr(tk::BuildContext&)> nativeBody)
{
    return tk::make<tk::Container>(
        {.color = QuorlEditorTheme::of(context).colors().backgroundPage,
         .child = tk::make<ChromeSurface>({.load = chromeDocumentOf(loader, key),
                                           .fallback = std::move(nativeBody),
                                           .path = key + u".quorl"_qs,
                                           .importLoader = chromeImportsOf(loader)})});
}

// Like the toast, this must be placed directly in a stack; the four zero offsets stretch it over
// the whole stack. The caller shows or hides it by including it in the build or leaving it out, so
// onDismiss has to change the state that decides this.
tk::ViewPtr sampleModal(tk::BuildContext& context, double maxWidth, tk::ViewPtr card,
                        std::function<void()> onDismiss)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    // Two tap areas are nested here. The outer one covers the dimmed backdrop and dismisses; the
    // inner one around the card has an empty callback, which takes the taps on the card so that
    // they do not close the modal. Removing the inner one as useless would break this. The card
    // may be narrower than maxWidth, and its height has no limit of its own.
    return tk::make<tk::Positioned>(
        {.left = 0,
         .top = 0,
         .right = 0,
         .bottom = 0,
         .child = screenTapArea(
             tk::make<tk::Container>(
                 {.color = tk::Color(0x66000000),
                  .child = tk::make<tk::Center>(
                      {.child = tk::make<tk::ConstrainedBox>(
                           {.constraints = tk::BoxConstraints{0, maxWidth, 0, tk::kInfinity},
                            .child = screenTapArea(
                                tk::make<tk::Container>(
                                    {.padding = tk::EdgeInsets::all(24),
                                     .decoration = std::make_shared<
                                         tk::BoxDecoration>(tk::BoxDecoration::Props{
                                         .color = colors.backgroundElevated,
                                         .border = tk::Border::all(
                                             tk::BorderSide{.color = colors.border}),
                                         .borderRadius = tk::BorderRadius::circular(14),
                                         .boxShadow = {tk::BoxShadow{.color = tk::Color(0x66000000),
                                                                     .offset = {0, 20},
                                                                     .blurRadius = 48}}}),
                                     .child = std::move(card)}),
                                [] {})})})}),
             std::move(onDismiss))});
}

// The title is expanded and takes the width left by the icon tile and the close button, which
// keeps the button at the right edge. The padding of 4 around the 16 icon makes the area to tap 24
// wide.
tk::ViewPtr sampleModalHeader(tk::BuildContext& context, char32_t icon, const QString& title,
                              std::function<void()> onClose)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    return tk::make<tk::Row>(
        {.children = {
             tk::make<tk::Container>({.alignment = tk::Alignment::center(),
                                      .decoration = partsBox(colors.primarySoft, std::nullopt, 8),
                                      .width = 32,
                                      .height = 32,
                                      .child = sampleIcon(icon, 16, colors.primary)}),
             sampleGap(12),
             tk::make<tk::Expanded>({.child = screenLabel(title, 16, colors.textPrimary, 700)}),
             screenButton(
                 tk::make<tk::Padding>({.padding = tk::EdgeInsets::all(4),
                                        .child = sampleIcon(0xE1B2, 16, colors.textMuted)}),
                 std::move(onClose), 6)}});
}

// Draws the look of a field with its placeholder in it; it accepts no typing and holds no text.
tk::ViewPtr sampleFieldBox(tk::BuildContext& context, const QString& placeholder)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    return tk::make<tk::Container>({.padding = tk::EdgeInsets::symmetric(12, 10),
                                    .decoration = partsBox(colors.backgroundPage, colors.border, 8),
                                    .child = screenLabel(placeholder, 13, colors.textFaint)});
}

// Text beyond maxLines is cut with an ellipsis, so long addresses or lines of code do not stretch
// the layout. Aligning to the end shows only where the view is wider than its text.
tk::ViewPtr sampleMono(const QString& text, double size, tk::Color color, int maxLines,
                       bool alignEnd)
{
    return tk::make<tk::Text>(
        {.data = text,
         .style = tk::TextStyle{.color = color,
                                .fontFamily = QString::fromUtf16(kQuorlCodeFontFamily),
                                .fontSize = size},
         .textAlign = alignEnd ? tk::TextAlign::end : tk::TextAlign::start,
         .overflow = tk::TextOverflow::ellipsis,
         .maxLines = maxLines});
}

} // namespace quorl
