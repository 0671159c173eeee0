#pragma once

// "quorl new DIR [--template NAME]": creates a project in DIR from one of the built-in templates
// the studio offers ("blank-app" without --template), and prints what to run next. DIR must not
// exist or must be an empty folder, so that nothing a person has is overwritten. The project's
// name is DIR's last folder name.
//
// Exit code: 0 when the project is written, 1 when it cannot be, 2 on bad use.

#include <QStringList>

namespace quorl {

// Runs the command with the arguments after "new".
[[nodiscard]] int runNewCommand(const QStringList& arguments);

} // namespace quorl
