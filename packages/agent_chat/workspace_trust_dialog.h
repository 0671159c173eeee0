#pragma once

// The question asked before agents first work in a project folder that is not trusted yet: a
// modal dialog (a tap outside does not close it) with the folder in a selectable monospaced
// line, what the agent will be able to do there, "Not now" and "Allow". Recording the answer is
// the caller's (recordWorkspaceTrust), so that a closed panel records nothing.
//
// Engine thread only.

#include "async/task.h"

#include "toolkit/widgets/component.h"

#include <QString>

namespace quorl {

// True only when the person chose Allow; Not now, or the dialog going away, is false.
[[nodiscard]] Task<bool> askForWorkspaceTrust(tk::BuildContext& context, QString folder,
                                              bool russian);

} // namespace quorl
