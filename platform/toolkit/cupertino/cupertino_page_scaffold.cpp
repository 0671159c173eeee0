/*
 * Stacks the page content and the navigation bar over the page colour. build edits a copy of the
 * surrounding MediaQuery: insets the scaffold absorbs itself are zeroed in the copy, so the
 * content does not pad for them twice. The bar is the last layer, drawn over the content as its
 * blur needs, and keeps the outer MediaQuery with the real top padding.
 */
#include "toolkit/cupertino/cupertino_page_scaffold.h"

#include "toolkit/cupertino/cupertino_theme.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/stack_views.h"

namespace tk {

ViewPtr CupertinoPageScaffold::build(BuildContext& context) const
{
    const CupertinoThemeData theme = CupertinoTheme::of(context);
    const MediaQueryData* found = MediaQuery::maybeOf(context);
    MediaQueryData media = found ? *found : MediaQueryData{};
    ViewPtr content = m_props.child ? m_props.child : make<SizedBox>({});
    double bottom = 0;
    if (m_props.resizeToAvoidBottomInset) {
        bottom = media.viewInsets.bottom;
        media.viewInsets.bottom = 0;
    }
    std::vector<ViewPtr> layers;
    if (m_props.navigationBar) {
        // Must match the height the bar's own build arrives at: a top padding of 47 gives 47 + 44
        // = 91.
        const double barHeight = media.padding.top + ios::kNavBarHeight;
        if (m_props.navigationBar->isOpaqueIn(context)) {
            // Below the bar, which takes the top padding.
            media.padding.top = 0;
            media.viewPadding.top = 0;
            content = make<Padding>({.padding = EdgeInsets::only(0, barHeight, 0, bottom),
                                     .child = make<MediaQuery>({.data = media, .child = content})});
        } else {
            media.padding.top = barHeight;
            // The larger of the two, so a view padding already beyond the bar's height is not
            // reduced.
            media.viewPadding.top = std::max(media.viewPadding.top, barHeight);
            content = make<Padding>({.padding = EdgeInsets::only(0, 0, 0, bottom),
                                     .child = make<MediaQuery>({.data = media, .child = content})});
        }
        layers = {content,
                  make<Positioned>(
                      {.left = 0.0, .top = 0.0, .right = 0.0, .child = m_props.navigationBar})};
    } else {
        layers = {make<Padding>({.padding = EdgeInsets::only(0, 0, 0, bottom),
                                 .child = make<MediaQuery>({.data = media, .child = content})})};
    }
    return make<ColoredBox>(
        {.color = m_props.backgroundColor.value_or(*theme.scaffoldBackgroundColor),
         .child = make<Stack>({.fit = StackFit::expand, .children = std::move(layers)})});
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::CupertinoPageScaffold)
