#pragma once

// "quorl mcp serve DIR [--port N]": the agents' tool server of a project folder without a window.
// The tools read the disk; those that steer an editor, a preview or a browser answer that none is
// there. Listens on the loopback address at the first free port from N (else the folder's own
// port, or QUORL_MCP_PORT), prints the address and the token file, records itself in the
// running-editor registry, and runs until SIGINT or SIGTERM, which stop it cleanly.

#include <QStringList>

namespace quorl {

// `args` are the arguments after "mcp". Returns the process exit code.
[[nodiscard]] int runMcpCommand(const QStringList& args);

// The command's help page.
[[nodiscard]] QString mcpHelp();

} // namespace quorl
