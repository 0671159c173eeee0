#pragma once

// The builders of the modal surfaces: "Dialog" (a plain dialog surface, or with an "id" a dialog
// declared by name that the navigator API shows later), "AlertDialog", "SimpleDialog",
// "CupertinoAlertDialog", "CupertinoActionSheet" and the Cupertino action buttons. Each builds
// its view where the element stands; the views are modal only inside a dialog route.
//
// A declared dialog takes no room where it stands: it declares itself with the navigator
// controller at every build (its current child and context) and forgets its name when it leaves
// the tree. The shown dialog forwards the action texts of its controls to the actions around
// the declaring element while that is mounted, so the page's handlers hear them although the
// dialog lies in the navigator's overlay, outside the page.

#include "render/builder_kinds.h"

namespace quorl {

class QuorlDialogBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

class QuorlCupertinoDialogActionBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

class QuorlCupertinoActionSheetActionBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

#define QUORL_DIALOG_MULTI_BUILDER(Name)                                                           \
    class Name final : public QuorlMultiWidgetBuilder {                                            \
    public:                                                                                        \
        tk::ViewPtr build(const QuorlParamsRef& params,                                            \
                          const std::vector<QuorlElementRef>& children) const override;            \
    };

QUORL_DIALOG_MULTI_BUILDER(QuorlAlertDialogBuilder)
QUORL_DIALOG_MULTI_BUILDER(QuorlSimpleDialogBuilder)
QUORL_DIALOG_MULTI_BUILDER(QuorlCupertinoAlertDialogBuilder)
QUORL_DIALOG_MULTI_BUILDER(QuorlCupertinoActionSheetBuilder)

#undef QUORL_DIALOG_MULTI_BUILDER

} // namespace quorl
