#pragma once

// The editor command a window gets from its launch: its own argument list, or the Windows
// command line that a second launch hands over. Pure text processing.
//
//   --preview          a preview guest: no editor command at all
//   --open <path>      the project folder to open (also "--open=<path>")
//   <path>             the first argument without a leading "-": the project folder to open
//   --link <link>      a "quorl:" link to follow (also "--link=<link>")
//
// An explicit "--open" wins over an earlier bare path; a relative path gives nothing.

#include "editor_core/editor_link_command.h"

#include <QStringList>

#include <optional>

namespace quorl {

// The absolute project path the arguments (without the program name) name, or nothing.
[[nodiscard]] std::optional<QString> projectPathFromArgs(const QStringList& args);

// The command of the arguments (without the program name): the project they name, else the
// command of their "--link", else nothing.
[[nodiscard]] std::optional<EditorLinkCommand> editorCommandFromArgs(const QStringList& args);

// The command of a Windows command line (program name first).
[[nodiscard]] std::optional<EditorLinkCommand>
editorCommandFromCommandLine(const QString& commandLine);

// Splits a Windows command line the way the editor always has: a double quote toggles quoting,
// a backslash directly before a double quote yields that double quote, every other backslash is
// an ordinary character; blanks and tabs outside quotes separate arguments, and "" alone is an
// empty argument.
[[nodiscard]] QStringList splitWindowsCommandLine(const QString& commandLine);

// The project of a new window: the path the window manager gave a secondary window when there is
// one, else the project the arguments open. Given as an OpenProject so that a project that came
// from a link keeps its fromLink mark.
[[nodiscard]] std::optional<OpenProject>
pickWindowProjectPath(const QStringList& args, const std::optional<QString>& windowPath);

} // namespace quorl
