/*
 * Runs the server and the SDK client as two separate processes for the tests. The server has to be
 * started first and left running, and both need the same environment, through which the client
 * finds it. Calls and results cross as JSON text: the calls go in through an environment variable,
 * the results come back on standard output.
 */
#include "mcp_sdk_calls.h"

#include "base/json.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

namespace quorl::testing {

bool startMcpServe(QProcess& server, const QProcessEnvironment& environment, const QString& root)
{
    server.setProcessEnvironment(environment);
    server.start(QStringLiteral(QUORL_PROGRAM),
                 {u"mcp"_qs, u"serve"_qs, root, u"--port"_qs, u"0"_qs});
    if (!server.waitForStarted(5'000)) {
        ADD_FAILURE() << "quorl mcp serve did not start";
        return false;
    }
    QByteArray out;
    QDeadlineTimer started(30'000);
    // Output may arrive in pieces, so it is gathered until a whole line is there or the time is
    // up.
    while (!out.contains('\n') && !started.hasExpired()) {
        server.waitForReadyRead(100);
        out += server.readAllStandardOutput();
    }
    if (!out.startsWith("listening on")) {
        ADD_FAILURE() << "quorl mcp serve said: " << out.constData();
        return false;
    }
    return true;
}

Value callMcpThroughSdk(QProcessEnvironment environment, const QString& workspace,
                        const QByteArray& calls)
{
    QProcess node;
    environment.insert(u"QUORL_MCPCHECK_DIR"_qs, QStringLiteral(MCPCHECK_DIR));
    environment.insert(u"WORKSPACE"_qs, workspace);
    environment.insert(u"CALLS"_qs, QString::fromUtf8(calls));
    node.setProcessEnvironment(environment);
    node.start(QStringLiteral(NODE_PROGRAM), {QStringLiteral(MCP_CALLS_SCRIPT)});
    EXPECT_TRUE(node.waitForFinished(60'000));
    const QByteArray out = node.readAllStandardOutput();
    auto decoded = decodeJsonUtf8(out);
    // Standard error is added to the message because the script's own failure would be reported
    // there.
    EXPECT_TRUE(decoded && decoded->isList())
        << out.constData() << node.readAllStandardError().constData();
    return decoded.value_or(Value());
}

} // namespace quorl::testing
