#include "toolkit/cupertino/cupertino_tab_bar.h"

#include "toolkit/cupertino/cupertino_control.h"
#include "toolkit/cupertino/cupertino_theme.h"
#include "toolkit/foundation/issues.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/painting/image_filter.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon_theme.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/paint_effect_views.h"
#include "toolkit/widgets/semantics_views.h"
#include "toolkit/widgets/text_views.h"

namespace tk {

ViewPtr CupertinoTabBar::build(BuildContext& context) const
{
    const CupertinoThemeData theme = CupertinoTheme::of(context);
    const Color active = m_props.activeColor.value_or(*theme.primaryColor);
    const Color inactive = m_props.inactiveColor.value_or(theme.resolveColor(ios::kInactiveGray));
    const Color background = m_props.backgroundColor.value_or(*theme.barBackgroundColor);
    std::vector<ViewPtr> cells;
    for (std::size_t i = 0; i < m_props.items.size(); ++i) {
        const CupertinoTabBarItem& item = m_props.items[i];
        const bool selected = int(i) == m_props.currentIndex;
        const Color color = selected ? active : inactive;
        ViewPtr icon = selected && item.activeIcon ? item.activeIcon : item.icon;
        std::vector<ViewPtr> column{
            make<IconTheme>({.data = IconThemeData{.size = m_props.iconSize, .color = color},
                             .child = icon ? icon : make<SizedBox>({})})};
        if (!item.label.isEmpty()) {
            column.push_back(make<Text>(
                {.data = item.label,
                 .style = theme.textStyle->merge(TextStyle{.color = color,
                                                           .fontSize = ios::kTabLabelFontSize,
                                                           .fontWeight = 500,
                                                           .letterSpacing = 0.1}),
                 .maxLines = 1}));
        }
        ViewPtr cell = make<Column>(
            {.mainAxisAlignment = MainAxisAlignment::center, .children = std::move(column)});
        SemanticsProperties semantics;
        semantics.set(SemanticsFlag::selected, selected).set(SemanticsFlag::button, true);
        semantics.label = item.label;
        // Each item is a Tab stop that Enter or Space selects.
        std::function<void()> select;
        if (m_props.onTap)
            select = [onTap = m_props.onTap, index = int(i)] {
                guarded(u"a CupertinoTabBar's onTap"_qs, [&] { onTap(index); });
            };
        cells.push_back(make<Expanded>({.child = wrapCupertinoControl({
                                            .enabled = bool(select),
                                            .semantics = semantics,
                                            .onActivate = std::move(select),
                                            .child = std::move(cell),
                                        })}));
    }
    const double bottom = MediaQuery::paddingOf(context).bottom;
    ViewPtr bar = make<DecoratedBox>(
        {.decoration = BoxDecoration::make(
             {.color = background,
              .border = Border::only(
                  BorderSide{.color = theme.resolveColor(ios::kBarBorderColor), .width = 0})}),
         .child = make<Padding>(
             {.padding = EdgeInsets::only(0, 0, 0, bottom),
              .child = make<SizedBox>({.height = ios::kTabBarHeight,
                                       .child = make<Row>({.children = std::move(cells)})})})});
    if (!background.isOpaque()) {
        bar = make<ClipRect>(
            {.child = make<BackdropFilter>(
                 {.filter = ImageFilter::blur(ios::kBarBlurSigma, ios::kBarBlurSigma),
                  .child = std::move(bar)})});
    }
    return bar;
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::CupertinoTabBar)
