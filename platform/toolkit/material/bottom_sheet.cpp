#include "toolkit/material/bottom_sheet.h"

#include "toolkit/material/material.h"
#include "toolkit/material/material_metrics.h"
#include "toolkit/material/theme.h"
#include "toolkit/painting/outlined_borders.h"
#include "toolkit/widgets/layout_views.h"

namespace tk {

ViewPtr BottomSheet::build(BuildContext& context) const
{
    const Props& p = m_props;
    const ColorScheme& scheme = Theme::of(context).colorScheme;
    const double r = m3::kBottomSheetRadius;
    const std::shared_ptr<const ShapeBorder> shape =
        p.shape
            ? p.shape
            : std::make_shared<RoundedRectangleBorder>(
                  BorderSide::none(), BorderRadius::only(Radius::circular(r), Radius::circular(r)));
    ViewPtr surface =
        make<Material>({.elevation = p.elevation.value_or(m3::kBottomSheetElevation),
                        .color = p.backgroundColor.value_or(scheme.surfaceContainerLow),
                        .shadowColor = p.shadowColor.value_or(scheme.shadow),
                        .shape = shape,
                        .clipBehavior = p.clipBehavior.value_or(Clip::none),
                        .child = p.child ? p.child : SizedBox::shrink()});
    return make<Align>(
        {.alignment = Alignment::bottomCenter(),
         .heightFactor = 1.0,
         .child = make<ConstrainedBox>({.constraints = p.constraints.value_or(
                                            BoxConstraints{.maxWidth = m3::kBottomSheetMaxWidth}),
                                        .child = std::move(surface)})});
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::BottomSheet)
