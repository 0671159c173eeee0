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

#include <functional>
#include <optional>

namespace quorl {

// The absolute project path the arguments (without the program name) name, or nothing.
[[nodiscard]] std::optional<QString> projectPathFromArgs(const QStringList& args);

// The arguments (without the program name) with their project path made absolute against
// `workingFolder`, the folder the launch ran in, so that an editor running elsewhere (a second
// launch hands its arguments over) opens the folder that was meant. Nothing when a relative path
// names no folder there (`isFolder` says); an absolute path is left as it stands.
[[nodiscard]] std::optional<QStringList>
absoluteLaunchArguments(QStringList args, const QString& workingFolder,
                        const std::function<bool(const QString& path)>& isFolder);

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
