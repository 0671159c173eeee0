#pragma once

// "SearchPanelData": runs the quick-open screen's query through the search controller of the
// nearest SearchPanelScope and publishes the result rows, each with the action that selects it
// ("search:select:" and its index) and whether it is the highlighted one ("selected"). Its children
// are lifecycle slots, always "ready"; a change of the rows publishes without rebuilding. Searches
// start at the end of the frame, never during a build.
//
// Engine thread only.

#include "editor_builders/data_element.h"

namespace quorl {

class SearchPanelDataBuilder final : public EditorDataBuilder {
public:
    SearchPanelDataBuilder();
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
    static const std::vector<QString>& outputKeys();
};

} // namespace quorl
