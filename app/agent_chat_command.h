#pragma once

// "quorl agent chat --backend ID [--project DIR]": the chat of an agent back-end on the terminal.
// The tool server of DIR runs in process (as for "quorl mcp serve"), the back-ends stand behind
// the agent router, every input line is a prompt or a command (/cancel, /allow ID, /deny ID,
// /always ID, /answer TEXT, /new, /switch ID, /quit), and every change of the message list,
// phase, model status, session list and every permission request is printed as one JSON line.

#include <QStringList>

namespace quorl {

// `args` are the arguments after "agent". Returns the process exit code.
[[nodiscard]] int runAgentCommand(const QStringList& args);

[[nodiscard]] QString agentHelp();

} // namespace quorl
