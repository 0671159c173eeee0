/*
 * Maps an element name to a fresh builder for it, through one table of factories that lives as
 * long as the program.
 */
#include "render/builders/overlays/overlay_builders.h"

#include "render/builders/overlays/dialog_builders.h"
#include "render/builders/overlays/popover_builder.h"
#include "render/builders/overlays/transient_builders.h"

#include <QHash>

#include <functional>

namespace quorl {

// A null result is the normal answer for a name outside this family, so callers must test it
// before use.
QuorlElementBuilderRef makeOverlayBuilder(const QString& name)
{
    using Make = std::function<QuorlElementBuilderRef()>;
    // Filled on the first call and only read afterwards. It holds factories rather than builders,
    // so each successful lookup makes a new instance and no two elements share one through this
    // table.
    static const QHash<QString, Make> builders = {
        {u"Dialog"_qs, [] { return std::make_shared<QuorlDialogBuilder>(); }},
        {u"AlertDialog"_qs, [] { return std::make_shared<QuorlAlertDialogBuilder>(); }},
        {u"SimpleDialog"_qs, [] { return std::make_shared<QuorlSimpleDialogBuilder>(); }},
        {u"CupertinoAlertDialog"_qs,
         [] { return std::make_shared<QuorlCupertinoAlertDialogBuilder>(); }},
        {u"CupertinoActionSheet"_qs,
         [] { return std::make_shared<QuorlCupertinoActionSheetBuilder>(); }},
        {u"CupertinoDialogAction"_qs,
         [] { return std::make_shared<QuorlCupertinoDialogActionBuilder>(); }},
        {u"CupertinoActionSheetAction"_qs,
         [] { return std::make_shared<QuorlCupertinoActionSheetActionBuilder>(); }},
        {u"Popover"_qs, [] { return std::make_shared<QuorlPopoverBuilder>(); }},
        {u"SnackBar"_qs, [] { return std::make_shared<QuorlSnackBarBuilder>(); }},
        {u"MaterialBanner"_qs, [] { return std::make_shared<QuorlMaterialBannerBuilder>(); }},
        {u"BottomSheet"_qs, [] { return std::make_shared<QuorlBottomSheetBuilder>(); }},
        {u"Tooltip"_qs, [] { return std::make_shared<QuorlTooltipBuilder>(); }},
    };
    // The match is exact and case-sensitive: "Dialog" is found, "dialog" is not. Testing the
    // iterator first matters, since calling through the end iterator would be undefined.
    const auto found = builders.constFind(name);
    return found == builders.constEnd() ? nullptr : (*found)();
}

} // namespace quorl
