/*
 * Dresses a ListWheelScrollView in the Cupertino look: build checks the item extent, hands the
 * wheel's settings and callbacks on, and wraps it in the picker's text style and an optional
 * background. Scrolling and selection are left to the wheel, and no state is kept here. The
 * default selection band is a view of its own, which resolves its fill against the theme above it.
 */
#include "toolkit/cupertino/cupertino_picker.h"

#include "toolkit/cupertino/cupertino_theme.h"
#include "toolkit/foundation/issues.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"

#include <cmath>

namespace tk {

namespace {

// Draws the default band in the theme's tertiary fill.
class CupertinoSelectionBand final : public StatelessView {
public:
    struct Props {
        bool capStart = true;
        bool capEnd = true;
    };
    TK_VIEW_CLASS(CupertinoSelectionBand)
    explicit CupertinoSelectionBand(Props props)
        : StatelessView(nullptr)
        , m_props(props)
    {}
    ViewPtr build(BuildContext& context) const override
    {
        const CupertinoThemeData theme = CupertinoTheme::of(context);
        const Radius round = Radius::circular(ios::kPickerOverlayRadius);
        const Radius start = m_props.capStart ? round : Radius::zero();
        const Radius end = m_props.capEnd ? round : Radius::zero();
        // Each cap rounds both corners of its end. An end without a cap also drops its margin
        // below, so the bands of neighbouring columns meet without a gap.
        const BorderRadius radius = BorderRadius::only(start, end, end, start);
        return make<Padding>(
            {.padding = EdgeInsets::only(m_props.capStart ? ios::kPickerOverlayMargin : 0, 0,
                                         m_props.capEnd ? ios::kPickerOverlayMargin : 0, 0),
             .child =
                 make<DecoratedBox>({.decoration = BoxDecoration::make(
                                         {.color = theme.resolveColor(ios::kTertiarySystemFill),
                                          .borderRadius = radius})})});
    }

private:
    Props m_props;
};

} // namespace

// Static and without a context, so the colour waits for the band's own build. Three columns look
// like one band with (true, false), (false, false) and (false, true).
ViewPtr CupertinoPicker::defaultSelectionOverlay(bool capStart, bool capEnd)
{
    return make<CupertinoSelectionBand>({.capStart = capStart, .capEnd = capEnd});
}

ViewPtr CupertinoPicker::build(BuildContext& context) const
{
    const Props& p = m_props;
    // Infinity is refused as well as NaN, 0 and negative extents, before the wheel gets to divide
    // or lay out by it. The empty box keeps a valid view in the tree.
    if (!(std::isfinite(p.itemExtent) && p.itemExtent > 0)) {
        reportIssue(IssueKind::Layout,
                    u"A CupertinoPicker's item extent must be above 0: it shows nothing"_qs);
        return make<SizedBox>({});
    }
    const CupertinoThemeData theme = CupertinoTheme::of(context);
    ViewPtr wheel = make<ListWheelScrollView>(
        {.itemExtent = p.itemExtent,
         .diameterRatio = p.diameterRatio,
         .perspective = ios::kWheelPerspective,
         .squeeze = p.squeeze,
         .looping = p.looping,
         .childCount = p.childCount,
         .itemBuilder = p.itemBuilder,
         .children = p.children,
         .controller = p.controller,
         .onSelectedItemChanged = p.onSelectedItemChanged,
         .onSettled = p.onSettled,
         .selectionOverlay = p.selectionOverlay.value_or(defaultSelectionOverlay()),
         .focusNode = p.focusNode});
    // Set around the wheel so that the items inherit it; the limit of one line keeps a long label
    // from wrapping towards the rows beside it.
    wheel = make<DefaultTextStyle>({.style = theme.textStyle->merge(TextStyle{
                                        .fontSize = ios::kPickerFontSize, .letterSpacing = -0.6}),
                                    .textAlign = TextAlign::center,
                                    .maxLines = 1,
                                    .child = std::move(wheel)});
    if (p.backgroundColor)
        wheel = make<ColoredBox>({.color = *p.backgroundColor, .child = std::move(wheel)});
    return wheel;
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::CupertinoPicker)
