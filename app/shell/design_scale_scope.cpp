#include "shell/design_scale_scope.h"

#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/media_query.h"

#include <cmath>

namespace quorl {

tk::ViewPtr DesignScaleScope::build(tk::BuildContext&) const
{
    const std::optional<double> design = m_props.designWidth;
    if (!design || !(*design > 0) || !std::isfinite(*design))
        return m_props.child;
    const double designWidth = *design;
    tk::ViewPtr child = m_props.child;
    return tk::make<tk::LayoutBuilder>(
        {.builder = [designWidth, child](tk::BuildContext& context,
                                         const tk::BoxConstraints& constraints) -> tk::ViewPtr {
            const double width = constraints.maxWidth;
            const double height = constraints.maxHeight;
            if (!std::isfinite(width) || !std::isfinite(height) || width <= 0)
                return child;
            const tk::Size designSize{designWidth, height * designWidth / width};
            const tk::MediaQueryData* outer = tk::MediaQuery::maybeOf(context);
            tk::MediaQueryData data = outer ? *outer : tk::MediaQueryData{};
            data.size = designSize;
            return tk::make<tk::FittedBox>(
                {.fit = tk::BoxFit::fill,
                 .alignment = tk::Alignment::topLeft(),
                 .child = tk::make<tk::SizedBox>(
                     {.width = designSize.width,
                      .height = designSize.height,
                      .child = tk::make<tk::MediaQuery>({.data = data, .child = child})})});
        }});
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::DesignScaleScope)
