#pragma once

// The builders of the surfaces that are usually transient: "SnackBar", "MaterialBanner",
// "BottomSheet" and "Tooltip". Each builds its toolkit view in place, where the element stands:
// no messenger and no modal route show them, and the snack bar's and the sheet's entry
// animations are not run. A document that wants them to come and go shows or hides the element
// itself (in a popover, a declared dialog or behind a condition). The tooltip wraps its child and
// shows its message on its trigger gesture.

#include "render/builder_kinds.h"

namespace quorl {

class QuorlSnackBarBuilder final : public QuorlMultiWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
};

class QuorlMaterialBannerBuilder final : public QuorlMultiWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
};

class QuorlBottomSheetBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

class QuorlTooltipBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

} // namespace quorl
