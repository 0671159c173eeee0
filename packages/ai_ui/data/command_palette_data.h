#pragma once

// "CommandPaletteData": the command palette's shown rows for its document. It finds the palette's
// controller through CommandPaletteScope, publishes "rows" (maps {group, title, icon, selected,
// selectAction "palette:select:" + index}), "count" and "selected" on every change of the
// controller, and runs the controller's search with its "query" parameter after the first frame
// and after every change of the query.
//
// Engine thread only.

#include "editor_builders/data_element.h"

namespace quorl {

class CommandPaletteDataBuilder final : public EditorDataBuilder {
public:
    CommandPaletteDataBuilder();
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
    static const std::vector<QString>& outputKeys();
};

} // namespace quorl
