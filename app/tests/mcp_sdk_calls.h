#pragma once

// The official MCP SDK client driven from the tests: tests/mcp_calls.mjs connects to the server
// of `workspace` (its instance record under the environment's HOME), makes `calls` (a JSON list
// of [tool, arguments] pairs) and prints their results as one JSON list.

#include "base/value.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace quorl::testing {

// Starts `quorl mcp serve root --port 0` in `server` with `environment` and waits for its
// "listening on" line; false (with the test failed) when it does not come within 30 s.
[[nodiscard]] bool startMcpServe(QProcess& server, const QProcessEnvironment& environment,
                                 const QString& root);

// The printed list; fails the test (and answers null) when the client prints no list.
[[nodiscard]] Value callMcpThroughSdk(QProcessEnvironment environment, const QString& workspace,
                                      const QByteArray& calls);

} // namespace quorl::testing
