#pragma once

// The notice for a project that another editor window holds: "The project is already open",
// naming the folder's last piece, with one OK button (a tap outside closes it too). It is shown
// in the editor theme of the window, or, where the window has none, in the built-in theme of the
// desktop's brightness.
//
// Engine thread only.

#include "async/task.h"

#include "toolkit/widgets/component.h"

#include <QString>

namespace quorl {

// Completes when the notice has closed.
Task<> showProjectOpenElsewhereDialog(tk::BuildContext& context, bool russian,
                                      QString projectPath);

} // namespace quorl
