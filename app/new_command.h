#pragma once

// "quorl new DIR [--template NAME]": creates a project in DIR from one of the templates installed
// with the application ("app" without --template), and prints what to run next. DIR must not
// exist or must be an empty folder, so that nothing a person has is overwritten. The project's
// name is DIR's last folder name.
//
// Exit code: 0 when the project is written, 1 when it cannot be, 2 on bad use.

#include <QStringList>

#include <optional>

namespace quorl {

// Runs the command with the arguments after "new".
[[nodiscard]] int runNewCommand(const QStringList& arguments);

// The folder of the installed project templates, or none when the installation has none.
[[nodiscard]] std::optional<QString> installedTemplateFolder();

} // namespace quorl
