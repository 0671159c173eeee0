#pragma once

// Quick open on screen: a query field over the rows of the quick-open search, grouped by kind
// (commands, lines, files, then lines that contain the text). Typing searches; Up and Down move
// the highlight, Enter opens the highlighted row, a tap opens a row, Escape or a tap beside the
// panel closes it. The overlay owns its search for as long as it shows.
//
// Engine thread only.

#include "quick_open_search.h"
#include "studio_views.h"

#include "toolkit/widgets/routes.h"

#include <functional>
#include <memory>

namespace quorl {

// Makes the overlay's search; its close callback is set by the overlay.
using QuickOpenSearchFactory =
    std::function<std::unique_ptr<QuickOpenSearch>(std::function<void()> close)>;

// Shows the overlay on the root navigator above `context`; completes when it closed. With a
// chrome factory the panel is the "chrome/components/search_panel" document over the search
// (its actions go to handleQuickOpenAction), the native panel its fallback.
[[nodiscard]] tk::RouteFuture showQuickOpen(tk::BuildContext& context,
                                            QuickOpenSearchFactory makeSearch,
                                            StudioChromeFactory chrome = {});

// The title of a group of rows of the kind ("file" gives "Files").
[[nodiscard]] QString quickOpenGroupTitle(const QString& kind);

} // namespace quorl
