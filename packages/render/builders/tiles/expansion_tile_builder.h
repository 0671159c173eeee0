#pragma once

// "ExpansionTile": a list row that expands to show its other children. The row's parts are the
// children with the "id" "title", "subtitle", "leading" and "trailing" (as written); every other
// child, in document order, is shown when the row is expanded. The expanded state lives in the
// toolkit's view: the element has no callback and no controller.

#include "render/builder_kinds.h"

#include "toolkit/foundation/alignment.h"
#include "toolkit/rendering/flex_box.h"

#include <QStringView>

#include <optional>

namespace quorl {

class QuorlExpansionTileBuilder final : public QuorlMultiWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
    // "start", "end" and "stretch"; any other word centres the expanded children.
    [[nodiscard]] static tk::CrossAxisAlignment parseExpandedCrossAxisAlignment(QStringView text);
    // "expandedAlignment" as a plain alignment: a directional one is read left to right; none
    // when absent.
    [[nodiscard]] static std::optional<tk::Alignment> expandedAlignment(const QuorlParams& params);
};

} // namespace quorl
