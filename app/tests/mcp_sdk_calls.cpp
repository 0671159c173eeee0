#include "mcp_sdk_calls.h"

#include "base/json.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace quorl::testing {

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
    EXPECT_TRUE(decoded && decoded->isList())
        << out.constData() << node.readAllStandardError().constData();
    return decoded.value_or(Value());
}

} // namespace quorl::testing
