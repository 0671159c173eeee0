#pragma once

// The official MCP SDK client driven from the tests: tests/mcp_calls.mjs connects to the server
// of `workspace` (its instance record under the environment's HOME), makes `calls` (a JSON list
// of [tool, arguments] pairs) and prints their results as one JSON list.

#include "base/value.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

namespace quorl::testing {

// The printed list; fails the test (and answers null) when the client prints no list.
[[nodiscard]] Value callMcpThroughSdk(QProcessEnvironment environment, const QString& workspace,
                                      const QByteArray& calls);

} // namespace quorl::testing
