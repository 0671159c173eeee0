#pragma once

// "PopupMenuButton": a button (its "child" child, else its "icon" child, else the toolkit's
// overflow glyph) that opens a menu. The entries are built each time the menu opens, from the
// children in order: a macro template with the id "itemBuilder" gives "itemCount" entries in
// its place (values from "values", else the index), and each child with the id "item" gives one
// entry with its written "value", unless its "visible" reads false at that moment. The chosen
// entry's value goes to the "onSelected" callback.

#include "render/builder_kinds.h"

#include "toolkit/material/popup_menu_button.h"

namespace quorl {

class QuorlPopupMenuButtonBuilder final : public QuorlMultiWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;

    // The entries of the children as they are now.
    [[nodiscard]] static std::vector<tk::PopupMenuItem>
    buildItems(const std::vector<QuorlElementRef>& children, std::int64_t itemCount,
               const ListRef& values);
};

} // namespace quorl
